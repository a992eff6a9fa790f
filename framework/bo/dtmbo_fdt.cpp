// The FDT interfaces of the business object: life cycle, parameters, functions, diagnosis,
// documentation, online requests, frame events and persistence.
#include <algorithm>

#include "framework/bo/dtmbo.h"
#include "framework/bo/dtmbostream.h"
#include "framework/bo/dtmboutil.h"
#include "framework/comm/devcomm.h"
#include "platform/com/atlobject.h"
#include "platform/com/cocreate.h"
#include "platform/com/guid.h"
#include "platform/win32/window.h"

namespace OrvFDT {

using bo::Bit;
using bo::kDataSet;
using bo::kLive;
using bo::kOffline;
using bo::kWithChannel;
using bo::Answer;
using bo::Bstr;
using bo::Text;
using bo::Vb;

namespace {

// An invoke id of its own for a request of the kind named: "kind-N".
CComBSTR NextInvokeId(const char* kind, LONG& counter)
{
    CString invoke;
    // The counter is raised before it is used and is passed in by reference, so callers sharing
    // one counter never get the same number twice in a row of requests: at 4, a connect request
    // gets "connect-5" and the disconnect after it "disconnect-6".
    invoke.Format("%s-%d", kind, static_cast<int>(++counter));
    return CComBSTR(invoke.GetString());
}

// The channels a DTM offers below itself: an automation collection (Item from 0, Count,
// _NewEnum) of the channel objects hook 20 made.
class ChannelCollection : public IDispatch, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(ChannelCollection)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        // No type information is offered: the count is 0 and GetTypeInfo refuses whatever index it
        // gets, so callers must reach the members by name through GetIDsOfNames.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        HRESULT hr = S_OK;
        // An unknown name does not end the loop. Its slot gets DISPID_UNKNOWN and the names after
        // it are still looked up, so the whole id array is filled even when the call fails.
        for (UINT i = 0; i < count; ++i) {
            const CString n = Text(names[i]);
            // Names match without regard to case. Item has id 0, which is DISPID_VALUE, the
            // default member, so a script can index the collection directly.
            ids[i] = n.CompareNoCase("Item") == 0 ? 0 : n.CompareNoCase("Count") == 0 ? 1
                   : n.CompareNoCase("_NewEnum") == 0                               ? DISPID_NEWENUM
                                                                                    : DISPID_UNKNOWN;
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        // The result is emptied first, so every failing return below leaves a valid empty variant.
        if (result)
            VariantInit(result);
        // The call flags are not looked at, so Count answers both as a property and as a method.
        if (id == 1) {
            if (result) {
                result->vt = VT_I4;
                result->lVal = static_cast<LONG>(channels.size());
            }
            return S_OK;
        }
        if (id == 0) {
            if (!params || params->cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            // The index is converted to a 32-bit integer, so a script may pass a short, a double
            // or a numeric string. What cannot be converted is a type mismatch, not a bad index.
            CComVariant index;
            if (FAILED(VariantChangeType(&index, &params->rgvarg[0], 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            // Indexes run from 0 to size - 1: with three channels 0, 1 and 2 are taken, while -1
            // and 3 give DISP_E_BADINDEX.
            if (index.lVal < 0 || index.lVal >= static_cast<LONG>(channels.size()))
                return DISP_E_BADINDEX;
            if (result) {
                result->vt = VT_DISPATCH;
                // The variant owns a reference of its own, hence the AddRef. The caller gives it
                // back with VariantClear, and the collection keeps its own reference.
                result->pdispVal = channels[static_cast<size_t>(index.lVal)];
                result->pdispVal->AddRef();
            }
            return S_OK;
        }
        return id == DISPID_NEWENUM ? E_NOTIMPL : DISP_E_MEMBERNOTFOUND;
    }

    // Each entry holds a reference, so the channels live at least as long as the collection handed
    // to the frame.
    std::vector<CComPtr<IFdtChannel>> channels;
};

// Parameter names of a path: "" for all, else names separated by ';' or ','.
std::vector<CString> SplitPath(const CString& path)
{
    // Spaces are dropped wherever they stand and empty pieces are skipped: "A; B,,C;" gives A, B
    // and C. A path of only separators and spaces gives no names at all, which the callers treat
    // like an empty path, that is, as all parameters.
    std::vector<CString> names;
    std::string cur;
    for (char c : path.View()) {
        if (c == ';' || c == ',') {
            if (!cur.empty())
                names.emplace_back(cur.c_str());
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    // The last name has no separator after it and is still waiting in cur.
    if (!cur.empty())
        names.emplace_back(cur.c_str());
    return names;
}

}  // namespace

// Failure is told through why, not through the returned list: an empty list with an empty why only
// means that there are no parameters. Callers must therefore test why. The order follows the path,
// and a name given twice is returned twice.
std::vector<DevParam*> DTMBO::SelectParameters(BSTR path, CString& why)
{
    std::vector<DevParam*> out;
    const std::vector<CString> names = SplitPath(Text(path));
    if (names.empty()) {
        for (int i = 0, n = GetParameterCount(); i < n; ++i)
            out.push_back(GetParameterAt(i));
        return out;
    }
    for (const CString& n : names) {
        DevParam* p = GetParameter(n.GetString());
        // One unknown name discards the whole selection, so no request runs on a part of what was
        // asked for.
        if (!p) {
            why.Format("the device description has no parameter %s", n.GetString());
            return {};
        }
        out.push_back(p);
    }
    return out;
}

// The checksum covers exactly the payload that is saved, so a member that is not part of the
// payload never makes the data set dirty. m_cleanHash holds the value of the last clean state for
// comparison.
uint32_t DTMBO::DataSetHash() { return DataSetStream::Crc32(DataSetStream::Payload(*this)); }

bool DTMBO::SaveDataSet(std::string& out)
{
    if (!IsLoaded())
        return false;
    // Frame builds the stream form that IPersist_Load takes apart again: a header of fixed length
    // first, then the payload.
    out = DataSetStream::Frame(DataSetStream::Payload(*this));
    return true;
}

// ---- IDtm ----------------------------------------------------------------------------------

HRESULT DTMBO::IDtm_Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    // The mask names the states in which the call is allowed. Outside them the method leaves here,
    // before any member has changed; the other interface methods begin with the same check.
    if (HRESULT hr = Enter(result, Bit(dtmboInitialised), "Environment"); FAILED(hr))
        return hr;
    if (!container)
        return Refuse(FDT_E_NOFRAME, "Environment needs the frame's container");
    m_systemTag = Text(systemTag);
    m_container = container;
    if (m_xmlManager) {
        // The string returned by the container belongs to this method and is freed once Config has
        // returned. SysFreeString accepts null, so a container that gives no path needs no branch
        // of its own.
        BSTR schemas = nullptr;
        if (m_container)
            m_container->GetXmlSchemaPath(&schemas);
        m_xmlManager->Config(systemTag, m_container, schemas);
        SysFreeString(schemas);
    }
    // SetCommunication is allowed from this state on. A second Environment call is refused,
    // because only the initialised state admits it.
    m_state = dtmboConfigured;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // The device type can be named once in the life of the instance, whichever of the paths below
    // was taken.
    if (m_deviceTypeNamed)
        return Refuse(FDT_E_WRONGSTATE, "InitNew was called already: the new data set has its device type");
    // There are two ways in. A fresh instance gets its data set here through IPersist_InitNew. If
    // the container has called IPersist_InitNew itself, the state is already initialised or
    // configured and only the device type is still to be named. A data set loaded from a stream is
    // refused.
    if (m_state == dtmboCreated) {
        if (HRESULT hr = IPersist_InitNew(); FAILED(hr))
            return hr;
    } else if (m_loaded || !(Bit(m_state) & (Bit(dtmboInitialised) | Bit(dtmboConfigured)))) {
        return Refuse(FDT_E_WRONGSTATE, m_loaded ? CString("InitNew is not allowed for a loaded data set")
                                                 : CString("InitNew is not allowed while the DTM instance is ") +
                                                       DTMBOStateName(m_state));
    }
    m_deviceType = Text(deviceType);
    // Set only after all refusals, so a failed InitNew can be tried again.
    m_deviceTypeNamed = true;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_Config(BSTR userInformation, VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "Config"); FAILED(hr))
        return hr;
    if (SysStringLen(userInformation) > 0) {
        // The document is read into a copy, so one that is refused leaves the current user
        // information as it was. A null or empty document changes nothing and succeeds.
        FDTUserInformation info = m_userInfo;
        if (HRESULT hr = ReadUserInformation(userInformation, info); FAILED(hr))
            return hr;
        m_userInfo = info;
    }
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_SetCommunication(IFdtCommunication* communication, IFdtCommunicationEvents* ownSink,
                                     VARIANT_BOOL* result)
{
    // A connected instance is not in this mask, so the channel cannot be exchanged under a live
    // connection.
    if (HRESULT hr = Enter(result, Bit(dtmboConfigured) | Bit(dtmboCommunicationSet), "SetCommunication");
        FAILED(hr))
        return hr;
    // The sink is this object's own interface: kept without a reference.
    m_sink = ownSink;
    m_channel = communication;
    // A null channel is accepted and takes the instance back to the configured state.
    m_state = communication ? dtmboCommunicationSet : dtmboConfigured;
    // The device exchanges go over the same channel and come back through the same sink.
    if (m_xmlManager)
        Comm().SetXMLManager(m_xmlManager);
    Comm().SetChannel(communication, ownSink);
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_PrepareToRelease(VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, Bit(dtmboInitialised) | kOffline, "PrepareToRelease"); FAILED(hr))
        return hr;
    *result = VARIANT_TRUE;
    // While a release is already waiting for an exchange to end, a repeated call is answered true
    // and starts nothing new.
    if (m_releasePending)
        return Succeed();
    // No cyclic read starts any more.
    if (GetMsgWindow())
        ::KillTimer(GetMsgWindow(), kDTMBOCyclicTimer);
    // A device exchange still running is cancelled before its next transaction, and the release
    // is done and told only once it has ended: at once when it was only queued, else from the
    // queue after the exchange further up the stack has returned.
    if (Comm().Busy()) {
        Comm().Cancel();
        // With no exchange on the stack the remaining work is only queued and can be waited for
        // here. With one running further up the stack, waiting here could not succeed, because
        // that exchange can only go on after this call has returned.
        if (!Comm().ExchangeRunning())
            Comm().Wait(Comm().Options().answerTimeoutMs, [this] { return !Comm().Busy(); }, true);
        if (Comm().Busy()) {
            m_releasePending = true;
            // FinishRelease runs later, from the communication object's queue. The lambda holds a
            // plain this, so the instance has to stay alive until then; the frame learns the end
            // from OnPreparedToRelease, not from the return of this call.
            Comm().WhenIdle([this] { FinishRelease(); });
            return Succeed();
        }
    }
    FinishRelease();
    return Succeed();
}

void DTMBO::FinishRelease()
{
    m_releasePending = false;
    // Makes a second run harmless: the event is told once and the references are dropped once.
    if (m_state == dtmboReleasing || m_state == dtmboReleased)
        return;
    // Disconnecting has to come first, because the request still needs the channel that is dropped
    // below.
    if (IsOnline())
        Disconnect();
    // On the deferred path other calls may have run since the timer was stopped in
    // PrepareToRelease, so it is stopped again. Killing a timer that is not set only returns
    // false.
    if (GetMsgWindow())
        ::KillTimer(GetMsgWindow(), kDTMBOCyclicTimer);
    // The state changes before the event goes out, so a frame that calls back from its handler
    // already meets a releasing instance.
    m_state = dtmboReleasing;
    // The event is sent while the channel and the container are still held; the references go only
    // after the handlers have returned.
    CComBSTR tag(m_systemTag.GetString());
    DtmEvent([&](IDtmEvents* e) { e->OnPreparedToRelease(tag); });
    // The frame's objects are not needed any more; dropping them breaks reference cycles.
    for (AttachedPO& po : m_pos)
        po.callback.Release();
    m_pos.clear();
    m_channel.Release();
    Comm().SetChannel(nullptr, nullptr);
    m_compareDtm.Release();
    m_container.Release();
}

HRESULT DTMBO::IDtm_PrepareToReleaseCommunication(VARIANT_BOOL* result, bool force, bool askPOs)
{
    if (HRESULT hr = Enter(result, kWithChannel, "PrepareToReleaseCommunication"); FAILED(hr))
        return hr;
    // With force the presentation objects are not asked at all, and their objection cannot keep
    // the connection.
    if (askPOs && !force) {
        bool agree = true;
        // All presentation objects are asked, even after one has objected. Only a successful call
        // with an answer other than VARIANT_TRUE counts as an objection; a failing call counts as
        // consent, as ok starts true.
        ForEachPO([&agree](IDtmOrvPO* po) {
            VARIANT_BOOL ok = VARIANT_TRUE;
            if (SUCCEEDED(po->OnPrepareToReleaseCommunication(&ok)) && ok != VARIANT_TRUE)
                agree = false;
        });
        // Refusing with S_OK marks a proper negative answer, as opposed to an error of the call.
        // The same form is used wherever the DTM or its user interface declines.
        if (!agree)
            return Refuse(S_OK, "a presentation object keeps the communication");
    }
    if (IsOnline())
        Disconnect();
    // The channel itself is kept here. It is let go in ReleaseCommunication, which the frame calls
    // after this event.
    CComBSTR tag(m_systemTag.GetString());
    DtmEvent([&](IDtmEvents* e) { e->OnPreparedToReleaseCommunication(tag); });
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_ReleaseCommunication(VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kWithChannel, "ReleaseCommunication"); FAILED(hr))
        return hr;
    // No disconnect request is sent at this point: the channel is dropped first and
    // FinishDisconnect only tidies up this side. An orderly disconnect belongs to
    // PrepareToReleaseCommunication.
    m_channel.Release();
    Comm().SetChannel(nullptr, nullptr);
    FinishDisconnect();
    // Set after FinishDisconnect, so the instance ends in the configured state whatever that call
    // leaves behind. A new channel can then be set.
    m_state = dtmboConfigured;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_PrepareToDelete(VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "PrepareToDelete"); FAILED(hr))
        return hr;
    // Hook 18: whether the instance may be deleted; false keeps it, answered false.
    if (!OnDTMBOQuery())
        return Refuse(S_OK, "the DTM keeps its instance");
    // Only a mark: nothing is deleted or released here.
    m_deleting = true;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    // A released instance shows nothing any more.
    if (HRESULT hr = Enter(result, kLive & ~Bit(dtmboReleasing), "SetLanguage"); FAILED(hr))
        return hr;
    // Hook 21: whether the DTM takes the language; false keeps the current one, answered false.
    if (!OnDTMBOQueryValue(static_cast<int>(languageId))) {
        CString why;
        why.Format("the DTM does not take the language 0x%04X", static_cast<unsigned>(languageId));
        return Refuse(S_OK, why);
    }
    m_languageId = languageId;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtm_GetFunctions(BSTR operationState, BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "GetFunctions"); FAILED(hr))
        return hr;
    // Without an operation state the phase stays "none selected", and the hooks are asked with
    // that value.
    FDTOperationPhase phase = fdtnoOperationPhaseSelected;
    if (SysStringLen(operationState) > 0)
        if (HRESULT hr = ReadOperationPhase(operationState, phase); FAILED(hr))
            return hr;
    // If the hook declines the phase, the collector stays empty and the frame gets a valid
    // document without functions, not an error.
    FunctionCollector functions;
    // Hook 29: whether the DTM offers functions in this operation phase; false: none.
    if (OnDTMBOQueryState(static_cast<int>(phase)))
        OnDTMBOGetFunctions(phase, IsOnline(), m_userInfo.userLevel, m_languageId, &functions);
    return FunctionsDocument(functions, result);
}

HRESULT DTMBO::IDtm_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "InvokeFunctionRequest"); FAILED(hr))
        return hr;
    LONG functionId = 0;
    FDTOperationPhase phase = fdtnoOperationPhaseSelected;
    FDTApplicationId appId = fdtnoAppIdSelected;
    if (HRESULT hr = DecodeFunctionCall(functionCall, functionId, phase, appId); FAILED(hr))
        return hr;
    CComBSTR tag(m_systemTag.GetString());
    // The DTM gets the first chance to run the function itself. When it does, the finished event
    // is sent before this call returns, so the frame must be ready to receive it inside its own
    // request.
    if (OnDTMBOInvokeFunction(functionId, Text(invokeId), appId, phase, m_userInfo.userLevel, IsOnline())) {
        *result = VARIANT_TRUE;
        DtmEvent([&](IDtmEvents* e) { e->OnInvokedFunctionFinished(tag, invokeId, VARIANT_TRUE); });
        return Succeed();
    }
    // A function that was neither run by the hook nor has a ProgID is unknown. Without this test
    // the frame would be asked to open a control that does not exist.
    if (OnDTMBOGetActiveXProgId(functionId).IsEmpty()) {
        CString why;
        why.Format("the DTM offers no function %d", static_cast<int>(functionId));
        return Refuse(FDT_E_BADDOCUMENT, why);
    }
    if (!m_container)
        return Refuse(FDT_E_NOFRAME, "the frame gave no container to open the function in");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The frame gets back its own function call document unchanged, and looks up the control with
    // it.
    const HRESULT hr = m_container->OpenActiveXControlRequest(tag, functionCall, &ok);
    if (FAILED(hr))
        return Refuse(hr, "the frame did not open the function");
    *result = ok;
    // The event carries the frame's answer, so it is sent with false as well. It follows the open
    // request directly and does not wait for the user to close the control.
    DtmEvent([&](IDtmEvents* e) { e->OnInvokedFunctionFinished(tag, invokeId, ok); });
    return Succeed();
}

