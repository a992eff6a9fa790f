// The presentation object's COM targets (what its shell forwards) and the framework's bodies of
// its hook table.
#include "fdt/fdterrors.h"
#include "framework/bo/dtmbo.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "framework/po/dtmpostatusdlg.h"
#include "framework/po/pagehost.h"
#include "platform/com/combstr.h"
#include "platform/win32/platlog.h"

namespace OrvFDT {

namespace {

// COM allows for callers that pass 1 where VARIANT_TRUE is -1, so the test is against
// VARIANT_FALSE (0): both 1 and -1 come out as true.
bool Yes(VARIANT_BOOL b) { return b != VARIANT_FALSE; }
// The returned object owns its string. Used as an argument it lives until the call returns, which
// suits an input BSTR; a string handed to the caller has to be detached from it first.
CComBSTR Bstr(const CString& s) { return CComBSTR(s.GetString()); }

}  // namespace

// ---- IDtmActiveXControl -----------------------------------------------------------------------

HRESULT DTMPO::IDtmActiveXControl_Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    // Nothing in this object changes before Attach is called, so each earlier error return leaves
    // it in stateCreated and Init can be tried again.
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (m_state != stateCreated)
        return Refuse(result);  // initialised once, and never after the release
    if (!dtm)
        return E_INVALIDARG;
    CComPtr<IDtmOrvBO> bo;
    // The second test covers a call that reports success but delivers no pointer.
    if (FAILED(dtm->QueryInterface(IID_IDtmOrvBO, reinterpret_cast<void**>(&bo))) || !bo)
        return E_NOINTERFACE;
    // The document works on the business object's parameters: only a business object of this
    // framework has them.
    DTMBO* framework = dynamic_cast<DTMBO*>(dtm);
    if (!framework)
        return E_NOINTERFACE;
    // The business object is given this interface to call back on. If the shell has no IUnknown
    // yet, self stays null and Init ends before anything is attached.
    CComPtr<IDtmOrvPO> self;
    if (IUnknown* unk = GetUnknown())
        unk->QueryInterface(IID_IDtmOrvPO, reinterpret_cast<void**>(&self));
    if (!self)
        return E_NOINTERFACE;
    // All outputs start empty because the code after Attach frees or takes them over even when the
    // call failed. If Attach wrote nothing, those steps work on null and do no harm.
    BSTR ocx = nullptr;
    BSTR tag = nullptr;
    BSTR subdevice = nullptr;
    BusCategory bus = bcUnknown;
    IXMLManager* xml = nullptr;
    IUnknown* container = nullptr;
    // The state is still stateCreated here, and Live() refuses only stateReleased. A callback made
    // from inside Attach would therefore be let through while m_bo and m_framework are still null.
    const HRESULT hr = bo->Attach(self, invokeId, &ocx, &tag, &bus, &subdevice, &xml, &container);
    // The three strings are copied into members first and freed afterwards; they belong to this
    // method whether or not Attach succeeded.
    m_ocxId = CString(ocx);
    m_systemTag = CString(tag);
    m_subDevice = CString(subdevice);
    SysFreeString(ocx);
    SysFreeString(tag);
    SysFreeString(subdevice);
    // Attach on the smart pointer takes over the reference that came with the output without
    // adding another, so nothing has to be released by hand.
    m_xmlManager.Attach(xml);
    m_container.Attach(container);
    // A failed attach drops the two references and leaves the state at stateCreated. The identity
    // strings keep what the failed call returned until the next attempt overwrites them.
    if (FAILED(hr)) {
        m_xmlManager.Release();
        m_container.Release();
        return hr;
    }
    // From here on the business object is held. m_framework is a raw pointer into the same object,
    // so it must not be used once m_dtm has been let go.
    m_dtm = dtm;
    m_bo = bo;
    m_framework = framework;
    m_busCategory = bus;
    m_invokeId = CString(invokeId);
    m_functionCall = CString(functionCall);
    // A document need not be connected yet. If there is one, it gets the business object's
    // parameters before InitializeDocument runs, and that runs only when isonline() answers true.
    if (m_doc) {
        m_doc->AttachCmdSet(framework);
        if (isonline())
            m_doc->InitializeDocument();
    }
    m_online = isonline();
    // Set before the hooks below, so that an override which asks IsInitialised() gets true.
    m_state = stateInitialised;
    // This waits until the business object is attached, because before Init languageId() answers
    // with the user's language instead.
    LoadResourceDLLs(languageId(), true);
    OnTrendParameterHandling();
    // Init may come before the window exists. Then nothing is built here, and the tree has to wait
    // for the window.
    if (m_host && m_host->HasWindow())
        OnDTMPOInitialize();
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMPO::IDtmActiveXControl_PrepareTorelease(VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Only a released object is refused. One that was never initialised can be released too, while
    // a second call gets FDT_E_WRONGSTATE.
    if (!Live())
        return Refuse(result);
    Release();
    *result = VARIANT_TRUE;
    return S_OK;
}

// ---- IDtmOrvPO ------------------------------------------------------------------------------------

#define ORV_PO_LIVE()            \
    do {                         \
        if (!Live())             \
            return Refuse();     \
    } while (0)

// This is the pattern of the targets below: refuse after the release, convert the COM types, call
// the virtual hook. A derived class's override is what runs, and S_OK says only that the call was
// delivered, not that the upload succeeded.
HRESULT DTMPO::IDtmOrvPO_OnUploadFinished(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnUploadFinished(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnDownloadFinished(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnDownloadFinished(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_NavigationContext(IDtmOrvPONavigation* navigation)
{
    ORV_PO_LIVE();
    // The smart pointer takes its own reference and drops the previous one; passing null just
    // clears it.
    m_navigation = navigation;
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnRegisteredParametersChanged(LONG cycle)
{
    ORV_PO_LIVE();
    (void)cycle;
    OnDTMPOMeasureData();
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnOnlineStateChanged(VARIANT_BOOL online)
{
    ORV_PO_LIVE();
    OnDTMPOOnlineStateChanged(Yes(online));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnCommandGroupLoaded(SHORT group)
{
    ORV_PO_LIVE();
    OnDTMPOCommandGroupLoaded(group);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnDeviceCommandFinished(DeviceCommand command, VARIANT_BOOL result)
{
    ORV_PO_LIVE();
    OnDeviceCommandFinished(command, Yes(result));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnParamChanged(BSTR name, databaseSource source, VARIANT value, BSTR storageStatusText,
                                        paramStatus storageStatus, BSTR deviceStatusText, paramStatus deviceStatus)
{
    ORV_PO_LIVE();
    // The VARIANT remains the caller's. It goes on by reference and is not cleared here, so a hook
    // that wants to keep the value must copy it.
    OnParamChangedPO(CString(name), source, value, CString(storageStatusText), storageStatus, CString(deviceStatusText),
                     deviceStatus);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnDTMSettingChanged(BSTR ocxid)
{
    ORV_PO_LIVE();
    OnDTMSettingChanged(CString(ocxid));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnReceiveMessage(BSTR message)
{
    ORV_PO_LIVE();
    OnReceiveMessage(CString(message));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_SetAuditTrailCurrentFocus(VARIANT_BOOL current)
{
    ORV_PO_LIVE();
    OnSetAuditTrailCurrentFocus(Yes(current));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnReconnectDone(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnReconnectDone(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnExchangeParamProgress(SHORT percent, VARIANT_BOOL done)
{
    ORV_PO_LIVE();
    OnDTMPOExchangeParamProgress(percent, Yes(done));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnStartPOTimer(SHORT task)
{
    ORV_PO_LIVE();
    OnDTMPOStartTimer(task);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnStopPOTimer(SHORT task)
{
    ORV_PO_LIVE();
    OnDTMPOStopTimer(task);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnLockDataSet(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnLockDataSet(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnUnlockDataSet(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnUnlockDataSet(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnConnectState(LONG state)
{
    ORV_PO_LIVE();
    OnConnectState(state);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnGetOCXId(BSTR* ocxid)
{
    // The output is nulled before the state check, so a refused call never leaves a stray pointer
    // behind. On success the caller owns the string and must free it.
    if (!ocxid)
        return E_POINTER;
    *ocxid = nullptr;
    ORV_PO_LIVE();
    *ocxid = Bstr(m_ocxId).Detach();
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnSetParentOCXId(BSTR ocxid)
{
    ORV_PO_LIVE();
    m_parentOcxId = CString(ocxid);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnUploadStart(VARIANT_BOOL byPresentationObject)
{
    ORV_PO_LIVE();
    OnUploadStart(Yes(byPresentationObject));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnDownloadStart(VARIANT_BOOL byPresentationObject)
{
    ORV_PO_LIVE();
    OnDownloadStart(Yes(byPresentationObject));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnCommunicationSetUploadFinished(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnCommunicationSetUploadFinished(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnAfterConnectUploadStarted(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnAfterConnectUploadStarted(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnAfterConnectUploadFinished(VARIANT_BOOL success)
{
    ORV_PO_LIVE();
    OnAfterConnectUploadFinished(Yes(success));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnCancelIODone(VARIANT_BOOL upload)
{
    ORV_PO_LIVE();
    OnCancelIODone(Yes(upload));
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnInvokeFunction(LONG functionId)
{
    ORV_PO_LIVE();
    OnInvokeFunction(functionId);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnPrepareToReleaseCommunication(VARIANT_BOOL* success)
{
    if (!success)
        return E_POINTER;
    // The macro is not used here because its Refuse() has no result to write; this form also sets
    // the caller's flag to false.
    if (!Live())
        return Refuse(success);
    *success = OnPrepareToReleaseCommunication() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnSubExchangeDone(VARIANT_BOOL upload, VARIANT_BOOL lastRequest, SAFEARRAY** names, SHORT error)
{
    ORV_PO_LIVE();
    std::list<CString> list;
    // A null outer pointer is passed on as a null array. The array is only read here and stays the
    // caller's.
    SafearrayToList(names ? *names : nullptr, list);
    OnSubExchangeDone(Yes(upload), Yes(lastRequest), list, error);
    return S_OK;
}

HRESULT DTMPO::IDtmOrvPO_OnBOUpDownloadRequest(VARIANT_BOOL upload, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // A refusal by state is an error HRESULT, whereas a plain no from the hook comes back as S_OK
    // with a false result. Callers must look at both.
    if (!Live())
        return Refuse(result);
    *result = OnBOUpDownloadRequest(Yes(upload)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

#undef ORV_PO_LIVE

// ---- the framework's hook bodies -------------------------------------------------------------------

void DTMPO::OnDTMPOConstruct() {}

void DTMPO::OnDTMPOInitialize()
{
    // Host() is null after the release as well as before a host exists, so a late call builds
    // nothing.
    if (Host())
        Host()->Build();
}

void DTMPO::OnDTMPOMeasureData()
{
    if (Host())
        Host()->FillShown();
    // The shown page and view may name other parameters now.
    UpdateCyclicRegistration();
}

void DTMPO::OnDTMPOUpdateData()
{
    // Unlike the cyclic read, which fills only what is shown, this fills every page. The hooks for
    // uploads, reconnects and loaded command groups end here.
    if (Host())
        Host()->FillAll();
}

void DTMPO::OnDTMPOOnlineStateChanged(bool online)
{
    m_online = online;
    if (!m_host)
        return;
    // The host learns the new state at once; only the rebuild is put off. Without a window, or
    // with hooks that do not route user messages, Build runs directly inside this call.
    m_host->OnlineChanged(online);
    // The tree is built again for the new state, once the business object's call is over.
    if (m_hooks && m_hooks->RoutesUserMessages() && m_host->HasWindow())
        ::PostMessage(m_host->Window(), kDTMPOMsgUpdateTree, 0, 0);
    else
        m_host->Build();
}

void DTMPO::OnDTMPOCommandGroupLoaded(short) { OnDTMPOUpdateData(); }

void DTMPO::OnDTMPODetachFromBO()
{
    // Without an attached business object, as before Init, there is nothing to undo.
    if (!m_bo)
        return;
    const CComBSTR ocx = Bstr(m_ocxId);
    // The cyclic registration is ended while the id is still attached, then the object detaches.
    // m_registered is left alone; only the record of what the business object was told is cleared.
    m_bo->UnregisterCyclicParameter(ocx);
    m_registeredWithBO.clear();
    m_bo->Detach(ocx, m_runningFunction);
}

void DTMPO::OnDTMPOExchangeParamProgress(short, bool) {}
void DTMPO::OnDTMPOStartTimer(int) {}
void DTMPO::OnDTMPOStopTimer(int) {}

void DTMPO::OnReconnectDone(bool success)
{
    if (success)
        OnDTMPOUpdateData();
}

void DTMPO::OnUploadFinished(bool success)
{
    // After a failed upload the pages keep the values they show.
    if (!success)
        return;
    if (m_host)
        m_host->SetFactorySettingReady(true);
    OnDTMPOUpdateData();
}

void DTMPO::OnDownloadFinished(bool success)
{
    // Only the header is refreshed; a download does not fill the pages again.
    if (success && m_host)
        m_host->RefreshHeader();
}

void DTMPO::OnDeviceCommandFinished(DeviceCommand command, bool success)
{
    // Failure is reported as well as success: the command goes into value and the outcome into
    // result.
    RequestRecord record;
    record.value = static_cast<int>(command);
    record.result = success;
    Request(12, &record);
}

void DTMPO::OnParamChangedPO(CString name, databaseSource source, const VARIANT& value, CString storageStatusText,
                             paramStatus storageStatus, CString deviceStatusText, paramStatus deviceStatus)
{
    // The status page shown hears of it (a page that lists parameters refreshes the row); the
    // framework's other pages fill from the document when they are shown again.
    auto* page = dynamic_cast<DTMPOStatusDlg*>(OnGetCurrentPage());
    // The cast gives null both when no page is shown and when the page is of another kind.
    if (!page)
        return;
    // These strings and the value copy live only until the page's call returns, so the page must
    // copy whatever it keeps.
    CComBSTR wideName(name.GetString());
    CComBSTR storageText(storageStatusText.GetString());
    CComBSTR deviceText(deviceStatusText.GetString());
    CComVariant copy(value);
    page->OnParamChangedPO(wideName, source, copy, storageText, storageStatus, deviceText, deviceStatus);
}

void DTMPO::OnDTMSettingChanged(CString)
{
    // The id is not compared with m_ocxId, so a change this object made itself is treated like any
    // other.
    if (m_host)
        m_host->Update(true);
}

void DTMPO::OnUploadStart(bool) {}
void DTMPO::OnDownloadStart(bool) {}
void DTMPO::OnConnectState(LONG) {}

void DTMPO::OnCommunicationSetUploadFinished(bool success)
{
    if (success)
        OnDTMPOUpdateData();
}

void DTMPO::OnAfterConnectUploadStarted(bool) {}

void DTMPO::OnAfterConnectUploadFinished(bool success)
{
    if (!success)
        return;
    // The document is set up anew first because the pages fill from it; the host's update comes
    // last, after the new values are in.
    if (m_doc)
        m_doc->InitializeDocument();
    if (m_host)
        m_host->SetFactorySettingReady(true);
    OnDTMPOUpdateData();
    if (m_host)
        m_host->Update(true);
}

bool DTMPO::OnPrepareToReleaseCommunication()
{
    // A running wizard (the navigation is locked) keeps the communication.
    return !m_host || m_host->NavigationEnabled();
}

void DTMPO::OnSubExchangeDone(bool, bool, const std::list<CString>&, short) { OnDTMPOUpdateData(); }
void DTMPO::OnCancelIODone(bool) {}

void DTMPO::OnInvokeFunction(LONG functionId)
{
    // The id is stored even without a business object, because OnDTMPODetachFromBO later passes it
    // to Detach.
    m_runningFunction = functionId;
    if (m_bo)
        m_bo->runningFid(Bstr(m_ocxId), functionId);
}

// The direction plays no part: a locked navigation refuses uploads and downloads alike, and
// without a host both are allowed.
bool DTMPO::OnBOUpDownloadRequest(bool) { return !m_host || m_host->NavigationEnabled(); }

void DTMPO::OnTrendParameterHandling() {}

void DTMPO::OnReceiveMessage(CString message)
{
    // Messages that arrive while there is no audit page are dropped, not queued.
    if (!m_host || !m_host->AuditPage())
        return;
    RequestRecord record;
    record.value = 7;
    record.text = message;
    Request(9, &record);
}

void DTMPO::OnSetAuditTrailCurrentFocus(bool current)
{
    if (m_bo)
        m_bo->SetAuditTrailCurrentFocus(Bstr(m_ocxId), current ? VARIANT_TRUE : VARIANT_FALSE);
}

void DTMPO::OnLockDataSet(bool) {}
void DTMPO::OnUnlockDataSet(bool) {}

}  // namespace OrvFDT
