// The maker's business-object interface: what the presentation objects and the base-class
// library ask of the business object, answered from the parameter model.
#include <algorithm>
#include <functional>

#include "framework/bo/dtmbo.h"
#include "framework/bo/dtmboutil.h"
#include "framework/comm/devcomm.h"
#include "framework/model/devvalue.h"
#include "platform/com/cocreate.h"
#include "platform/win32/window.h"

namespace OrvFDT {

using bo::kOffline;
using bo::kWithChannel;
using bo::Answer;
using bo::Bstr;
using bo::Replace;
using bo::Text;
using bo::Vb;

namespace {

// Registration kinds of RegisterCallbackFunctions.
enum : SHORT { kAuditOpen = 0, kLogOpen = 2, kAuditClose = 3, kLogMask = 4 };

// The log-category mask the installation's registry manager keeps for the user; false, mask
// unchanged, when the manager is not there or cannot read it.
bool ReadStoredLogMask(LONG& mask)
{
    CLSID clsid{};
    CComPtr<IRegistryManager2> manager;
    ULONG stored = 0;
    // The three calls are chained so that each runs only when the one before it succeeded: no
    // instance is created from an unresolved class id, and logmask is never called on a null
    // manager. The smart pointer releases the manager on every return path.
    if (FAILED(CLSIDFromProgID(u"OrvFDTCOM_3l.RegistryManager2", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IRegistryManager2, reinterpret_cast<void**>(&manager))) ||
        FAILED(manager->logmask(&stored)))
        return false;
    // The caller's mask is written only here, after the read into the local has succeeded.
    // RegisterCallbackFunctions relies on this: it passes m_logMask itself and ignores the result,
    // so a failed read keeps the previous categories.
    mask = static_cast<LONG>(stored);
    return true;
}

// Copies the strings out of a caller's array, which stays the caller's to free. A null array, one
// with more than one dimension or one of another element type gives an empty list, so the callers
// cannot tell such an array from one without names.
std::vector<CString> NamesOf(SAFEARRAY* array)
{
    std::vector<CString> names;
    if (!array || SafeArrayGetDim(array) != 1)
        return names;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_BSTR)
        return names;
    // The bounds are taken from the array because an automation client need not start at zero:
    // bounds 1 to 3 are read at 1, 2 and 3. The starting values 0 and -1 make the loop run zero
    // times for an array without elements or when the bounds cannot be read.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(array, 1, &lo);
    SafeArrayGetUBound(array, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
        BSTR b = nullptr;
        // SafeArrayGetElement hands out a copy of the string, so it has to be freed after the
        // conversion. An element that cannot be read is left out, which makes the result shorter
        // than the array.
        if (SUCCEEDED(SafeArrayGetElement(array, &i, &b))) {
            names.push_back(Text(b));
            SysFreeString(b);
        }
    }
    return names;
}

// Replaces an [in, out] array of names.
void PutNames(SAFEARRAY** array, const std::vector<CString>& names)
{
    // On entry the pointer must be null or a valid array, since whatever it names is destroyed.
    // Names needed from the old array have to be copied out before this call.
    if (*array)
        SafeArrayDestroy(*array);
    *array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
        // SafeArrayPutElement stores its own copy of the string. The one made here is therefore
        // freed in the same turn, while the array frees its copies when it is destroyed.
        BSTR b = Bstr(names[static_cast<size_t>(i)]);
        SafeArrayPutElement(*array, &i, b);
        SysFreeString(b);
    }
}

// Takes a LONG so that both the SHORT and the enumeration form of the setters can test a raw
// client value before it is stored. Each accepted value is named because a range test would depend
// on how the enumeration is numbered.
bool KnownDownload(LONG b) { return b == nodownload || b == onlyIfChanged || b == downloadEveryTime || b == nodownloadcmd; }
bool KnownUpload(LONG b) { return b == noupload || b == uploadEveryTime || b == nouploadcmd; }

}  // namespace

// The single lookup by name for most of the interface. A miss is recorded through Refuse with the
// name in the text, and the caller gets null and chooses its own result code. The parameter
// belongs to the model, so the pointer must not be deleted.
DevParam* DTMBO::Param(BSTR name)
{
    DevParam* p = GetParameter(Text(name).GetString());
    if (!p)
        Refuse(FDT_E_UNKNOWNPARAMETER, CString("the device description has no parameter ") + Text(name));
    return p;
}

// The common path of the getters that answer one property. The out pointer is tested before the
// lookup, and for an unknown name the output is left as it was, so a wrapper that promises a
// cleared output must clear it first. std::invoke lets the getter be either a member function
// pointer or a lambda.
template <class T, class Of>
HRESULT DTMBO::ParamAnswer(BSTR name, T* out, Of of)
{
    if (!out)
        return E_POINTER;
    DevParam* p = Param(name);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    *out = std::invoke(of, *p);
    return S_OK;
}

// Clears the output before the lookup because ParamAnswer does not write it for an unknown name,
// and a client could otherwise free a stale pointer. A null output is passed on, and ParamAnswer
// turns it into E_POINTER. On success the string is the client's to free.
template <class Of>
HRESULT DTMBO::ParamText(BSTR name, BSTR* out, Of of)
{
    if (out)
        *out = nullptr;
    return ParamAnswer(name, out, [&of](DevParam& p) { return Bstr(std::invoke(of, p)); });
}

// The flag counterpart of ParamText: the output is false before the lookup, so an unknown name
// reads as "not set" even to a client that looks at the flag without the result code.
template <class Of>
HRESULT DTMBO::ParamFlag(BSTR name, VARIANT_BOOL* out, Of of)
{
    if (out)
        *out = VARIANT_FALSE;
    return ParamAnswer(name, out, [&of](DevParam& p) { return Vb(std::invoke(of, p)); });
}

// The output is treated as uninitialized memory, as usual for an out parameter. VariantInit must
// come first because VariantCopy clears its destination, and clearing random bytes could free a
// garbage pointer. The copy is deep, so later changes to the parameter do not reach the client.
HRESULT DTMBO::ParamVariant(BSTR name, VARIANT* out, ParamValue which)
{
    if (!out)
        return E_POINTER;
    VariantInit(out);
    DevParam* p = Param(name);
    return p ? VariantCopy(out, &(p->*which)()) : FDT_E_UNKNOWNPARAMETER;
}

// The member pointer picks which of the parameter's values is shown, actual, device, storage or
// default, and the parameter's own FormatValue turns it into text. All four string getters
// therefore format in the same way.
HRESULT DTMBO::ParamValueText(BSTR name, BSTR* out, ParamValue which)
{
    return ParamText(name, out, [which](DevParam& p) { return p.FormatValue((p.*which)()); });
}

// ---- presentation objects ------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_Attach(IDtmOrvPO* callback, BSTR invokeid, BSTR* ocxid, BSTR* systemtag, BusCategory* bc,
                                BSTR* subdevice, IXMLManager** xmlManager, IUnknown** ifdtcontainer)
{
    if (!ocxid)
        return E_POINTER;
    if (HRESULT hr = Allow(kOffline, "Attach"); FAILED(hr))
        return hr;
    // The id works in both directions. An id that is already attached reuses its entry, so its
    // cyclic list and pause state survive a new attach; an id not yet known is taken over as
    // given; an empty one is replaced by a generated id.
    AttachedPO* po = SysStringLen(*ocxid) ? FindPO(*ocxid) : nullptr;
    if (!po) {
        AttachedPO fresh;
        fresh.ocxId = Text(*ocxid);
        // The counter is raised before use and Detach does not lower it, so numbers are not handed
        // out twice. With the counter at 2 the next object becomes "PO3", even if "PO2" has gone
        // in the meantime.
        if (fresh.ocxId.IsEmpty())
            fresh.ocxId.Format("PO%d", ++m_poCounter);
        m_pos.push_back(fresh);
        // The pointer must name the copy inside the list, not the local entry, because the
        // callback and invoke id are written through it below.
        po = &m_pos.back();
    }
    po->callback = callback;
    po->invokeId = Text(invokeid);
    // The client has to keep the id returned here. Detach, the cyclic calls, the pause calls and
    // the callback registration all find their entry by it.
    Replace(ocxid, po->ocxId);
    Replace(systemtag, m_systemTag);
    Replace(subdevice, SubDeviceText());
    if (bc)
        *bc = buscategory();
    // An in/out interface pointer: the reference the client passed in is released before it is
    // overwritten, and the one handed back gets its own reference for the client to release. The
    // container below follows the same rule.
    if (xmlManager) {
        if (*xmlManager)
            (*xmlManager)->Release();
        *xmlManager = m_xmlManager;
        if (*xmlManager)
            (*xmlManager)->AddRef();
    }
    if (ifdtcontainer) {
        if (*ifdtcontainer)
            (*ifdtcontainer)->Release();
        *ifdtcontainer = m_container;
        if (*ifdtcontainer)
            (*ifdtcontainer)->AddRef();
    }
    return Succeed();
}