HRESULT DTMBO::IDtm_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kLive, "PrivateDialogEnabled"); FAILED(hr))
        return hr;
    // Only VARIANT_TRUE, which is -1, switches the dialogs on; a caller passing 1 switches them
    // off.
    m_privateDialogs = enabled == VARIANT_TRUE;
    *result = VARIANT_TRUE;
    return Succeed();
}

// ---- information -------------------------------------------------------------------------

HRESULT DTMBO::IDtmInformation_GetInformation(BSTR requestedInformation, BSTR* result)
{
    if (HRESULT hr = Enter(result, kLive, "GetInformation"); FAILED(hr))
        return hr;
    // No request asks for everything; a request is a DTM information document.
    if (SysStringLen(requestedInformation) > 0)
        if (HRESULT hr = ReadInformationRequest(requestedInformation); FAILED(hr))
            return hr;
    if (!GetInformationFile())
        return Refuse(FDT_E_PRODUCTFILE, m_infoFailure);
    return InformationDocument(result);
}

HRESULT DTMBO::IDtmActiveXInformation_GetActiveXProgId(BSTR functionCall, BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "GetActiveXProgId"); FAILED(hr))
        return hr;
    LONG functionId = 0;
    FDTOperationPhase phase = fdtnoOperationPhaseSelected;
    FDTApplicationId appId = fdtnoAppIdSelected;
    // A document that cannot be decoded is an error, but a function without a control is not: it
    // succeeds with an empty ProgID.
    if (HRESULT hr = DecodeFunctionCall(functionCall, functionId, phase, appId); FAILED(hr))
        return hr;
    *result = Bstr(OnDTMBOGetActiveXProgId(static_cast<int>(functionId)));
    return Succeed();
}

HRESULT DTMBO::IDtmActiveXInformation_GetActiveXGuid(BSTR functionCall, BSTR* result)
{
    // The state check happens in IDtmActiveXInformation_GetActiveXProgId, which gets a local
    // string. The caller's own pointer therefore has to be tested and cleared here.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    BSTR progId = nullptr;
    if (HRESULT hr = IDtmActiveXInformation_GetActiveXProgId(functionCall, &progId); FAILED(hr))
        return hr;
    CLSID clsid = CLSID_NULL;
    // A GUID in text form has 38 characters with its braces, 39 with the terminator, so 40 is
    // enough. The buffer starts empty, so a missing or unregistered ProgID is answered with an
    // empty string and success.
    OLECHAR text[40] = {};
    if (SysStringLen(progId) > 0 && SUCCEEDED(CLSIDFromProgID(progId, &clsid)))
        StringFromGUID2(clsid, text, 40);
    SysFreeString(progId);
    *result = SysAllocString(text);
    return Succeed();
}

// ---- parameters -----------------------------------------------------------------------------

HRESULT DTMBO::IDtmParameter_GetParameters(BSTR parameterPath, BSTR* result, bool defaults, bool exported)
{
    // Reading is also allowed in the initialised state, before the frame has called Environment.
    // SetParameters does not allow that.
    if (HRESULT hr = Enter(result, kOffline | Bit(dtmboInitialised), "GetParameters"); FAILED(hr))
        return hr;
    CString why;
    const std::vector<DevParam*> params = SelectParameters(parameterPath, why);
    if (!why.IsEmpty())
        return Refuse(FDT_E_UNKNOWNPARAMETER, why);
    ParameterFile f;
    f.tag = OnDTMBOGetTagName();
    // The number is padded to seven digits: 1234 becomes "0001234". If the parameter is missing,
    // has no value or does not convert, the field stays empty and the document is still made.
    if (DevParam* id = GetParameter("DEVID"); id && id->hasvalue()) {
        CComVariant v;
        if (SUCCEEDED(VariantChangeType(&v, &id->variantvalue(), 0, VT_I4)))
            f.deviceId.Format("%07d", static_cast<int>(v.lVal));
    }
    f.slaveAddress = GetPollingAddress();
    // "default" while every value is its default, "uploaded" after the whole data set came from
    // the device, "edited" otherwise.
    bool edited = false;
    // The search stops at the first value that differs from its default. When the defaults
    // themselves are asked for, it is skipped altogether.
    for (int i = 0, n = GetParameterCount(); i < n && !edited && !defaults; ++i)
        edited = !SameValue(GetParameterAt(i)->variantvalue(), GetParameterAt(i)->defaultvalue());
    // "default" is tested before "uploaded", so an upload that brought nothing but default values
    // is reported as "default".
    f.datasetState = defaults || !edited ? "default" : GetSetting("DataSetUploaded") ? "uploaded" : "edited";
    // S_FALSE means not dirty, which is the reverse of what the name of the constant suggests at
    // first sight.
    f.storageState = IPersist_IsDirty() == S_FALSE ? "saved" : "notSaved";
    if (const DtmInformationFile* info = GetInformationFile()) {
        // The first device type of the information file stands for this DTM, so the list must not
        // be empty here.
        const DtmInformationFile::DeviceType& t = info->deviceTypes.front();
        f.deviceTypeId = t.deviceTypeId;
        // Written as at least four hexadecimal digits: 17 becomes "0x0011".
        f.manufacturerId.Format("0x%04X", static_cast<unsigned>(t.manufacturerId));
        f.subDeviceType = t.subDeviceType;
        f.deviceRevision = t.deviceRevision;
    }
    // This has to follow the block above: the value held in the data set overrides the sub device
    // type taken from the information file, which remains only as the fallback.
    if (DevParam* sen = GetParameter("SENPLT"); sen && sen->hasvalue()) {
        CComVariant v;
        if (SUCCEEDED(VariantChangeType(&v, &sen->variantvalue(), 0, VT_I4)))
            f.subDeviceType = v.lVal;
    }
    if (DevParam* fw = GetParameter("FW_REV"); fw && fw->hasvalue()) {
        CComVariant v;
        if (SUCCEEDED(VariantChangeType(&v, &fw->variantvalue(), 0, VT_I4)))
            f.version = v.lVal;
    }
    f.busCategory = buscategory();
    if (exported) {
        // The exported variables are those of the DTM parameter file (the template), read (and
        // checked by the file hook) when it is not the file read last time.
        const CString name = OnDTMBOGetDtmParameterFile();
        const std::string full = name.IsEmpty() ? std::string() : ProductPath(name);
        // The file is read through the cache under its full path. If it fails the check or cannot
        // be read, Get gives null, the reason is dropped, and the document is written without
        // exported variables.
        const ParameterFile* templ = full.empty() ? nullptr : m_template.Get(full, [&](ParameterFile& t) {
            CString path(full.c_str());
            CString ignored;
            return OnDTMBOXmlFileCheck(path) && ReadParameterFile(path.GetString(), t, ignored);
        });
        if (templ)
            f.exported = templ->exported;
    }
    for (DevParam* p : params) {
        const VARIANT& v = defaults ? p->defaultvalue() : p->variantvalue();
        // A parameter without a value is left out of the document, so a reader cannot take it for
        // an empty value.
        if (v.vt == VT_EMPTY)
            continue;
        f.variables.push_back({p->name(), StorageTypeName(p->datatype()), ValueKindName(p->valuekind()),
                               p->FormatValue(v), 0});
    }
    *result = CComBSTR(FormatParameterFile(f).c_str()).Detach();
    return Succeed();
}