// Builds the device type's name followed by the protocol in brackets, so a type "A" on a bus whose
// protocol is named "B" gives "A (B)". Without an information file or without device types the
// text is empty.
CString DTMBO::SubDeviceText()
{
    const DtmInformationFile* info = GetInformationFile();
    if (!info || info->deviceTypes.empty())
        return CString();
    // The device type the instance names, else the class's first.
    const LONG sub = GetSetting("DtmSubDeviceType");
    // The first type is the fallback. A setting of 0 means no type was chosen and matches nothing,
    // and since the loop does not stop at a match, the last of several entries with the same
    // number wins.
    const DtmInformationFile::DeviceType* type = &info->deviceTypes.front();
    for (const DtmInformationFile::DeviceType& t : info->deviceTypes)
        if (sub && t.subDeviceType == sub)
            type = &t;
    CString text = type->name;
    // Only the first protocol entry of the instance's bus category that has a name is added. If
    // none fits, the type's name stands alone without brackets.
    for (const DtmInformationFile::Protocol& p : info->protocols)
        if (p.category == static_cast<int>(buscategory()) && !p.name.IsEmpty()) {
            text += " (" + p.name + ")";
            break;
        }
    return text;
}

// An id that is not attached is answered with S_FALSE and changes nothing, so a second detach does
// no harm.
HRESULT DTMBO::IDtmOrvBO_Detach(BSTR ocxid, LONG)
{
    const CString id = Text(ocxid);
    auto it = std::find_if(m_pos.begin(), m_pos.end(), [&id](const AttachedPO& p) { return p.ocxId == id; });
    if (it == m_pos.end())
        return S_FALSE;
    CComPtr<IDtmOrvPO> keep(it->callback);  // released after the list no longer names it
    m_pos.erase(it);
    // The registrations are kept by id, apart from the entry. Leaving the id in either list would
    // let an object attached later under the same id receive messages it never registered for.
    m_logRegistered.erase(std::remove(m_logRegistered.begin(), m_logRegistered.end(), id), m_logRegistered.end());
    m_auditRegistered.erase(std::remove(m_auditRegistered.begin(), m_auditRegistered.end(), id),
                            m_auditRegistered.end());
    // The removed object may have been one with cyclic parameters, so the timer is set up again
    // from the objects that remain, as it is after a cyclic list is registered or cleared.
    StartCyclicTimer();
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_get_pollingAddress(BSTR, BYTE* addr)
{
    return Answer(addr, GetPollingAddress());
}

HRESULT DTMBO::IDtmOrvBO_put_pollingAddress(BSTR, BYTE addr)
{
    // The model's parameter is asked first, and when it refuses the value the address is left
    // alone, so the two do not drift apart. A device description without POLL_ADDR has nothing to
    // ask, and the address is then set directly.
    if (DevParam* p = GetParameter("POLL_ADDR"); p && !p->variantvalue(CComVariant(addr)))
        return Refuse(FDT_E_VALUEREFUSED, "the polling address is refused");
    SetPollingAddress(addr);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getLanguageId(BSTR, LONG* languageid)
{
    return Answer(languageid, m_languageId);
}

HRESULT DTMBO::IDtmOrvBO_ReconnectFromPO(BSTR)
{
    if (HRESULT hr = Allow(kWithChannel, "ReconnectFromPO"); FAILED(hr))
        return hr;
    // The flag is raised before the old connection is dropped, so whatever runs during Disconnect
    // and Connect already sees that a reconnect is under way. It is not lowered here;
    // SetReconnectFlag can do that.
    m_reconnect = true;
    if (IsOnline())
        Disconnect();
    const HRESULT hr = Connect();
    // The presentation objects are told whether the device is online now, not what Connect
    // returned, because a success code alone does not prove a connection. They are told after a
    // failure too, so none is left waiting.
    const bool ok = IsOnline();
    ForEachPO([ok](IDtmOrvPO* po) { po->OnReconnectDone(Vb(ok)); });
    return FAILED(hr) ? hr : S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetDtmDeviceType(BSTR, LONG* deviceType, LONG* subDeviceType, VARIANT_BOOL* result)
{
    if (!deviceType || !subDeviceType || !result)
        return E_POINTER;
    *deviceType = GetSetting("DtmDeviceType");
    *subDeviceType = GetSetting("DtmSubDeviceType");
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_SetDtmDeviceType(BSTR, LONG deviceType, LONG subDeviceType, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    SetSetting("DtmDeviceType", deviceType);
    SetSetting("DtmSubDeviceType", subDeviceType);
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_InvokeFunction(LONG funcId, BSTR invokeid, FDTApplicationId appId, FDTOperationPhase os,
                                        VARIANT_BOOL* result)
{
    if (HRESULT hr = Enter(result, kOffline, "InvokeFunction"); FAILED(hr))
        return hr;
    // The business object's own handler gets the first chance. When it takes the function, the
    // attached objects are informed and the frame is not involved; only a function it declines
    // goes on to be opened as a presentation object.
    if (OnDTMBOInvokeFunction(funcId, Text(invokeid), appId, os, m_userInfo.userLevel, IsOnline())) {
        *result = VARIANT_TRUE;
        ForEachPO([funcId](IDtmOrvPO* po) { po->OnInvokeFunction(funcId); });
        return Succeed();
    }
    // A function that was not handled and has no control is no call failure: the reason is
    // recorded, but the client gets S_OK.
    if (OnDTMBOGetActiveXProgId(funcId).IsEmpty())
        return Refuse(S_OK, "the function has no presentation object");
    if (!m_container)
        return Refuse(FDT_E_NOFRAME, "the frame gave no container to open the function in");
    CComPtr<IXMLDtmFunctionCall> call;
    BSTR doc = nullptr;
    // Each step depends on the one before, and doc stays null if any of them fails. The single
    // test of doc below therefore covers a missing XML manager, a failed creation, a failed Set
    // and a document that could not be read.
    if (m_xmlManager && SUCCEEDED(m_xmlManager->newXMLDtmFunctionCall(&call)) && SUCCEEDED(call->Set(funcId, os, appId))) {
        CComQIPtr<IXMLInfo> info(call);
        if (info)
            info->GetXML(&doc);
    }
    if (!doc)
        return NeedXML();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComBSTR tag(m_systemTag.GetString());
    const HRESULT hr = m_container->OpenActiveXControlRequest(tag, doc, &ok);
    // The document is owned here and is freed once the frame's call has returned, before either
    // result is chosen, so that both paths release it.
    SysFreeString(doc);
    *result = ok;
    return FAILED(hr) ? Refuse(hr, "the frame did not open the function") : Succeed();
}

HRESULT DTMBO::IDtmOrvBO_runningFid(BSTR ocxid, LONG fid)
{
    // An id that is not attached is ignored and still answered with S_OK.
    if (AttachedPO* po = FindPO(ocxid))
        po->functionId = fid;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_TestFunction(BSTR interfacename, BSTR methodname, BSTR inputxml, BSTR* outputxml,
                                      VARIANT_BOOL* result)
{
    if (!outputxml || !result)
        return E_POINTER;
    *outputxml = nullptr;
    *result = VARIANT_FALSE;
    const CString itf = Text(interfacename);
    const CString method = Text(methodname);
    HRESULT hr = E_NOTIMPL;
    VARIANT_BOOL flag = VARIANT_FALSE;
    CComBSTR empty;
    // The pair of names selects one of this object's own interface methods, which is called
    // directly. The names must match exactly, including case. Each branch leaves its outcome in
    // hr, and either a text in outputxml or a flag, which the code after the chain turns into one
    // common form.
    if (itf == "IDtm" && method == "GetFunctions") {
        hr = IDtm_GetFunctions(inputxml, outputxml);
    } else if (itf == "IDtmInformation" && method == "GetInformation") {
        hr = IDtmInformation_GetInformation(inputxml, outputxml);
    } else if (itf == "IDtmParameter" && method == "GetParameters") {
        hr = IDtmParameter_GetParameters(inputxml, outputxml, false, true);
    } else if (itf == "IDtmParameter" && method == "SetParameters") {
        hr = IDtmParameter_SetParameters(empty, inputxml, &flag, false, false, true);
    } else if (itf == "IDtmDocumentation" && method == "GetDocumentation") {
        hr = IDtmDocumentation_GetDocumentation(outputxml);
    } else if (itf == "IDtmOnlineDiagnosis" && method == "GetDeviceStatus") {
        hr = IDtmOnlineDiagnosis_GetDeviceStatus(outputxml);
    } else if (itf == "IDtmDiagnosis" && method == "Verify") {
        hr = IDtmDiagnosis_Verify(outputxml);
    } else if (itf == "IDtmImportExport" && method == "Export") {
        hr = IDtmImportExport_Export(outputxml);
    } else if (itf == "IDtmImportExport" && method == "Import") {
        hr = IDtmImportExport_Import(inputxml, &flag);
    } else if (itf == "IDtmActiveXInformation" && method == "GetActiveXProgId") {
        hr = IDtmActiveXInformation_GetActiveXProgId(inputxml, outputxml);
    } else if (itf == "IDtmActiveXInformation" && method == "GetActiveXGuid") {
        hr = IDtmActiveXInformation_GetActiveXGuid(inputxml, outputxml);
    } else {
        // An unknown pair is a normal answer of the test: the call returns S_OK, the result stays
        // false and the text explains why. The same text is kept as the last error.
        m_lastError = CString("the interface test knows no ") + itf + "::" + method;
        *outputxml = Bstr(m_lastError);
        return S_OK;
    }
    // Methods that answer only a flag, such as SetParameters and Import, get the text "true" or
    // "false". A method that succeeds without giving a document also ends here and reads "false",
    // because its flag was never set.
    if (SUCCEEDED(hr) && !*outputxml)
        *outputxml = Bstr(flag == VARIANT_TRUE ? CString("true") : CString("false"));
    // A failing method may have written its own text, which is kept. Only an empty output is
    // filled with the last recorded error.
    if (FAILED(hr) && !*outputxml)
        *outputxml = Bstr(m_lastError);
    *result = Vb(SUCCEEDED(hr));
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_CreateDevParam(BSTR, BSTR, DataStorageType, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL,
                                        VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR,
                                        VARIANT_BOOL, BSTR, VARIANT_BOOL* result)
{
    // Creating parameters from outside is not supported. The flag is still cleared, so that a
    // client that looks only at it does not read an undefined value.
    if (result)
        *result = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT DTMBO::IDtmOrvBO_GetLiveBlocks(BSTR, INT blockindex, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = Vb(GetLiveBlocks(blockindex));
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetBlockParam(BSTR, INT cmdindx, BSTR* block, BSTR* param, VARIANT_BOOL* result)
{
    if (!block || !param || !result)
        return E_POINTER;
    // Both strings are allocated even when empty, so the client has to free both. One of the two
    // names is enough for a true result.
    CString b, p;
    GetBlockParam(cmdindx, b, p);
    *block = Bstr(b);
    *param = Bstr(p);
    *result = Vb(!b.IsEmpty() || !p.IsEmpty());
    return S_OK;
}

// ---- parameter values ------------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_getParameterDescription(BSTR, BSTR paramnm, BSTR* description, BSTR* tokenizedstring,
                                                 BSTR* paramgrp, DeviceParameterDescriptor* dev)
{
    if (!dev)
        return E_POINTER;
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    *dev = p->descriptor();
    Replace(description, p->getdescription());
    auto token = m_tokenStrings.find(p->name().GetString());
    Replace(tokenizedstring, token == m_tokenStrings.end() ? CString() : token->second);
    Replace(paramgrp, p->editgroup());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterValue(BSTR, BSTR paramnm, VARIANT* val)
{
    return ParamVariant(paramnm, val, &DevParam::variantvalue);
}

// Only a null done pointer or an unknown name is a call failure. A locked parameter or a value
// that does not convert is answered with S_OK, done false and the reason in errmsg, so clients
// have to look at done and not just at the result code.
HRESULT DTMBO::IDtmOrvBO_setParameterValue(BSTR, BSTR paramnm, VARIANT val, BSTR* errmsg, VARIANT_BOOL* done)
{
    if (!done)
        return E_POINTER;
    *done = VARIANT_FALSE;
    DevParam* p = Param(paramnm);
    if (!p) {
        Replace(errmsg, m_lastError);
        return FDT_E_UNKNOWNPARAMETER;
    }
    CComVariant converted;
    CString why;
    // The lock is tested first, and for a locked parameter no conversion is tried. The reason text
    // is then still empty, which is why the locked case supplies its own.
    if (p->isreadonly() || !p->ConvertValue(val, converted, &why)) {
        Replace(errmsg, p->isreadonly() ? CString("the parameter is locked") : why);
        return S_OK;
    }
    // The comparison has to come before the assignment, which overwrites the old value. Writing 5
    // over 5 stores it again but neither marks the parameter modified nor notifies anyone. For a
    // real change the mark is set before the notification, so a listener already finds the new
    // state.
    const bool differs = !SameValue(p->variantvalue(), converted);
    p->variantvalue(converted);
    if (differs) {
        p->setmodified(true);
        NotifyParamChanged(p);
    }
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterAsString(BSTR, BSTR paramnm, BSTR* paramval)
{
    return ParamValueText(paramnm, paramval, &DevParam::variantvalue);
}

// Only turns the text into a value and then goes through setParameterValue, so the lock, the
// conversion and the change notice apply to text input as well. A text that cannot be parsed gives
// S_OK with a false result and the reason, like a refused value.
HRESULT DTMBO::IDtmOrvBO_setParameterAsString(BSTR ocxid, BSTR paramnm, BSTR paramvalue, BSTR* errmsg,
                                              VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DevParam* p = Param(paramnm);
    if (!p) {
        Replace(errmsg, m_lastError);
        return FDT_E_UNKNOWNPARAMETER;
    }
    CComVariant value;
    CString why;
    if (!p->ParseValue(Text(paramvalue).GetString(), value, &why)) {
        Replace(errmsg, why);
        return S_OK;
    }
    return IDtmOrvBO_setParameterValue(ocxid, paramnm, value, errmsg, result);
}

HRESULT DTMBO::IDtmOrvBO_isActualParameterValue(BSTR, BSTR paramnm, VARIANT_BOOL* val)
{
    return ParamFlag(paramnm, val, &DevParam::hasvalue);
}

// The actual value is the same one that getParameterValue reads, so both names of the call give
// the same answer. The string form below is passed on in the same way.
HRESULT DTMBO::IDtmOrvBO_getActualParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val)
{
    return IDtmOrvBO_getParameterValue(ocxid, paramnm, val);
}

HRESULT DTMBO::IDtmOrvBO_getActualParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval)
{
    return IDtmOrvBO_getParameterAsString(ocxid, paramnm, paramval);
}

HRESULT DTMBO::IDtmOrvBO_isDeviceParameterValue(BSTR, BSTR paramnm, VARIANT_BOOL* val)
{
    return ParamFlag(paramnm, val, &DevParam::hasdevicevalue);
}

HRESULT DTMBO::IDtmOrvBO_getDeviceParameterValue(BSTR, BSTR paramnm, VARIANT* val)
{
    return ParamVariant(paramnm, val, &DevParam::devicevalue);
}

HRESULT DTMBO::IDtmOrvBO_getDeviceParameterAsString(BSTR, BSTR paramnm, BSTR* paramval)
{
    return ParamValueText(paramnm, paramval, &DevParam::devicevalue);
}

HRESULT DTMBO::IDtmOrvBO_isStorageParameterValue(BSTR, BSTR paramnm, VARIANT_BOOL* val)
{
    return ParamFlag(paramnm, val, &DevParam::hasstoragevalue);
}

HRESULT DTMBO::IDtmOrvBO_getStorageParameterValue(BSTR, BSTR paramnm, VARIANT* val)
{
    return ParamVariant(paramnm, val, &DevParam::storagevalue);
}

HRESULT DTMBO::IDtmOrvBO_getStorageParameterAsString(BSTR, BSTR paramnm, BSTR* paramval)
{
    return ParamValueText(paramnm, paramval, &DevParam::storagevalue);
}

HRESULT DTMBO::IDtmOrvBO_getDefaultParameterValue(BSTR, BSTR paramnm, VARIANT* val)
{
    return ParamVariant(paramnm, val, &DevParam::defaultvalue);
}

HRESULT DTMBO::IDtmOrvBO_getDefaultParameterAsString(BSTR, BSTR paramnm, BSTR* paramval)
{
    return ParamValueText(paramnm, paramval, &DevParam::defaultvalue);
}

HRESULT DTMBO::IDtmOrvBO_GetParameterLabel(BSTR, BSTR paramnm, BSTR* label)
{
    return ParamText(paramnm, label, &DevParam::label);
}

HRESULT DTMBO::IDtmOrvBO_GetParameterUnit(BSTR, BSTR paramnm, BSTR* unitparamnm)
{
    return ParamText(paramnm, unitparamnm, &DevParam::GetUnitStr);
}

HRESULT DTMBO::IDtmOrvBO_GetParameterMaxLength(BSTR, BSTR paramnm, LONG* length)
{
    // A declared maximum above zero wins, else the size of the parameter is the limit: with a
    // maximum of 0 and a size of 4 the answer is 4.
    return ParamAnswer(paramnm, length, [](DevParam& p) { return p.maxlength() > 0 ? p.maxlength() : p.size(); });
}

HRESULT DTMBO::IDtmOrvBO_GetParameterEnumQualifiers(BSTR, BSTR paramnm, BSTR* qualifiers)
{
    // The texts of the parameter's codes as a coded list "code~text~...": its enumeration, else
    // the token string a presentation object gave it, else the module's string of its
    // tokenize id.
    return ParamText(paramnm, qualifiers, [this](DevParam& p) {
        CString list;
        // Every enumeration with the parameter's id adds its items, since the loop does not stop
        // at the first match.
        if (description() && !p.enumid().IsEmpty())
            for (const DevEnumeration& e : description()->enumerations)
                if (e.id == p.enumid())
                    for (const DevEnumeration::Item& item : e.items) {
                        // Code and text are each followed by "~", the last text too: code 0 "Off"
                        // and code 1 "On" become "0~Off~1~On~". The codes are written as unsigned
                        // numbers.
                        CString entry;
                        entry.Format("%u~%s~", static_cast<unsigned>(item.value), item.text.GetString());
                        list += entry;
                    }
        // Each fallback looks at whether the list is still empty, not at whether a source exists.
        // An enumeration without items therefore falls through to the token string, and an empty
        // token string to the module's resource.
        if (list.IsEmpty())
            if (auto token = m_tokenStrings.find(p.name().GetString()); token != m_tokenStrings.end())
                list = token->second;
        if (list.IsEmpty() && p.tokenizeid() > 0)
            if (ResourceManager* resources = GetResourceManager())
                resources->LoadString(p.tokenizeid(), list);
        return list;
    });
}

HRESULT DTMBO::IDtmOrvBO_GetActualParameterLength(BSTR, BSTR paramnm, LONG* length)
{
    // Text is measured by its converted characters and a value that can be read as bytes by their
    // number. Anything else, such as a plain number, answers the parameter's declared size. The
    // text case comes first so that a string is not counted as raw bytes.
    return ParamAnswer(paramnm, length, [](DevParam& p) {
        const VARIANT& v = p.variantvalue();
        std::string bytes;
        if (v.vt == VT_BSTR)
            return static_cast<LONG>(CString(v.bstrVal).GetLength());
        if (BytesFromVariant(v, bytes))
            return static_cast<LONG>(bytes.size());
        return static_cast<LONG>(p.size());
    });
}

HRESULT DTMBO::IDtmOrvBO_SetActualParameterLength(BSTR, BSTR, LONG) { return E_NOTIMPL; }

HRESULT DTMBO::IDtmOrvBO_SetParamReplyLength(BSTR, BSTR paramnm, LONG length)
{
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    if (!p->readcommand())
        return Refuse(FDT_E_VALUEREFUSED, "the parameter has no read command");
    // The length is set on the read command, not on the parameter, so it holds for any other
    // parameter that is read with the same command.
    p->readcommand()->setreplylength(length);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_LoadDefaultFromFile(BSTR, BSTR defaultFile, VARIANT_BOOL relativPath)
{
    return LoadDefaultFile(Text(defaultFile), relativPath == VARIANT_TRUE) ? S_OK : FDT_E_PRODUCTFILE;
}

// ---- flags and states ----------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_SetCommunicationSetUploadDone(BSTR, VARIANT_BOOL done)
{
    // Only VARIANT_TRUE, which is -1, counts as set. A client that passes 1 for true clears the
    // flag; the other flag setters of this interface compare in the same way.
    SetCommunicationSetUploadDone(done == VARIANT_TRUE);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetCommunicationSetUploadDone(BSTR, VARIANT_BOOL* done)
{
    return Answer(done, Vb(m_commSetUploadDone));
}

HRESULT DTMBO::IDtmOrvBO_SetInitialUploadAllDone(BSTR, VARIANT_BOOL done)
{
    m_initialUploadAllDone = done == VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetInitialUploadAllDone(BSTR, VARIANT_BOOL* done)
{
    return Answer(done, Vb(m_initialUploadAllDone));
}

HRESULT DTMBO::IDtmOrvBO_SetReconnectFlag(BSTR, VARIANT_BOOL flag)
{
    m_reconnect = flag == VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetReconnectFlag(BSTR, VARIANT_BOOL* flag)
{
    return Answer(flag, Vb(m_reconnect));
}

HRESULT DTMBO::IDtmOrvBO_SetNextDeviceFlag(BSTR, VARIANT_BOOL nextDevice)
{
    // Kept as a numeric setting and not as a member like the neighbouring flags. It is written as
    // 1 or 0, and the getter takes any other number than 0 as set.
    SetSetting("NextDevice", nextDevice == VARIANT_TRUE ? 1 : 0);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetNextDeviceFlag(BSTR, VARIANT_BOOL* nextDevice)
{
    return Answer(nextDevice, Vb(GetSetting("NextDevice") != 0));
}

HRESULT DTMBO::IDtmOrvBO_GetWriteFileTime(BSTR, FILETIME* time)
{
    return Answer(time, m_writeFileTime);
}

HRESULT DTMBO::IDtmOrvBO_SetFilePathName(BSTR name)
{
    m_filePathName = Text(name);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_SetInstDataState(BSTR, INT state)
{
    m_instDataState = state;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetInstDataState(BSTR, INT* state)
{
    return Answer(state, m_instDataState);
}

HRESULT DTMBO::IDtmOrvBO_SetDataSourceState(BSTR, INT state)
{
    m_dataSourceState = state;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetDataSourceState(BSTR, INT* state)
{
    return Answer(state, m_dataSourceState);
}

HRESULT DTMBO::IDtmOrvBO_GetUpDownloadState(BSTR, INT* state)
{
    return Answer(state, m_upDownloadState);
}

// The presentation objects keep their own trend pictures.
HRESULT DTMBO::IDtmOrvBO_SetTrendView(BSTR, INT, wireHBITMAP) { return E_NOTIMPL; }
HRESULT DTMBO::IDtmOrvBO_GetTrendView(BSTR, INT, wireHBITMAP* hBitmap)
{
    if (hBitmap)
        *hBitmap = nullptr;
    return E_NOTIMPL;
}

HRESULT DTMBO::IDtmOrvBO_SetAddRemoveStep(BSTR, INT step)
{
    // Steps 0 to 3 are accepted. Anything else, such as -1 or 4, is refused and leaves the stored
    // step unchanged.
    if (step < 0 || step > 3)
        return E_INVALIDARG;
    SetSetting("AddRemoveStep", step);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetAddRemoveStep(BSTR, INT* step)
{
    return Answer(step, static_cast<INT>(GetSetting("AddRemoveStep")));
}

HRESULT DTMBO::IDtmOrvBO_SetProgressEventEnable(BSTR, VARIANT_BOOL isEnable)
{
    m_progressEvents = isEnable == VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetProgressEventEnable(BSTR, VARIANT_BOOL* isEnable)
{
    return Answer(isEnable, Vb(m_progressEvents));
}

HRESULT DTMBO::IDtmOrvBO_SetConfirmationUpdate(BSTR, VARIANT_BOOL update)
{
    m_confirmationUpdate = update == VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetConfirmationUpdate(BSTR, VARIANT_BOOL* update)
{
    return Answer(update, Vb(m_confirmationUpdate));
}

HRESULT DTMBO::IDtmOrvBO_getParamList(BSTR, VARIANT_BOOL* done)
{
    if (done)
        *done = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT DTMBO::IDtmOrvBO_notifyParamChange(VARIANT_BOOL* done)
{
    if (done)
        *done = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT DTMBO::IDtmOrvBO_VerifyParameters(BSTR, BSTR* errmsg, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Every parameter that has a value is converted again into a scratch variable, so the check
    // changes nothing. It does not stop at the first fault but collects one line per parameter,
    // "name: reason", and the result is true only when no line was added. Parameters without a
    // value are skipped and do not count as faults.
    CString faults;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        CComVariant out;
        CString why;
        if (p->hasvalue() && !p->ConvertValue(p->variantvalue(), out, &why))
            faults += p->name() + ": " + why + "\n";
    }
    Replace(errmsg, faults);
    *result = Vb(faults.IsEmpty());
    return S_OK;
}

// ---- the parameter list ----------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_GetNParameters(BSTR, SHORT* nparam)
{
    // The answer is a SHORT, so the count is capped at its largest value. Without the cap, 40000
    // parameters would arrive as -25536.
    return Answer(nparam, static_cast<SHORT>(std::min(GetParameterCount(), 32767)));
}

HRESULT DTMBO::IDtmOrvBO_GetParameterName(BSTR, SHORT nparam, BSTR* paramnm)
{
    if (!paramnm)
        return E_POINTER;
    *paramnm = nullptr;
    // The index counts from 0 in the model's order, the same order in which the loops of this
    // interface walk the parameters. An index without a parameter is refused, with the name
    // already set to null.
    DevParam* p = GetParameterAt(nparam);
    if (!p)
        return E_INVALIDARG;
    *paramnm = Bstr(p->name());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetParameterNames(BSTR, BSTR searchbstr, SAFEARRAY** paramlist, VARIANT_BOOL* result)
{
    if (!paramlist || !result)
        return E_POINTER;
    // The search is a substring match that ignores case: "flow" finds both "FLOW_UNIT" and
    // "MassFlow". An empty search matches every name. The comparison uses lowered copies, so the
    // names returned keep their spelling.
    CString search = Text(searchbstr);
    search.MakeLower();
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        CString name = GetParameterAt(i)->name();
        CString lower = name;
        lower.MakeLower();
        if (search.IsEmpty() || lower.Find(search) >= 0)
            names.push_back(name);
    }
    // The client's array is replaced even when nothing matched; it then holds no elements and the
    // result is false.
    PutNames(paramlist, names);
    *result = Vb(!names.empty());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_setParameterModified(BSTR, BSTR paramnm, VARIANT_BOOL ismodified, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Unlike the value calls, an unknown name is answered with S_OK here, and only the result flag
    // tells that nothing was set. The getter and the token and internal calls below follow the
    // same pattern.
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    if (p)
        p->setmodified(ismodified == VARIANT_TRUE);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterModified(BSTR, BSTR paramnm, VARIANT_BOOL* ismodified, VARIANT_BOOL* result)
{
    if (!ismodified || !result)
        return E_POINTER;
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    *ismodified = Vb(p && p->ismodified());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_setParameterTokenString(BSTR, BSTR paramnm, BSTR tokenstr, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The string is stored under the name the parameter itself gives, not under the client's text.
    // All readers of m_tokenStrings look up by that same name, so a change of the key here must be
    // made in each of them.
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    if (p)
        m_tokenStrings[p->name().GetString()] = Text(tokenstr);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterTokenString(BSTR, BSTR paramnm, BSTR* tokenstr, VARIANT_BOOL* result)
{
    if (!tokenstr || !result)
        return E_POINTER;
    *tokenstr = nullptr;
    DevParam* p = Param(paramnm);
    // The result is false both for an unknown parameter and for a known one that was never given a
    // token string. In either case the client gets an allocated empty string to free, not null.
    auto it = p ? m_tokenStrings.find(p->name().GetString()) : m_tokenStrings.end();
    *result = Vb(it != m_tokenStrings.end());
    *tokenstr = Bstr(it != m_tokenStrings.end() ? it->second : CString());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_setParameterInternal(BSTR, BSTR paramnm, VARIANT_BOOL isInternal, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    if (p)
        m_internal[p->name().GetString()] = isInternal == VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterInternal(BSTR, BSTR paramnm, VARIANT_BOOL* isInternal, VARIANT_BOOL* result)
{
    if (!isInternal || !result)
        return E_POINTER;
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    // A parameter without an entry counts as not internal. Here the result flag tells only whether
    // the parameter exists, so a known one that was never marked gives result true and internal
    // false.
    auto it = p ? m_internal.find(p->name().GetString()) : m_internal.end();
    *isInternal = Vb(it != m_internal.end() && it->second);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_setParameterDownloadBehavior(BSTR, BSTR paramnm, SHORT behavior, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    // The value comes from the client as a plain number, so it is checked before the cast makes an
    // enumeration value of it. The name is tested earlier, so an unknown parameter is reported
    // even when the behaviour is wrong as well.
    if (!KnownDownload(behavior))
        return E_INVALIDARG;
    p->setdownloadbehaviour(static_cast<DownloadBehaviour>(behavior));
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParameterDownloadBehavior(BSTR, BSTR paramnm, SHORT* behavior, VARIANT_BOOL* result)
{
    if (!behavior || !result)
        return E_POINTER;
    DevParam* p = Param(paramnm);
    *result = Vb(p != nullptr);
    // For an unknown name the behaviour output is left as the client passed it, so it may be read
    // only when the result is true.
    if (p)
        *behavior = static_cast<SHORT>(p->downloadbehaviour());
    return p ? S_OK : FDT_E_UNKNOWNPARAMETER;
}

// ---- device exchanges --------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_UploadParameterListStart(BSTR, SAFEARRAY** paramlist, VARIANT_BOOL* result)
{
    if (!paramlist || !result)
        return E_POINTER;
    // The names are copied out before the exchange starts and the client's array is only read,
    // never replaced. An array that does not hold strings leads to an upload with an empty list.
    return UploadNames(NamesOf(*paramlist), result);
}

HRESULT DTMBO::IDtmOrvBO_UploadParameterAllStart(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    return UploadNames(AllUploadNames(), result);
}

HRESULT DTMBO::IDtmOrvBO_UploadParameterGroupStart(BSTR, SHORT cmdgroup, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        const DevParam* p = GetParameterAt(i);
        // A parameter needs a read command, that command must belong to the group, and its
        // behaviour must be uploadEveryTime. Parameters set to noupload or nouploadcmd are
        // therefore left out of a group upload, though naming them in a list upload passes them
        // on.
        if (p->readcommand() && p->readcommand()->info().cmdgroup == cmdgroup && p->uploadbehaviour() == uploadEveryTime)
            names.push_back(p->name());
    }
    return UploadNames(names, result);
}

HRESULT DTMBO::IDtmOrvBO_DownloadParameterListStart(BSTR, SAFEARRAY** paramlist, VARIANT_BOOL onlymodified,
                                                    VARIANT_BOOL, VARIANT_BOOL* result)
{
    if (!paramlist || !result)
        return E_POINTER;
    return DownloadNames(NamesOf(*paramlist), onlymodified == VARIANT_TRUE, result);
}

HRESULT DTMBO::IDtmOrvBO_DownloadParameterAllStart(BSTR, VARIANT_BOOL onlymodified, VARIANT_BOOL, VARIANT_BOOL,
                                                   VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Every parameter is named, with or without a write command. What is really sent is decided in
    // DownloadNames, which also gets the choice of modified parameters only.
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i)
        names.push_back(GetParameterAt(i)->name());
    return DownloadNames(names, onlymodified == VARIANT_TRUE, result);
}

HRESULT DTMBO::IDtmOrvBO_DownloadParameterGroupStart(BSTR, SHORT cmdgrp, VARIANT_BOOL onlymodified, VARIANT_BOOL,
                                                     VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        const DevParam* p = GetParameterAt(i);
        // Only the write command's group decides here. The download behaviour is not looked at, in
        // contrast to the group upload, which filters by the upload behaviour itself.
        if (p->writecommand() && p->writecommand()->info().cmdgroup == cmdgrp)
            names.push_back(p->name());
    }
    return DownloadNames(names, onlymodified == VARIANT_TRUE, result);
}

HRESULT DTMBO::IDtmOrvBO_POTimedUpload(BSTR ocxid, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    AttachedPO* po = FindPO(ocxid);
    if (!po) {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    // The list is copied because the upload can lead to calls back into this object, and one of
    // those may clear the cyclic list or detach the entry while the names are still in use.
    const std::vector<CString> names = po->cyclic;
    return UploadNames(names, result);
}

HRESULT DTMBO::IDtmOrvBO_POCancelIO(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = Vb(Comm().Cancel());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_RegisterCyclicParameter(BSTR ocxid, SAFEARRAY** paramnames, LONG cycle)
{
    if (!paramnames)
        return E_POINTER;
    AttachedPO* po = FindPO(ocxid);
    if (!po)
        return Refuse(E_INVALIDARG, "the presentation object is not attached");
    // The names are added to those registered before. A name the model does not know is skipped
    // without an error, and one that is already in the list is not added again.
    for (const CString& n : NamesOf(*paramnames))
        if (GetParameter(n.GetString()) &&
            std::find(po->cyclic.begin(), po->cyclic.end(), n) == po->cyclic.end())
            po->cyclic.push_back(n);
    // There is one cycle per presentation object, not one per name. Registering A with 1000 and
    // then B with 500 leaves both at 500.
    po->cycle = cycle;
    StartCyclicTimer();
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_UnregisterCyclicParameter(BSTR ocxid)
{
    // The whole list goes at once; single names cannot be taken out. The cycle stays stored, but
    // the next registration overwrites it.
    if (AttachedPO* po = FindPO(ocxid))
        po->cyclic.clear();
    StartCyclicTimer();
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_PauseMeasurement(BSTR ocxid, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Only the flag changes, while the names and the cycle stay registered, so ResumeMeasurement
    // continues without a new registration. The result is false when the object is not attached.
    AttachedPO* po = FindPO(ocxid);
    if (po)
        po->paused = true;
    *result = Vb(po != nullptr);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_ResumeMeasurement(BSTR ocxid, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    AttachedPO* po = FindPO(ocxid);
    if (po)
        po->paused = false;
    *result = Vb(po != nullptr);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetCommunicationStatus(BSTR, BSTR* errmsg, LONG* retval)
{
    if (!errmsg || !retval)
        return E_POINTER;
    *retval = GetCommunicationStatus();
    *errmsg = Bstr(m_doc.GetCommErrorMessage());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_DTMSettingChanged(BSTR ocxid, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = Vb(OnDTMBODTMSettingChanged());
    // The sender is left out because it made the change itself. The others get the sender's id,
    // and the temporary smart pointer keeps each receiver alive until its call returns.
    const CString from = Text(ocxid);
    for (AttachedPO& po : m_pos)
        if (po.ocxId != from && po.callback)
            CComPtr<IDtmOrvPO>(po.callback)->OnDTMSettingChanged(ocxid);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_SetNewRequestBlockSize(BSTR, SHORT size)
{
    return SetRequestBlockSize(size) ? S_OK : E_INVALIDARG;
}

// ---- audit trail and trace -------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_AuditTrailStartTransaction(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Transactions are counted, not named, so they may be nested: two starts need two ends.
    ++m_auditTransactions;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_AuditTrailEndTransaction(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = Vb(m_auditTransactions > 0);
    // The counter never drops below zero here. An end without a start gives a false result and
    // does not upset the next pair.
    if (m_auditTransactions > 0)
        --m_auditTransactions;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_AuditTrailEnabled(BSTR, VARIANT_BOOL* result)
{
    // The read attribute is not among these kinds because it only qualifies them. If it is the
    // only one set, the audit trail counts as disabled.
    const LONG kinds = auditProcessVariable | auditDeviceStatus | auditDeviceParameter | auditFunctionEvent;
    return Answer(result, Vb((GetSetting("AuditTrailAttributes") & kinds) != 0));
}

bool DTMBO::AuditEvent(LONG kind, const CString& fields)
{
    const LONG attributes = GetSetting("AuditTrailAttributes");
    const bool readKind = kind == auditProcessVariable || kind == auditDeviceStatus;
    // The kind's own bit must be set, and process values and device status, which come from
    // reading the device, need the read bit as well. With auditDeviceStatus set but auditRead
    // clear, a status event is dropped and false is returned.
    if (!(attributes & kind) || (readKind && !(attributes & auditRead)))
        return false;
    const CString text = CTime::GetCurrentTime().Format("%Y-%m-%d %H:%M:%S") + "~" + fields;
    m_auditTrail.push_back(text);
    // The oldest entry goes as soon as the limit is passed, so the list never keeps more than
    // kAuditKept messages.
    if (m_auditTrail.size() > kAuditKept)
        m_auditTrail.pop_front();
    // A view may register or go while it is told: the registered ones are taken first.
    std::vector<CComPtr<IDtmOrvPO>> views;
    // A view needs both a callback and a registered id. The smart pointers in the copied list hold
    // a reference, so a view that detaches during the round is still valid when its turn comes.
    for (AttachedPO& po : m_pos)
        if (po.callback &&
            std::find(m_auditRegistered.begin(), m_auditRegistered.end(), po.ocxId) != m_auditRegistered.end())
            views.emplace_back(po.callback);
    CComBSTR b(text.GetString());
    for (const CComPtr<IDtmOrvPO>& view : views)
        view->OnReceiveMessage(b);
    return true;
}

void DTMBO::AuditCommitted(DevParam* p, bool written)
{
    // An audit-trail parameter is recorded for reads and writes alike. Another parameter counts
    // only when it is a trend value that was read; writing such a value leaves the kind at 0 and
    // nothing is recorded. A parameter that is both is treated as an audit-trail parameter.
    LONG kind = 0;
    if (p->isaudittrail())
        kind = auditDeviceParameter;
    else if (!written && p->istrend())
        kind = auditProcessVariable;
    const LONG attributes = GetSetting("AuditTrailAttributes");
    // The read bit has to be tested here as well, because AuditEvent asks for it only for process
    // values and device status and would let the read of a device parameter pass. The early return
    // also saves building the texts for an event that nobody wants.
    if (!kind || !(attributes & kind) || (!written && !(attributes & auditRead)))
        return;
    CString label = p->label();
    if (label.IsEmpty())
        label = p->name();
    CString value = p->FormatValue(p->variantvalue());
    const CString unit = p->GetUnitStr();
    if (!unit.IsEmpty())
        value += " " + unit;
    // The fields are the message's own: a "~" inside a text would start another column.
    for (CString* text : {&label, &value})
        text->Replace("~", "-");
    // The order of the fields is fixed: name, label, access, value with unit. A written 3.5 with
    // the unit "m" gives "LEVEL~Level~Write~3.5 m", and AuditEvent puts the time in front.
    AuditEvent(kind, p->name() + "~" + label + "~" + (written ? "Write" : "Read") + "~" + value);
}

HRESULT DTMBO::IDtmOrvBO_AuditTrailFunctionEvent(BSTR, BSTR msg)
{
    // The text carries the description and, after a tab, the access ("<wizard>\tStart").
    return AuditEvent(auditFunctionEvent, "Function Event~" + Text(msg)) ? S_OK : S_FALSE;
}

HRESULT DTMBO::IDtmOrvBO_AuditTrailDeviceStatusEvent(BSTR, StatusFlag flg, SHORT nr, BSTR msg, BSTR descr)
{
    // The columns match those of AuditCommitted, with the message and its description in place of
    // name and label. The access is always "Read", and the value column holds the flag's text with
    // the number in brackets.
    CString fields;
    fields.Format("%s~%s~Read~%s (%d)", Text(msg).GetString(), Text(descr).GetString(),
                  bo::StatusFlagText(static_cast<int>(flg)), static_cast<int>(nr));
    return AuditEvent(auditDeviceStatus, fields) ? S_OK : S_FALSE;
}

HRESULT DTMBO::IDtmOrvBO_GetAuditTrailAttributes(BSTR, LONG* attribute)
{
    return Answer(attribute, GetSetting("AuditTrailAttributes"));
}

HRESULT DTMBO::IDtmOrvBO_SetAuditTrailAttributes(BSTR, LONG attribute)
{
    // The mask is read from the setting again at each event, so a change takes effect with the
    // next one.
    SetSetting("AuditTrailAttributes", attribute);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_SetAuditTrailCurrentFocus(BSTR ocxid, VARIANT_BOOL current)
{
    // An object may give up the focus only while it still holds it. If B takes the focus before A
    // reports its loss, A's late call finds B's id and leaves it alone.
    if (current == VARIANT_TRUE)
        m_auditFocus = Text(ocxid);
    else if (m_auditFocus == Text(ocxid))
        m_auditFocus.Empty();
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_RegisterCallbackFunctions(BSTR ocxid, SHORT type)
{
    const CString id = Text(ocxid);
    // Adding an id twice would serve no purpose: the views to tell are found by walking the
    // attached objects, and the removal on close takes out every equal id. The list is therefore
    // kept free of duplicates.
    const auto add = [&id](std::vector<CString>& list) {
        if (std::find(list.begin(), list.end(), id) == list.end())
            list.push_back(id);
    };
    switch (type) {
    case kAuditOpen:
        add(m_auditRegistered);
        return S_OK;
    case kAuditClose:
        // A close without an id ends the audit registration of all views; one with an id ends only
        // its own.
        if (id.IsEmpty())
            m_auditRegistered.clear();
        else
            m_auditRegistered.erase(std::remove(m_auditRegistered.begin(), m_auditRegistered.end(), id),
                                    m_auditRegistered.end());
        return S_OK;
    case kLogOpen:
    case kLogMask:
        // A change of the log mask keeps the registration; without an id the log view closes.
        if (type == kLogMask && id.IsEmpty()) {
            m_logRegistered.clear();
            return S_OK;
        }
        // A mask change from a view that was not registered yet registers it too, since both kinds
        // share this path.
        add(m_logRegistered);
        // The categories the view shows are those stored now.
        ReadStoredLogMask(m_logMask);
        // The trace is attached at the first log registration and not again. Closing the log views
        // does not detach it; IsTracing then answers false because no view is registered.
        if (!m_traceAttached) {
            Comm().SetTrace(this);
            m_traceAttached = true;
        }
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT DTMBO::IDtmOrvBO_TraceMessage(BSTR, BYTE mask, BSTR msg)
{
    // One common bit is enough: a message with mask 6 passes when m_logMask is 4. As the mask is a
    // byte, categories above the lowest eight bits cannot be reached through this call. S_FALSE
    // tells the client that the message was filtered out.
    if (!(static_cast<LONG>(mask) & m_logMask))
        return S_FALSE;
    Trace(mask, Text(msg));
    return S_OK;
}

// Asks for a registered view in addition to the category, which Trace itself does not. A message
// given to Trace while no view is open is therefore still kept in m_trace.
bool DTMBO::IsTracing(DWORD category) const
{
    return (static_cast<DWORD>(m_logMask) & category) != 0 && !m_logRegistered.empty();
}

void DTMBO::Trace(DWORD category, const CString& text)
{
    if (!(static_cast<DWORD>(m_logMask) & category))
        return;
    // The message is stored before any view is told, and the oldest one goes once more than
    // kTraceKept are held.
    m_trace.push_back(text);
    if (m_trace.size() > kTraceKept)
        m_trace.pop_front();
    // A view may register or go while it is told: the registered ones are taken first.
    std::vector<CComPtr<IDtmOrvPO>> views;
    for (AttachedPO& po : m_pos)
        if (po.callback &&
            std::find(m_logRegistered.begin(), m_logRegistered.end(), po.ocxId) != m_logRegistered.end())
            views.emplace_back(po.callback);
    CComBSTR b(text.GetString());
    for (const CComPtr<IDtmOrvPO>& view : views)
        view->OnReceiveMessage(b);
}

// ---- data-set lock ------------------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_LockDataSet(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_container) {
        // Without a frame the instance is its only user.
        m_locked = true;
        // The lock is granted at once, so a failure left from an earlier attempt is cleared and
        // the objects get the same notice that a frame's answer would bring them.
        m_lockFailed = false;
        *result = VARIANT_TRUE;
        ForEachPO([](IDtmOrvPO* po) { po->OnLockDataSet(VARIANT_TRUE); });
        return S_OK;
    }
    // With a frame the result says only what the frame answered to the request. The members that
    // hold the lock state are not touched on this path.
    CComBSTR tag(m_systemTag.GetString());
    return m_container->LockDataSet(tag, result);  // completed by IFdtEvents::OnLockDataSet
}

HRESULT DTMBO::IDtmOrvBO_UnLockDataSet(BSTR, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // The mirror of LockDataSet: without a frame the state changes and the objects are told before
    // the call returns, while with one the request is only passed on and m_locked is not changed
    // here.
    if (!m_container) {
        m_locked = false;
        *result = VARIANT_TRUE;
        ForEachPO([](IDtmOrvPO* po) { po->OnUnlockDataSet(VARIANT_TRUE); });
        return S_OK;
    }
    CComBSTR tag(m_systemTag.GetString());
    return m_container->UnlockDataSet(tag, result);
}

HRESULT DTMBO::IDtmOrvBO_DataSetAnotherLocked(VARIANT_BOOL* result)
{
    return Answer(result, Vb(m_anotherLocked));
}

HRESULT DTMBO::IDtmOrvBO_DataSetLockFailed(VARIANT_BOOL* result)
{
    return Answer(result, Vb(m_lockFailed));
}

// ---- trend channels -----------------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_GetNTrendParameters(BSTR, LONG* nval)
{
    if (!nval)
        return E_POINTER;
    // The count sets the range of ids for GetTrendParameter, which counts the same parameters in
    // the same order: with a count of 3 the ids are 0, 1 and 2.
    LONG n = 0;
    for (int i = 0, c = GetParameterCount(); i < c; ++i)
        n += GetParameterAt(i)->istrend() ? 1 : 0;
    *nval = n;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetTrendParameter(BSTR, LONG id, VARIANT* minscale, VARIANT* maxscale, BSTR* unit,
                                           BSTR* valname)
{
    if (!valname)
        return E_POINTER;
    *valname = nullptr;
    LONG k = 0;
    for (int i = 0, c = GetParameterCount(); i < c; ++i) {
        DevParam* p = GetParameterAt(i);
        // The id counts trend parameters only. The counter moves on only when istrend is true,
        // because the second test is skipped otherwise. If the second and third parameters are
        // trends, id 0 finds the second and id 1 the third. A negative or too large id never
        // matches and ends in E_INVALIDARG.
        if (!p->istrend() || k++ != id)
            continue;
        // A scale text given for the parameter wins, else the limit from the descriptor is
        // converted to a double. A null output is skipped. The variants must be initialized by the
        // client, since they are cleared before they are written.
        const auto limit = [](const CString& text, const VARIANT& fallback, VARIANT* out) {
            if (!out)
                return;
            VariantClear(out);
            if (!text.IsEmpty()) {
                out->vt = VT_R8;
                out->dblVal = std::atof(text.GetString());
            } else {
                VariantChangeType(out, &fallback, 0, VT_R8);
            }
        };
        // The local copy has to live through both calls below, which take its limits by reference
        // as the fallback.
        const DeviceParameterDescriptor d = p->descriptor();
        limit(p->GetMinVal(), d.lowerLimit, minscale);
        limit(p->GetMaxVal(), d.upperLimit, maxscale);
        Replace(unit, p->GetUnitStr());
        *valname = Bstr(p->name());
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT DTMBO::IDtmOrvBO_SetTrendParameter(BSTR, VARIANT_BOOL trendflag, VARIANT minscale, VARIANT maxscale, BSTR unit,
                                           BSTR param)
{
    return OnDTMBOTrendParameterHandling(trendflag, param, unit, minscale, maxscale) ? S_OK : S_FALSE;
}

HRESULT DTMBO::IDtmOrvBO_GetCyclicParameters(BSTR, SAFEARRAY** paramlist, VARIANT_BOOL diagnosisPar,
                                             VARIANT_BOOL devStatusPar, VARIANT_BOOL processPar, VARIANT_BOOL* result)
{
    if (!paramlist || !result)
        return E_POINTER;
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        const DeviceParameterDescriptor d = p->descriptor();
        // Each of the three groups counts only when the client asks for it, and a parameter that
        // fits several is still listed once. The process group takes in parameters by their
        // meaning or by an update cycle of 1.
        const bool diag = diagnosisPar == VARIANT_TRUE && d.isonlinediagnosisvariable == VARIANT_TRUE;
        const bool status = devStatusPar == VARIANT_TRUE && p->parammeaning() == paramDevStatus;
        const bool process =
            processPar == VARIANT_TRUE && (p->parammeaning() == paramDevProcessVar || d.updatecycle == 1);
        if (diag || status || process)
            names.push_back(p->name());
    }
    PutNames(paramlist, names);
    *result = VARIANT_TRUE;
    return S_OK;
}

// ---- device status ---------------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_GetDeviceStatusLayout(BSTR, VARIANT_BOOL* historical, VARIANT_BOOL* category,
                                               VARIANT_BOOL* description, VARIANT_BOOL* action, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = Vb(OnDTMBOGetDeviceStatusLayout(historical, category, description, action));
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetDeviceStatusEntries(BSTR, LONG* nval, VARIANT_BOOL* result)
{
    if (!nval || !result)
        return E_POINTER;
    // Runs the device status and keeps the entries in m_statusEntries, from which
    // GetDeviceStatusEntry reads by index. A client therefore has to call this first, and a later
    // run replaces the entries behind the indexes it was given. The overall status is not passed
    // on.
    eStatusFlag status = fdtStatusInvalid;
    RunDeviceStatus(status, m_statusEntries);
    *nval = static_cast<LONG>(m_statusEntries.size());
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetDeviceStatusEntry(BSTR, LONG id, INT* number, BSTR* name, severityFlag* current,
                                              severityFlag* historical, BSTR* category, BSTR* description,
                                              BSTR* action, VARIANT_BOOL* result)
{
    if (!number || !name || !current || !historical || !category || !description || !action || !result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    *name = *category = *description = *action = nullptr;
    // Valid ids run from 0 to one below the count: with 3 entries, 2 is the last and 3 is refused.
    // The strings are already null at this point, so the client has nothing to free after a
    // refusal.
    if (id < 0 || id >= static_cast<LONG>(m_statusEntries.size()))
        return E_INVALIDARG;
    auto it = m_statusEntries.begin();
    std::advance(it, id);
    *number = it->number;
    *name = Bstr(it->name);
    *current = static_cast<severityFlag>(it->currentLevel);
    *historical = static_cast<severityFlag>(it->historicalLevel);
    *category = Bstr(it->category);
    *description = Bstr(it->description);
    *action = Bstr(it->action);
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetHelpfile(BSTR, BSTR* helpfile)
{
    if (!helpfile)
        return E_POINTER;
    *helpfile = Bstr(OnDTMBOGetHelpfile());
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetProtocolParamlength(BSTR, protocolParamLength l, LONG* length)
{
    return Answer(length, GetProtocolParamLength(l));
}

HRESULT DTMBO::IDtmOrvBO_GetDataLength(BSTR, DataStorageType dataType, LONG correction, LONG* length)
{
    if (!length)
        return E_POINTER;
    // A type without a positive size counts as 0 before the correction is added. Size 4 with
    // correction -1 gives 3, and no size with correction 2 gives 2.
    const int size = StorageDeviceSize(dataType);
    *length = (size > 0 ? size : 0) + correction;
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_DeviceCommandStart(BSTR, DeviceCommand cmd, BYTE option, FLOAT value, VARIANT_BOOL,
                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!IsOnline())
        return Refuse(FDT_E_NOTCONNECTED, "the device is not connected");
    // The command's outcome is known when SendCommand returns, so the result flag already tells
    // whether it was accepted. The finish notice below is sent only for a success.
    const bool ok = m_doc.SendCommand(cmd, option, value, true);
    *result = Vb(ok);
    if (!ok)
        return S_OK;  // refused: the caller knows, and no end follows
    // The end is told once this call has returned, so that the caller sees its start first.
    if (HWND w = GetMsgWindow()) {
        // The entry is queued before the message is posted because the message carries no data:
        // its handler has to find the command in m_commandsDone.
        m_commandsDone.emplace_back(cmd, ok);
        ::PostMessage(w, kDTMBOMsgExchangeDone, 0, 0);
    } else {
        // Without a window there is nothing to post to, so the objects are told directly and get
        // the end before the client's call has returned.
        ForEachPO([cmd, ok](IDtmOrvPO* po) { po->OnDeviceCommandFinished(cmd, Vb(ok)); });
    }
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getNavigationDocument(BSTR, FDTOperationPhase os, FDTApplicationId appId, BSTR* xmldoc)
{
    if (!xmldoc)
        return E_POINTER;
    *xmldoc = nullptr;
    return NavigationDocument(os, appId, xmldoc);
}

HRESULT DTMBO::IDtmOrvBO_GetUserInformation(BSTR, FDTUserInformation* result)
{
    return Answer(result, m_userInfo);
}

HRESULT DTMBO::IDtmOrvBO_PrivateDialogEnabled(BSTR, VARIANT_BOOL* result)
{
    return Answer(result, Vb(m_privateDialogs));
}

HRESULT DTMBO::IDtmOrvBO_OpenActiveXControlRequest(BSTR, BSTR functioncall, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_container)
        return Refuse(FDT_E_NOFRAME, "the frame gave no container");
    CComBSTR tag(m_systemTag.GetString());
    return m_container->OpenActiveXControlRequest(tag, functioncall, result);
}

HRESULT DTMBO::IDtmOrvBO_CloseActiveXControlRequest(BSTR ocxid, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    AttachedPO* po = FindPO(ocxid);
    if (!po)
        return Refuse(E_INVALIDARG, "the presentation object is not attached");
    if (!m_container)
        return Refuse(FDT_E_NOFRAME, "the frame gave no container");
    // The frame is given the invoke id that was stored at Attach, not the presentation object's
    // own id, which may have been generated here and mean nothing to the frame.
    CComBSTR invoke(po->invokeId.GetString());
    return m_container->CloseActiveXControlRequest(invoke, result);
}

HRESULT DTMBO::IDtmOrvBO_getCompareDTM(BSTR, IUnknown** other)
{
    if (!other)
        return E_POINTER;
    *other = m_compareDtm;
    // The client receives its own reference and has to release it. When no comparison is set, the
    // answer is null with S_FALSE, which still passes a SUCCEEDED test, so the pointer has to be
    // checked.
    if (*other) {
        (*other)->AddRef();
        return S_OK;
    }
    return S_FALSE;
}

// Parameter security attributes are not kept by this framework.
HRESULT DTMBO::IDtmOrvBO_GetParameterSecAttrOPAccess(BSTR, BSTR, FDTUserInformation, VARIANT* val)
{
    if (val)
        VariantInit(val);
    return E_NOTIMPL;
}
HRESULT DTMBO::IDtmOrvBO_SetParameterSecAttrOPAccess(BSTR, BSTR, FDTUserInformation, VARIANT) { return E_NOTIMPL; }
HRESULT DTMBO::IDtmOrvBO_GetParameterSecAttrRWAccess(BSTR, BSTR, FDTUserInformation, VARIANT* val)
{
    if (val)
        VariantInit(val);
    return E_NOTIMPL;
}
HRESULT DTMBO::IDtmOrvBO_SetParameterSecAttrRWAccess(BSTR, BSTR, FDTUserInformation, VARIANT) { return E_NOTIMPL; }

// ---- parameter states ---------------------------------------------------------------------

HRESULT DTMBO::IDtmOrvBO_getParamStatus(BSTR, BSTR paramnm, databaseSource dbsource, BSTR* statusDescr,
                                        paramStatus* status)
{
    if (!statusDescr || !status)
        return E_POINTER;
    *statusDescr = nullptr;
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    *status = dbsource == device ? p->devicestatus() : p->storagestatus();
    *statusDescr = Bstr(ParamStatusName(*status));
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParamAllStatus(BSTR, BSTR paramnm, BSTR* storageStatusDescr, paramStatus* storageStatus,
                                           BSTR* deviceStatusDescr, paramStatus* deviceStatus)
{
    if (!storageStatusDescr || !storageStatus || !deviceStatusDescr || !deviceStatus)
        return E_POINTER;
    *storageStatusDescr = *deviceStatusDescr = nullptr;
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    *storageStatus = p->storagestatus();
    *deviceStatus = p->devicestatus();
    *storageStatusDescr = Bstr(ParamStatusName(*storageStatus));
    *deviceStatusDescr = Bstr(ParamStatusName(*deviceStatus));
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_getParamStatusAndValue(BSTR ocxid, BSTR paramnm, databaseSource dbsource, VARIANT* value,
                                                BSTR* statusDescr, paramStatus* status)
{
    if (!value)
        return E_POINTER;
    // Done before the status call so that the client holds an empty variant, and not random bytes,
    // when that call fails.
    VariantInit(value);
    if (HRESULT hr = IDtmOrvBO_getParamStatus(ocxid, paramnm, dbsource, statusDescr, status); FAILED(hr))
        return hr;
    // This second lookup needs no null test: the status call above has just found a parameter
    // under the same name.
    DevParam* p = GetParameter(Text(paramnm).GetString());
    return VariantCopy(value, dbsource == device ? &p->devicevalue() : &p->variantvalue());
}

HRESULT DTMBO::IDtmOrvBO_getParamAllStatusAndValue(BSTR ocxid, BSTR paramnm, VARIANT* value, BSTR* storageStatusDescr,
                                                   paramStatus* storageStatus, BSTR* deviceStatusDescr,
                                                   paramStatus* deviceStatus)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (HRESULT hr = IDtmOrvBO_getParamAllStatus(ocxid, paramnm, storageStatusDescr, storageStatus, deviceStatusDescr,
                                                 deviceStatus);
        FAILED(hr))
        return hr;
    return VariantCopy(value, &GetParameter(Text(paramnm).GetString())->variantvalue());
}

HRESULT DTMBO::IDtmOrvBO_GetParamInheritState(BSTR, BSTR paramnm, InheritState* inheritState)
{
    return ParamAnswer(paramnm, inheritState, &DevParam::inheritstate);
}

HRESULT DTMBO::IDtmOrvBO_SetParamInheritState(BSTR, BSTR paramnm, InheritState inheritState)
{
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    // The check takes the states as one unbroken range from unlocked to lockedByParent. A new
    // state has to be placed between these two, or the bounds here must change.
    if (inheritState < unlocked || inheritState > lockedByParent)
        return E_INVALIDARG;
    p->setinheritstate(inheritState);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetDownloadBehaviour(BSTR, BSTR paramnm, DownloadBehaviour* dlBehaviour)
{
    return ParamAnswer(paramnm, dlBehaviour, &DevParam::downloadbehaviour);
}

HRESULT DTMBO::IDtmOrvBO_SetDownloadBehaviour(BSTR, BSTR paramnm, DownloadBehaviour dlBehaviour)
{
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    // The enumeration type does not protect this call, since an outside client can pass any number
    // in its place. An unknown value is refused before it reaches the parameter.
    if (!KnownDownload(dlBehaviour))
        return E_INVALIDARG;
    p->setdownloadbehaviour(dlBehaviour);
    return S_OK;
}

HRESULT DTMBO::IDtmOrvBO_GetUploadBehaviour(BSTR, BSTR paramnm, UploadBehaviour* dlBehaviour)
{
    return ParamAnswer(paramnm, dlBehaviour, &DevParam::uploadbehaviour);
}

HRESULT DTMBO::IDtmOrvBO_SetUploadBehaviour(BSTR, BSTR paramnm, UploadBehaviour dlBehaviour)
{
    DevParam* p = Param(paramnm);
    if (!p)
        return FDT_E_UNKNOWNPARAMETER;
    if (!KnownUpload(dlBehaviour))
        return E_INVALIDARG;
    p->setuploadbehaviour(dlBehaviour);
    return S_OK;
}

}  // namespace OrvFDT