// Works in two passes. The first checks and converts the whole document into a staging list and
// may refuse; the second writes and has no refusal. A bad value in the last variable thus leaves
// all parameters untouched.
HRESULT DTMBO::IDtmParameter_SetParameters(BSTR parameterPath, BSTR xmlDocument, VARIANT_BOOL* result, bool checkOnly,
                                           bool asDefaults, bool notify)
{
    if (HRESULT hr = Enter(result, kOffline, "SetParameters"); FAILED(hr))
        return hr;
    CString why;
    const std::vector<CString> only = SplitPath(Text(parameterPath));
    // Names in the path are checked before the document is parsed, so a wrong path is reported as
    // such even if the document is bad too.
    for (const CString& n : only)
        if (!GetParameter(n.GetString()))
            return Refuse(FDT_E_UNKNOWNPARAMETER, CString("the device description has no parameter ") + n);
    ParameterFile file;
    const std::string xml = orvplat::Utf8FromBstr(xmlDocument);
    // The answer is not used here; the call comes first because m_productFolder is read on the
    // next line. Without a product folder the schema path stays empty.
    GetInformationFile();
    const std::string schema = m_productFolder.empty() ? std::string() : m_productFolder + "/schema";
    if (!ParseParameterFile(xml, "the parameter document", schema, file, why))
        return Refuse(FDT_E_BADDOCUMENT, why);

    struct Staged {
        DevParam* param;
        CComVariant value;
    };
    std::vector<Staged> staged;
    for (const ParameterFile::Variable& v : file.variables) {
        // Variables outside the path are skipped before any check, so a bad value among them does
        // not refuse the document.
        if (!only.empty() && std::find(only.begin(), only.end(), v.name) == only.end())
            continue;
        DevParam* p = GetParameter(v.name.GetString());
        if (!p)
            return Refuse(FDT_E_UNKNOWNPARAMETER, CString("the device description has no parameter ") + v.name);
        CComVariant value;
        CString refused;
        // The tests run in this order: value kind, lock, then conversion. ParseValue is reached
        // only when the first two pass, so refused has text only if the conversion itself gave a
        // reason; the message below relies on that.
        if (v.kind != ValueKindName(p->valuekind()) || p->isreadonly() ||
            !p->ParseValue(v.text.GetString(), value, &refused)) {
            why.Format("the value of %s is refused: %s", v.name.GetString(),
                       p->isreadonly()            ? "the parameter is locked"
                       : refused.IsEmpty()        ? "it is not written as its parameter's values"
                                                  : refused.GetString());
            return Refuse(FDT_E_BADDOCUMENT, why);
        }
        staged.push_back({p, std::move(value)});
    }
    // The check-only call has gone through every test of a real one and stops just before the
    // first write.
    if (checkOnly) {
        *result = VARIANT_TRUE;
        return Succeed();
    }
    std::vector<DevParam*> changed;
    for (Staged& s : staged) {
        // Must be determined before the new value is written, or nothing would ever differ. If the
        // value is 5 and the document gives 7 twice, the first entry differs and the second does
        // not, so the parameter is listed as changed once.
        const bool differs = !SameValue(s.param->variantvalue(), s.value);
        s.param->variantvalue(s.value);
        // This applies to equal values too: a value can be unchanged and still become the new
        // default.
        if (asDefaults)
            s.param->setasdefaultvalue();
        if (differs) {
            s.param->setmodified(true);
            changed.push_back(s.param);
        }
    }
    // The tag is taken over only when the whole data set is set. A path limited to some parameters
    // does not rename the device, and a document without a tag keeps the current one.
    if (only.empty() && !file.tag.IsEmpty() && file.tag != OnDTMBOGetTagName())
        OnDTMBOSetTagName(file.tag);
    if (notify && !changed.empty()) {
        // Notification waits until all values are written, so a listener that reads other
        // parameters sees the complete new data set and no mixture. The event is sent once for the
        // whole document.
        for (DevParam* p : changed)
            NotifyParamChanged(p);
        CComBSTR tag(m_systemTag.GetString());
        CComBSTR doc(xmlDocument);
        DtmEvent([&](IDtmEvents* e) { e->OnParameterChanged(tag, doc); });
    }
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtmOrvDebug_get_logmask(LONG* mask)
{
    return Answer(mask, m_logMask);
}

HRESULT DTMBO::IDtmOrvDebug_put_logmask(LONG mask)
{
    m_logMask = mask;
    return S_OK;
}

HRESULT DTMBO::IDtmChannel_GetChannels(IDispatch** channels)
{
    if (!channels)
        return E_POINTER;
    *channels = nullptr;
    if (HRESULT hr = Allow(kOffline, "GetChannels"); FAILED(hr))
        return hr;
    CComObject<ChannelCollection>* c = nullptr;
    if (HRESULT hr = CComObject<ChannelCollection>::CreateInstance(&c); FAILED(hr))
        return hr;
    // CreateInstance returns an object with a reference count of zero. This reference is the one
    // handed to the caller at the end.
    c->AddRef();
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        IFdtChannel* channel = nullptr;
        // The hook is asked only for parameters described as channels, and a channel it does not
        // make is just left out. The list takes its own reference, so the one that came from the
        // hook is released right after.
        if (p->descriptor().ischannel == VARIANT_TRUE && OnDTMBOMakeChannel(p, &channel) && channel) {
            c->channels.push_back(channel);
            channel->Release();
        }
    }
    *channels = c;
    return Succeed();
}

// ---- diagnosis and documentation ------------------------------------------------------------

bool DTMBO::RunDeviceStatus(eStatusFlag& status, std::list<DTMErrorDescription>& entries)
{
    // Cleared first, so the list never mixes entries of this run with those of an earlier one. The
    // first hook fills it and the second works on the finished list.
    entries.clear();
    status = OnDTMBOGetDeviceStatus(entries, CString());
    OnDTMBODeviceStatusHandling(status, entries);
    return true;
}

HRESULT DTMBO::IDtmOnlineDiagnosis_GetDeviceStatus(BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "GetDeviceStatus"); FAILED(hr))
        return hr;
    // The entries go into a member, so they are still there after the document has been returned.
    eStatusFlag status = fdtStatusInvalid;
    RunDeviceStatus(status, m_statusEntries);
    return DeviceStatusDocument(status, m_statusEntries, result);
}

HRESULT DTMBO::IDtmOnlineDiagnosis_Compare(BSTR* result)
{
    if (HRESULT hr = Enter(result, kWithChannel, "Compare"); FAILED(hr))
        return hr;
    if (!IsOnline())
        return Refuse(FDT_E_NOTCONNECTED, "the device is not connected");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The comparison needs fresh device values, so everything that can be uploaded is read first.
    // An upload that succeeds as a call but answers false is turned into an error carrying the
    // last message.
    if (HRESULT hr = UploadNames(AllUploadNames(), &ok); FAILED(hr) || ok != VARIANT_TRUE)
        return FAILED(hr) ? hr : Refuse(FDT_E_NOTCONNECTED, m_lastError);
    std::vector<std::pair<CString, CString>> differences;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        // Parameters without a device value cannot be compared and are passed over. The device's
        // value is reported: with 20 in the device and 25 in the data set, the entry carries the
        // formatted 20.
        if (p->hasdevicevalue() && !SameValue(p->devicevalue(), p->variantvalue()))
            differences.push_back({p->name(), p->FormatValue(p->devicevalue())});
    }
    return CompareDocument(differences.empty(), differences, result);
}

HRESULT DTMBO::IDtmDiagnosis_Verify(BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "Verify"); FAILED(hr))
        return hr;
    std::list<DTMErrorDescription> faults;
    // Verify needs no device: it converts each stored value again by the rules of its parameter
    // and collects the failures. Parameters without a value are not faults, and the entry's number
    // is the parameter's index.
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        CComVariant out;
        CString why;
        if (p->hasvalue() && !p->ConvertValue(p->variantvalue(), out, &why)) {
            DTMErrorDescription e;
            e.number = i;
            e.name = p->name();
            e.description = why;
            faults.push_back(e);
        }
    }
    return DeviceStatusDocument(faults.empty() ? fdtStatusOk : fdtStatusError, faults, result);
}

HRESULT DTMBO::IDtmDiagnosis_InitCompare(IDtm* compareDtm, VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "InitCompare"); FAILED(hr))
        return hr;
    if (!compareDtm)
        return E_POINTER;
    // The reference keeps the other DTM alive until ReleaseCompare, until another InitCompare
    // replaces it, or until this instance is released.
    m_compareDtm = compareDtm;
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtmDiagnosis_Compare(BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "Compare"); FAILED(hr))
        return hr;
    if (!m_compareDtm)
        return Refuse(FDT_E_WRONGSTATE, "Compare needs InitCompare first");
    CComPtr<IDtmParameter> other;
    if (FAILED(m_compareDtm->QueryInterface(IID_IDtmParameter, reinterpret_cast<void**>(&other))) || !other)
        return Refuse(E_NOINTERFACE, "the other DTM has no parameters to compare");
    CComBSTR all;
    BSTR text = nullptr;
    if (HRESULT hr = other->GetParameters(all, &text); FAILED(hr))
        return Refuse(hr, "the other DTM gave no parameters");
    ParameterFile theirs;
    CString why;
    const bool parsed = ParseParameterFile(orvplat::Utf8FromBstr(text), "the other data set", "", theirs, why);
    // Freed before the result is looked at, so both the refusal and the normal path are covered.
    SysFreeString(text);
    if (!parsed)
        return Refuse(FDT_E_BADDOCUMENT, why);
    std::vector<std::pair<CString, CString>> differences;
    // The loop follows the other side's variables. One that this DTM does not know, or whose text
    // it cannot convert, is not counted as a difference. The text is converted first so that
    // values are compared and not their spelling.
    for (const ParameterFile::Variable& v : theirs.variables) {
        DevParam* p = GetParameter(v.name.GetString());
        CComVariant value;
        if (p && p->ParseValue(v.text.GetString(), value) && !SameValue(value, p->variantvalue()))
            differences.push_back({v.name, v.text});
    }
    return CompareDocument(differences.empty(), differences, result);
}

HRESULT DTMBO::IDtmDiagnosis_ReleaseCompare(VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "ReleaseCompare"); FAILED(hr))
        return hr;
    m_compareDtm.Release();
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtmDocumentation_GetDocumentation(BSTR* result)
{
    if (HRESULT hr = Enter(result, kOffline, "GetDocumentation"); FAILED(hr))
        return hr;
    return DocumentationDocument(result);
}

// ---- online requests ---------------------------------------------------------------------

HRESULT DTMBO::IDtmOnlineParameter_CancelAction(BSTR, VARIANT_BOOL* result)
{
    // The invoke id is not looked at: the cancellation goes to whatever exchange is running.
    if (HRESULT hr = Enter(result, kOffline, "CancelAction"); FAILED(hr))
        return hr;
    // The running exchange stops before its next transaction; with none, nothing to cancel.
    if (!Comm().Cancel())
        return Refuse(S_OK, "no device exchange runs");
    *result = VARIANT_TRUE;
    return Succeed();
}

HRESULT DTMBO::IDtmOnlineParameter_DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result)
{
    return OnlineRequest(invokeId, parameterPath, false, result);
}

HRESULT DTMBO::IDtmOnlineParameter_UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result)
{
    return OnlineRequest(invokeId, parameterPath, true, result);
}

HRESULT DTMBO::OnlineRequest(BSTR invokeId, BSTR parameterPath, bool upload, VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kWithChannel, upload ? "UploadRequest" : "DownloadRequest"); FAILED(hr))
        return hr;
    CString why;
    // The path is resolved before anything is sent, so an unknown name does not cost a connection.
    const std::vector<DevParam*> params = SelectParameters(parameterPath, why);
    if (!why.IsEmpty())
        return Refuse(FDT_E_UNKNOWNPARAMETER, why);
    // The connection is made on demand and left open afterwards, so a following request can use it
    // directly.
    if (!IsOnline())
        Connect();
    std::vector<CString> names;
    for (DevParam* p : params)
        if (!upload || (p->isreadable() && p->uploadbehaviour() == uploadEveryTime))
            names.push_back(p->name());
    const HRESULT hr = upload ? UploadNames(names, result) : DownloadNames(names, true, result);
    OnDTMBODataEchangeDone(upload, *result == VARIANT_TRUE);
    CComBSTR tag(m_systemTag.GetString());
    const VARIANT_BOOL ok = *result;
    if (IsTracing(traceOnlineParameter)) {
        CString line;
        line.Format("Online parameters: %s of %u parameters %s", upload ? "upload" : "download",
                    static_cast<unsigned>(names.size()), ok == VARIANT_TRUE ? "done" : "failed");
        Trace(traceOnlineParameter, line);
    }
    // The finished event is sent for failures as well, with the same invoke id the frame gave. It
    // arrives before this method returns, since the whole transfer runs inside the call.
    DtmEvent([&](IDtmEvents* e) {
        if (upload)
            e->OnUploadFinished(tag, invokeId, ok);
        else
            e->OnDownloadFinished(tag, invokeId, ok);
    });
    return hr;
}

// ---- the frame channel's responses -----------------------------------------------------

HRESULT DTMBO::IFdtCommunicationEvents_OnAbort(BSTR communicationReference)
{
    // The running exchange is told first, then this side goes off line. No disconnect request is
    // made, as the connection no longer exists.
    Comm().OnAbort(communicationReference);
    FinishDisconnect();
    return S_OK;
}

HRESULT DTMBO::IFdtCommunicationEvents_OnConnectResponse(BSTR invokeId, BSTR response)
{
    // S_OK means the response belonged to a request of the communication object. Only the others
    // can be the answer to Connect.
    if (Comm().OnConnectResponse(invokeId, response) == S_OK)
        return S_OK;
    // An answer that comes after Connect has given up finds m_connectPending false and is dropped,
    // so it cannot bring the instance on line unexpectedly.
    if (!m_connectPending || m_state != dtmboCommunicationSet)
        return S_OK;
    // Starts false, so a response that cannot be read counts as a refused connection.
    bool success = false;
    ReadConnectResponse(response, success);
    FinishConnect(success);
    return S_OK;
}

HRESULT DTMBO::IFdtCommunicationEvents_OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    // As with connecting, the communication object is asked first. The rest concerns Disconnect,
    // and only while it is still waiting.
    if (Comm().OnDisconnectResponse(invokeId, response) == S_OK)
        return S_OK;
    if (m_disconnectPending)
        FinishDisconnect();
    return S_OK;
}

HRESULT DTMBO::IFdtCommunicationEvents_OnTransactionResponse(BSTR invokeId, BSTR response)
{
    Comm().OnTransactionResponse(invokeId, response);
    return S_OK;
}

HRESULT DTMBO::Connect()
{
    // S_FALSE means that nothing was done: the instance is connected already or, further down,
    // another connect is still under way.
    if (m_state == dtmboConnected)
        return S_FALSE;
    if (HRESULT hr = Allow(Bit(dtmboCommunicationSet), "Connect"); FAILED(hr))
        return hr;
    // The wait below can let other calls in, and one of them may ask for the connection again. A
    // second request must not be sent then.
    if (m_connectPending)
        return S_FALSE;
    CString request;
    if (HRESULT hr = ConnectRequestDocument(request); FAILED(hr))
        return hr;
    CComBSTR id = NextInvokeId("connect", m_invokeCounter);
    CComBSTR doc(request.GetString());
    // The device may still be busy with the last command of the previous connection.
    Comm().WaitQuiet();
    // Has to be set before the request: the frame may answer inside the call, and
    // OnConnectResponse drops an answer that nobody waits for.
    m_connectPending = true;
    // Keep the channel alive: the frame may answer, or drop the channel, inside the call.
    CComPtr<IFdtCommunication> channel(m_channel);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = channel->ConnectRequest(m_sink, id, doc, &ok);
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        m_connectPending = false;
        return Refuse(FAILED(hr) ? hr : FDT_E_NOTCONNECTED, "the frame refused the connection request");
    }
    // The callers go on with device exchanges at once: wait for the answer as they do.
    {
        DevComm::Scope exchange(Comm(), false);
        // The wait ends when the response clears the flag or when the time is up; the two are told
        // apart by the flag afterwards.
        Comm().Wait(Comm().Options().answerTimeoutMs, [this] { return !m_connectPending; });
    }
    if (m_connectPending) {
        // Clearing the flag after the timeout makes a late answer harmless and lets a new attempt
        // start.
        m_connectPending = false;
        return Refuse(FDT_E_NOTCONNECTED, "the device did not answer the connection request");
    }
    // The device has answered, but perhaps with a refusal. That is S_FALSE and not a failure code,
    // so callers testing with FAILED have to ask IsOnline too.
    return IsOnline() ? Succeed() : S_FALSE;
}

HRESULT DTMBO::Disconnect()
{
    if (!IsOnline())
        return S_FALSE;
    CString request;
    // Without a channel or a request document there is nobody to ask, and the connection is ended
    // on this side only.
    if (m_channel && SUCCEEDED(DisconnectRequestDocument(request))) {
        CComBSTR id = NextInvokeId("disconnect", m_invokeCounter);
        CComBSTR doc(request.GetString());
        // Set before the request for the same reason as in Connect: the response may arrive inside
        // the call, while the local reference keeps the channel alive.
        m_disconnectPending = true;
        CComPtr<IFdtCommunication> channel(m_channel);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (SUCCEEDED(channel->DisconnectRequest(id, doc, &ok)) && ok == VARIANT_TRUE) {
            // Completed by OnDisconnectResponse; callers go on as if off line, so wait for it.
            DevComm::Scope exchange(Comm(), false);
            Comm().Wait(Comm().Options().answerTimeoutMs, [this] { return !m_disconnectPending; });
            // In this case the response handler has already called FinishDisconnect, so it must
            // not run a second time.
            if (!m_disconnectPending)
                return S_OK;
        }
    }
    // A refused or unanswered request does not keep the instance on line: it is treated as
    // disconnected all the same.
    FinishDisconnect();
    return S_OK;
}

// ---- frame events ------------------------------------------------------------------------

HRESULT DTMBO::IFdtEvents_OnChildParameterChanged(BSTR) { return S_OK; }

HRESULT DTMBO::IFdtEvents_OnParameterChanged(BSTR systemTag, BSTR parameters)
{
    // Events about other instances, or in a state that holds no usable data set, are ignored with
    // S_OK, since they are no error of the frame.
    if (Text(systemTag) != m_systemTag || !(Bit(m_state) & kOffline))
        return S_OK;
    ParameterFile file;
    CString why;
    if (!ParseParameterFile(orvplat::Utf8FromBstr(parameters), "the changed parameters", "", file, why))
        return Refuse(FDT_E_BADDOCUMENT, why);
    // All known parameters named in the document are collected, whether or not their value really
    // changes. Unknown names are not collected.
    std::vector<DevParam*> changed;
    for (const ParameterFile::Variable& v : file.variables)
        if (DevParam* p = GetParameter(v.name.GetString()))
            changed.push_back(p);
    if (!ApplyParameterFile(file, false, why))
        return Refuse(FDT_E_BADDOCUMENT, why);
    // Follows the applying, so that listeners already read the new values. Nobody is notified if
    // the document was refused.
    for (DevParam* p : changed)
        NotifyParamChanged(p);
    return Succeed();
}

HRESULT DTMBO::IFdtEvents_OnLockDataSet(BSTR systemTag, VARIANT_BOOL success)
{
    // The system tag decides whose lock this is. Another instance's lock goes into its own flag
    // and is not passed to the presentation objects.
    if (Text(systemTag) != m_systemTag) {
        m_anotherLocked = success == VARIANT_TRUE;
        return S_OK;
    }
    m_locked = success == VARIANT_TRUE;
    // Keeps a failed attempt apart from a data set that was simply never locked.
    m_lockFailed = !m_locked;
    ForEachPO([success](IDtmOrvPO* po) { po->OnLockDataSet(success); });
    return S_OK;
}

HRESULT DTMBO::IFdtEvents_OnUnlockDataSet(BSTR systemTag, VARIANT_BOOL success)
{
    if (Text(systemTag) != m_systemTag) {
        if (success == VARIANT_TRUE)
            m_anotherLocked = false;
        return S_OK;
    }
    // A failed unlock leaves the flag as it was, since the data set is then still locked. The
    // presentation objects are told either way.
    if (success == VARIANT_TRUE)
        m_locked = false;
    ForEachPO([success](IDtmOrvPO* po) { po->OnUnlockDataSet(success); });
    return S_OK;
}

// ---- import and export ---------------------------------------------------------------------

HRESULT DTMBO::IDtmImportExport_Import(BSTR xmlDocument, VARIANT_BOOL* result)
{
    // The null path selects the whole document. The arguments that follow mean a real write,
    // values instead of defaults, and notification of the listeners. The state check is left to
    // SetParameters.
    CComBSTR all;
    return IDtmParameter_SetParameters(all, xmlDocument, result, false, false, true);
}

HRESULT DTMBO::IDtmImportExport_Export(BSTR* xmlDocument)
{
    // This check is narrower than the one in GetParameters, which also admits the initialised
    // state, so it must come first.
    if (HRESULT hr = Enter(xmlDocument, kOffline, "Export"); FAILED(hr))
        return hr;
    CComBSTR all;
    return IDtmParameter_GetParameters(all, xmlDocument, false, false);
}

// ---- persistence ---------------------------------------------------------------------------

HRESULT DTMBO::IPersist_InitNew()
{
    if (HRESULT hr = Allow(Bit(dtmboCreated), "InitNew"); FAILED(hr))
        return hr;
    // The parameters come from the device description, so it has to be there before defaults can
    // be loaded into them.
    if (HRESULT hr = EnsureDescription(); FAILED(hr))
        return hr;
    // Defaults that could not all be loaded do not fail the call. The instance is usable and the
    // message stays in m_lastError.
    const bool defaults = OnDTMBOLoadDefaults();
    m_loaded = false;
    m_state = dtmboInitialised;
    // Taken after the defaults are in place, so a new data set counts as clean until a value is
    // changed.
    m_cleanHash = DataSetHash();
    if (!defaults)
        m_lastError = "the default values could not all be loaded";
    else
        m_lastError.Empty();
    return S_OK;
}

HRESULT DTMBO::IPersist_Load(LPSTREAM stream)
{
    if (!stream)
        return E_POINTER;
    if (HRESULT hr = Allow(Bit(dtmboCreated), "Load"); FAILED(hr))
        return hr;
    if (HRESULT hr = EnsureDescription(); FAILED(hr))
        return hr;
    std::string header(DataSetStream::kHeaderBytes, '\0');
    ULONG got = 0;
    HRESULT hr = stream->Read(header.data(), static_cast<ULONG>(header.size()), &got);
    if (FAILED(hr))
        return Refuse(hr, "the data-set stream cannot be read");
    // A stream may deliver fewer bytes than asked for and still report success. Cutting the buffer
    // to what came lets the header check see the true length.
    header.resize(got);
    size_t size = 0;
    CString why;
    if (!DataSetStream::CheckHeader(header, &size, why))
        return Refuse(FDT_E_BADSTREAM, why);
    std::string payload(size, '\0');
    got = 0;
    // An empty payload is not read at all. A short one is cut to its real length below, and Apply
    // then judges it together with the header.
    hr = size ? stream->Read(payload.data(), static_cast<ULONG>(size), &got) : S_OK;
    if (FAILED(hr))
        return Refuse(hr, "the data-set stream cannot be read");
    payload.resize(got);
    if (!DataSetStream::Apply(*this, header, payload, why))
        return Refuse(FDT_E_BADSTREAM, why);
    // Set only after the data has been applied, so a refused stream leaves the instance in the
    // created state. The flag also makes a later IDtm_InitNew refuse.
    m_loaded = true;
    m_state = dtmboInitialised;
    m_cleanHash = DataSetHash();
    return Succeed();
}

HRESULT DTMBO::IPersist_Save(LPSTREAM stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    if (HRESULT hr = Allow(kDataSet, "Save"); FAILED(hr))
        return hr;
    std::string data;
    SaveDataSet(data);
    ULONG written = 0;
    const HRESULT hr = stream->Write(data.data(), static_cast<ULONG>(data.size()), &written);
    // A short write counts as a failure even when the stream reports success, because an
    // incomplete data set could not be loaded again.
    if (FAILED(hr) || written != data.size())
        return Refuse(FAILED(hr) ? hr : STG_E_MEDIUMFULL, "the data set could not be written to the stream");
    // When the caller only wants a copy it passes FALSE, and the data set stays as dirty as it
    // was. Otherwise the hash and the storage value of each parameter are brought up to what was
    // just written.
    if (clearDirty) {
        m_cleanHash = DataSetHash();
        for (int i = 0, n = GetParameterCount(); i < n; ++i) {
            DevParam* p = GetParameterAt(i);
            p->setstoragevalue(p->variantvalue());
            p->setstoragestatus(storageSaved);
        }
    }
    return Succeed();
}

HRESULT DTMBO::IPersist_IsDirty()
{
    // In a state without a data set there is nothing to save, so the answer is "not dirty".
    if (!(Bit(m_state) & kDataSet))
        return S_FALSE;
    // Compares contents and not edits: a value changed from 5 to 7 and back to 5 is clean again.
    // S_OK means dirty, S_FALSE clean.
    return DataSetHash() == m_cleanHash ? S_FALSE : S_OK;
}

HRESULT DTMBO::IPersist_GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    if (HRESULT hr = Allow(kDataSet, "GetSizeMax"); FAILED(hr))
        return hr;
    // Built from the current payload, so the size is exact now but grows or shrinks with later
    // changes to the values.
    size->QuadPart = DataSetStream::kHeaderBytes + DataSetStream::Payload(*this).size();
    return S_OK;
}

}  // namespace OrvFDT
