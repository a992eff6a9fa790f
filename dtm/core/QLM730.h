// The DTM business objects QLM730 (HART) and QLM730I (Beamlink2): COM shells over the
// framework's business object. Every method of their interfaces goes to the DTMBO member named
// <Interface>_<Method> (IPersist_ for IPersistStreamInit) and returns its HRESULT; the few
// entry points with logic of their own are SetCommunication, isonline and GetClassID. Both
// classes come from one template over the class's identity.
#pragma once

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "dtm/core/DLLList.h"
#include "dtm/core/QLM730Hooks.h"
#include "dtm/core/QLM730Module.h"
#include "framework/orvfdt.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/atlwin.h"

// The dual FDT interfaces answer IDispatch from the FDT 1.0 library.
template <class I>
using FdtDispatch = IDispatchImpl<I, &::orvplat::UuidOf<I>::value, &LIBID_FDT100, 1, 0>;

// IDtmDiagnosis and IDtmOnlineDiagnosis both have Compare(BSTR*); each reaches its own
// framework member through a layer of its own (one override in the class would serve both).
template <class T>
class OnlineDiagnosisForwarder : public FdtDispatch<IDtmOnlineDiagnosis> {
public:
    // The cast reaches the final class, which inherits both this layer and the framework's
    // business object. T must therefore be the class that is really instantiated, because the cast
    // is not checked at run time.
    STDMETHODIMP Compare(BSTR* result) override { return static_cast<T*>(this)->IDtmOnlineDiagnosis_Compare(result); }
    STDMETHODIMP GetDeviceStatus(BSTR* result) override
    {
        // The returned text belongs to the caller under the COM rules for BSTR results.
        return static_cast<T*>(this)->IDtmOnlineDiagnosis_GetDeviceStatus(result);
    }
};

// Counterpart of OnlineDiagnosisForwarder for the offline interface. Keeping the two Compare
// overrides in separate bases lets each vtable lead to its own framework member, although name and
// signature are identical.
template <class T>
class DiagnosisForwarder : public FdtDispatch<IDtmDiagnosis> {
public:
    STDMETHODIMP Verify(BSTR* result) override { return static_cast<T*>(this)->IDtmDiagnosis_Verify(result); }
    // Opens a comparison with another DTM. Compare takes no partner argument, so it depends on the
    // one given here, and ReleaseCompare closes the sequence.
    STDMETHODIMP InitCompare(IDtm* compareDtm, VARIANT_BOOL* result) override
    {
        return static_cast<T*>(this)->IDtmDiagnosis_InitCompare(compareDtm, result);
    }
    // Goes to IDtmDiagnosis_Compare, not to the online member. Moving this override into the final
    // class would make it answer for IDtmOnlineDiagnosis as well.
    STDMETHODIMP Compare(BSTR* result) override { return static_cast<T*>(this)->IDtmDiagnosis_Compare(result); }
    STDMETHODIMP ReleaseCompare(VARIANT_BOOL* result) override
    {
        return static_cast<T*>(this)->IDtmDiagnosis_ReleaseCompare(result);
    }
};

// What tells the two classes apart.
struct QLM730Identity {
    // A pointer and not a copy, because CComCoClass takes the address of the class id as its
    // template argument. GetCLSID, GetClassID and UpdateRegistry dereference the same constant, so
    // they cannot disagree.
    static constexpr const CLSID* pclsid = &CLSID_QLM730;
    // Resource number of the registration script that UpdateRegistry passes on. It differs per
    // class, so both can be registered from one module.
    static constexpr UINT registryScript = 101;
    // The versioned program id; the next constant is the same name without the trailing ".1",
    // which is the version-independent form.
    static constexpr const char* progId = "Orvfdtqlm730_3l.QLM730.1";
    static constexpr const char* viProgId = "Orvfdtqlm730_3l.QLM730";
    // A relative path with an escaped backslash. OnDTMBOGetDtmInformationFile returns it to the
    // framework as it stands.
    static constexpr const char* informationFile = "sdrx730\\qlm730hartDtmInformation.xml";
    // Returned by DefaultFileSuffix. The two classes use different suffixes, "_h" here and "_i"
    // for the other.
    static constexpr const char* defaultFileSuffix = "_h";
};

// Has the same members as QLM730Identity, because QLM730Impl reads them by name. Each value
// differs from the first class; a copied class id or program id would make one registration
// overwrite the other.
struct QLM730IIdentity {
    static constexpr const CLSID* pclsid = &CLSID_QLM730I;
    static constexpr UINT registryScript = 102;
    static constexpr const char* progId = "Orvfdtqlm730_3l.QLM730I.1";
    static constexpr const char* viProgId = "Orvfdtqlm730_3l.QLM730I";
    static constexpr const char* informationFile = "sdrx730\\qlm730beamlink2DtmInformation.xml";
    static constexpr const char* defaultFileSuffix = "_i";
};

// T is the final class and Identity supplies its constants. Most interfaces are direct bases; the
// two diagnosis interfaces come in through their forwarders. The framework's business object is
// reached as OrvFDT::DTMBO, and CWindowImpl adds the window that receives its messages.
template <class T, class Identity>
class QLM730Impl : public FdtDispatch<IDtmInformation>,
                   public FdtDispatch<IDtmActiveXInformation>,
                   public FdtDispatch<IDtm>,
                   public FdtDispatch<IDtmParameter>,
                   public IDispatchImpl<IDtmOrvDebug, &IID_IDtmOrvDebug, &LIBID_ORVFDT, 1, 0>,
                   public IDtmOrvBO,
                   public FdtDispatch<IFdtEvents>,
                   public FdtDispatch<IDtmChannel>,
                   public FdtDispatch<IFdtCommunicationEvents>,
                   public FdtDispatch<IDtmDocumentation>,
                   public OnlineDiagnosisForwarder<T>,
                   public DiagnosisForwarder<T>,
                   public IPersistStreamInit,
                   public FdtDispatch<IDtmImportExport>,
                   public FdtDispatch<IDtmOnlineParameter>,
                   public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<T, Identity::pclsid>,
                   public CWindowImpl<T, CWindow, CNullTraits>,
                   public QLM730Hooks {
public:
    // The member list is already constructed, with its library entry, when the body runs.
    // Attaching it to the global manager ties it to the same manager that LoadString and
    // GetResourceManager use.
    QLM730Impl() { m_DLLList.Attach(&g_ResourceManager); }

    // Static, since registration happens without an instance. The same function serves registering
    // and unregistering, chosen by bRegister.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return QLM730UpdateRegistry(Identity::registryScript, *Identity::pclsid, Identity::progId, Identity::viProgId,
                                    bRegister);
    }
    const char* DefaultFileSuffix() const override { return Identity::defaultFileSuffix; }

    // Many bases derive from IDispatch, so a plain entry for it would be ambiguous; the
    // two-argument entry settles on the one of IDtm. An interface added as a base must also get an
    // entry here, otherwise QueryInterface does not find it.
    BEGIN_COM_MAP(QLM730Impl)
    COM_INTERFACE_ENTRY(IDtmInformation)
    COM_INTERFACE_ENTRY(IDtmActiveXInformation)
    COM_INTERFACE_ENTRY(IDtm)
    COM_INTERFACE_ENTRY2(IDispatch, IDtm)
    COM_INTERFACE_ENTRY(IDtmParameter)
    COM_INTERFACE_ENTRY(IDtmOrvDebug)
    COM_INTERFACE_ENTRY(IDtmOrvBO)
    COM_INTERFACE_ENTRY(IFdtEvents)
    COM_INTERFACE_ENTRY(IDtmChannel)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    COM_INTERFACE_ENTRY(IDtmDocumentation)
    COM_INTERFACE_ENTRY(IDtmOnlineDiagnosis)
    COM_INTERFACE_ENTRY(IDtmDiagnosis)
    COM_INTERFACE_ENTRY(IPersistStreamInit)
    COM_INTERFACE_ENTRY(IDtmImportExport)
    COM_INTERFACE_ENTRY(IDtmOnlineParameter)
    END_COM_MAP()

    BEGIN_MSG_MAP(QLM730Impl)
    MESSAGE_HANDLER(WM_TIMER, OnDTMBOTimer)
    MESSAGE_HANDLER(WM_USER + 0, OnDTMBOClosePO)
    MESSAGE_HANDLER(WM_USER + 1, OnDTMBODisconnect)
    MESSAGE_HANDLER(WM_USER + 3, OnDTMBOExchangeDone)
    MESSAGE_HANDLER(WM_USER + 4, OnDTMBOUploadAll)
    MESSAGE_HANDLER(WM_USER + 5, OnDTMBOSetDelayTime)
    ALT_MSG_MAP(1)
    END_MSG_MAP()

    // The hidden window first, then the framework; the framework's answer decides the creation.
    HRESULT FinalConstruct()
    {
        // The size has no visible effect: the style below lacks WS_VISIBLE, so the window exists
        // just to receive messages.
        RECT rect = {0, 0, 100, 100};
        // Done before the framework starts, because GetMsgWindow hands out this handle and the
        // message map above routes the timer and WM_USER messages to framework handlers.
        this->Create(nullptr, rect, "MyAtlWindow", WS_POPUP);
        return OrvFDT::DTMBO::OnFinalConstruct();
    }
    void FinalRelease()
    {
        // The window goes first, so no queued timer or user message can reach the handlers while
        // the framework shuts down. It also must not outlive the object, because its window
        // procedure refers to it. The test covers an object whose window was not created.
        if (this->m_hWnd)
            this->DestroyWindow();
        OrvFDT::DTMBO::OnFinalRelease();
    }

    // Framework calls whose names the interfaces use as well.
    using OrvFDT::DTMBO::GetBlockParam;
    using OrvFDT::DTMBO::GetConfirmationUpdate;
    using OrvFDT::DTMBO::GetLiveBlocks;
    using OrvFDT::DTMBO::GetReconnectFlag;
    using OrvFDT::DTMBO::isonline;
    using OrvFDT::DTMBO::SetCommunicationSetUploadDone;

    // ---- per-class operations of the framework business object
    bool LoadString(int id, CString& text) override
    {
        // Makes this module's MFC state current until the end of the scope. Without it, resource
        // lookups made on a call from the host could search the host's module instead of this one.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return GetResourceManager()->LoadString(id, text);
    }
    // Both arguments are ignored; the answer is 0 for each request.
    int QueryExtension(int, int) override { return 0; }
    // The template's answers; the device's command checks replace them.
    bool CheckCommand(int) override { return true; }
    // Unlike CheckCommand, the default here is false. QLM730Device overrides both, so these values
    // apply only to a class built directly on QLM730Impl.
    bool CheckCommandIndex(int, BYTE, bool) override { return false; }
    // The window made in FinalConstruct; null before that and again after FinalRelease has
    // destroyed it.
    HWND GetMsgWindow() override { return this->m_hWnd; }
    CComModule* GetModule() override { return &_Module; }
    const CLSID& GetCLSID() override { return *Identity::pclsid; }
    // The resource manager is shared by the module's objects, whereas the library list returned
    // below belongs to this object.
    OrvFDT::ResourceManager* GetResourceManager() override { return &g_ResourceManager; }
    // Points into this object, so the pointer is valid only as long as the object lives.
    OrvFDT::DTMResourceDLLList* GetResourceDLLList() override { return &m_DLLList; }

    // ---- the class's hooks: its information file, and the template's status-list layout
    // (description only), which the device's replaces
    CString OnDTMBOGetDtmInformationFile() override { return Identity::informationFile; }
    // Each flag is written without a test, so the caller has to pass four valid pointers.
    bool OnDTMBOGetDeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                                      VARIANT_BOOL* action) override
    {
        *historical = VARIANT_FALSE;
        *category = VARIANT_FALSE;
        *description = VARIANT_TRUE;
        *action = VARIANT_FALSE;
        // The answer is true even though three of the four columns are switched off; the flags,
        // not the return value, describe the layout.
        return true;
    }

    // ---- the device status (QLM730DeviceStatus.cpp)
    eStatusFlag OnDTMBOGetDeviceStatus(std::list<OrvFDT::DTMErrorDescription>& entries, CString unused) override;
    int GetAlarmLevel(int index);

    // ---- IDtm
    STDMETHODIMP Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        // The entry points that carry this line run with the module's own MFC state, restored when
        // the method returns. It has to come before the framework call, since that call is what
        // may load resources or create MFC objects.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_Environment(systemTag, container, result);
    }
    // Shares its name with InitNew of IPersistStreamInit further down. The parameter lists keep
    // the two apart, and each goes to a different framework member.
    STDMETHODIMP InitNew(BSTR deviceType, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_InitNew(deviceType, result);
    }
    STDMETHODIMP Config(BSTR userInformation, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_Config(userInformation, result);
    }
    // The framework always gets this object's own event interface as the channel's sink.
    STDMETHODIMP SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        // The cast selects the vtable of the event interface. The object has many COM bases, so a
        // plain this would not say which one is meant.
        IFdtCommunicationEvents* own = static_cast<IFdtCommunicationEvents*>(this);
        // Holds one reference for the duration of the call, and Release below gives it back. The
        // count is balanced here, so this method leaves no reference behind whatever hr says.
        own->AddRef();
        const HRESULT hr = OrvFDT::DTMBO::IDtm_SetCommunication(communication, own, result);
        own->Release();
        // The result is kept in hr because Release must run after the framework call but before
        // the return, also when the call failed.
        return hr;
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtm_PrepareToRelease(result);
    }
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL* result) override
    {
        // The two flags are fixed here and are not part of the COM interface, so a container
        // cannot choose them.
        return OrvFDT::DTMBO::IDtm_PrepareToReleaseCommunication(result, false, true);
    }
    // Second half of the shutdown of communication: the FDT sequence calls
    // PrepareToReleaseCommunication first and this afterwards.
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtm_ReleaseCommunication(result);
    }
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL* result) override { return OrvFDT::DTMBO::IDtm_PrepareToDelete(result); }
    // Runs under the module's state because a language change concerns the texts that LoadString
    // fetches from this module's resources.
    STDMETHODIMP SetLanguage(LONG languageId, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_SetLanguage(languageId, result);
    }
    // The operation state comes in as an XML document, and the answer is an XML document too. The
    // caller frees the returned string.
    STDMETHODIMP GetFunctions(BSTR operationState, BSTR* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_GetFunctions(operationState, result);
    }
    // The invoke id identifies this request, so that the container can match later notifications
    // to it.
    STDMETHODIMP InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_InvokeFunctionRequest(invokeId, functionCall, result);
    }
    // This overload switches the permission and takes a VARIANT_BOOL first. The one of IDtmOrvBO
    // near the end takes the ocxid instead and asks for the permission. Changing either first
    // parameter can make a call pick the wrong one.
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtm_PrivateDialogEnabled(enabled, result);
    }

    // ---- IDtmInformation, IDtmActiveXInformation
    STDMETHODIMP GetInformation(BSTR requestedInformation, BSTR* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmInformation_GetInformation(requestedInformation, result);
    }
    // GetActiveXGuid and GetActiveXProgId answer for the same function call in two forms, class id
    // text and program id. A change to the controls offered has to show in both.
    STDMETHODIMP GetActiveXGuid(BSTR functionCall, BSTR* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmActiveXInformation_GetActiveXGuid(functionCall, result);
    }
    STDMETHODIMP GetActiveXProgId(BSTR functionCall, BSTR* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmActiveXInformation_GetActiveXProgId(functionCall, result);
    }

    // ---- IDtmParameter
    STDMETHODIMP GetParameters(BSTR parameterPath, BSTR* result) override
    {
        // The trailing flags are fixed by this shell. The framework member has more parameters
        // than the COM method, so internal callers can use other settings.
        return OrvFDT::DTMBO::IDtmParameter_GetParameters(parameterPath, result, false, true);
    }
    STDMETHODIMP SetParameters(BSTR parameterPath, BSTR xmlDocument, VARIANT_BOOL* result) override
    {
        // Three fixed flags here against two for GetParameters; they belong to different
        // signatures and are not position for position the same.
        return OrvFDT::DTMBO::IDtmParameter_SetParameters(parameterPath, xmlDocument, result, false, false, true);
    }

    // ---- IDtmOrvDebug
    STDMETHODIMP get_logmask(LONG* mask) override { return OrvFDT::DTMBO::IDtmOrvDebug_get_logmask(mask); }
    // The write half of the property; the mask goes to the framework without a range check here.
    STDMETHODIMP put_logmask(LONG mask) override { return OrvFDT::DTMBO::IDtmOrvDebug_put_logmask(mask); }

    // ---- IDtmChannel
    STDMETHODIMP GetChannels(IDispatch** channels) override { return OrvFDT::DTMBO::IDtmChannel_GetChannels(channels); }

    // ---- IDtmDocumentation
    STDMETHODIMP GetDocumentation(BSTR* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmDocumentation_GetDocumentation(result);
    }

    // ---- IDtmOnlineParameter
    STDMETHODIMP CancelAction(BSTR invokeId, VARIANT_BOOL* result) override
    {
        // The invoke id must be the one of the running request, as it is the only thing that says
        // what to cancel.
        return OrvFDT::DTMBO::IDtmOnlineParameter_CancelAction(invokeId, result);
    }
    // An asynchronous request: result tells whether it was accepted, not that the transfer is
    // finished. Completion is reported to the container later under the same invoke id.
    STDMETHODIMP DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOnlineParameter_DownloadRequest(invokeId, parameterPath, result);
    }
    // The opposite direction of DownloadRequest, from the device into the data set, with the same
    // asynchronous rule.
    STDMETHODIMP UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOnlineParameter_UploadRequest(invokeId, parameterPath, result);
    }

    // ---- IFdtCommunicationEvents
    STDMETHODIMP OnAbort(BSTR communicationReference) override
    {
        return OrvFDT::DTMBO::IFdtCommunicationEvents_OnAbort(communicationReference);
    }
    // This and the following responses arrive on the sink interface that SetCommunication passes
    // in. Each invoke id refers to the request that the response answers.
    STDMETHODIMP OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        return OrvFDT::DTMBO::IFdtCommunicationEvents_OnConnectResponse(invokeId, response);
    }
    STDMETHODIMP OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return OrvFDT::DTMBO::IFdtCommunicationEvents_OnDisconnectResponse(invokeId, response);
    }
    // The response document is handed on as received; this layer does not parse it.
    STDMETHODIMP OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return OrvFDT::DTMBO::IFdtCommunicationEvents_OnTransactionResponse(invokeId, response);
    }

    // ---- IFdtEvents
    STDMETHODIMP OnChildParameterChanged(BSTR systemTag) override
    {
        return OrvFDT::DTMBO::IFdtEvents_OnChildParameterChanged(systemTag);
    }
    // The system tag names the DTM whose parameters changed, and the second argument carries the
    // changes as an XML document.
    STDMETHODIMP OnParameterChanged(BSTR systemTag, BSTR parameters) override
    {
        return OrvFDT::DTMBO::IFdtEvents_OnParameterChanged(systemTag, parameters);
    }
    // Reports how a lock attempt ended. A notification with success false also arrives here, so it
    // must not be taken as proof of a lock.
    STDMETHODIMP OnLockDataSet(BSTR systemTag, VARIANT_BOOL success) override
    {
        return OrvFDT::DTMBO::IFdtEvents_OnLockDataSet(systemTag, success);
    }
    STDMETHODIMP OnUnlockDataSet(BSTR systemTag, VARIANT_BOOL success) override
    {
        return OrvFDT::DTMBO::IFdtEvents_OnUnlockDataSet(systemTag, success);
    }

    // ---- IDtmImportExport
    STDMETHODIMP Import(BSTR xmlDocument, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmImportExport_Import(xmlDocument, result);
    }
    STDMETHODIMP Export(BSTR* xmlDocument) override { return OrvFDT::DTMBO::IDtmImportExport_Export(xmlDocument); }

    // ---- IPersistStreamInit
    // The class id of the class; a missing result pointer is refused.
    STDMETHODIMP GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = *Identity::pclsid;
        // The class id comes from Identity, so a stream saved by one class names that class and
        // not its sibling.
        return S_OK;
    }
    // S_FALSE is the answer for an unchanged object and is a success code. The HRESULT is
    // therefore returned unaltered; reducing it to success or failure would lose the answer.
    STDMETHODIMP IsDirty() override { return OrvFDT::DTMBO::IPersist_IsDirty(); }
    // Restores the object from the stream. Under the IPersistStreamInit contract a new object gets
    // either this call or InitNew, not both.
    STDMETHODIMP Load(LPSTREAM pStm) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IPersist_Load(pStm);
    }
    // fClearDirty says whether the object counts as unchanged after the save. It is false when a
    // copy is written and the original stays modified.
    STDMETHODIMP Save(LPSTREAM pStm, BOOL fClearDirty) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IPersist_Save(pStm, fClearDirty);
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* pCbSize) override { return OrvFDT::DTMBO::IPersist_GetSizeMax(pCbSize); }
    // The overload without parameters, for an object that starts without a stream. It reaches
    // IPersist_InitNew, not IDtm_InitNew.
    STDMETHODIMP InitNew() override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IPersist_InitNew();
    }

    // ---- IDtmOrvBO
    // Answers for any presentation object.
    STDMETHODIMP isonline(BSTR, VARIANT_BOOL* online) override
    {
        // The ocxid parameter has no name because it is not used. The framework's bool is turned
        // into VARIANT_TRUE, which is -1, so scripts and other COM clients see a proper true.
        if (!online)
            return E_POINTER;
        *online = OrvFDT::DTMBO::isonline() ? VARIANT_TRUE : VARIANT_FALSE;
        // Being offline is a regular answer and also returns S_OK; the state is in *online alone.
        return S_OK;
    }
    // Start of a presentation object's session. It passes its callback and receives an ocxid, the
    // key that most other methods of this interface expect as first argument. The remaining
    // results describe the bus, the XML manager and the container; the caller releases the
    // returned interfaces and strings.
    STDMETHODIMP Attach(IDtmOrvPO* callback, BSTR invokeid, BSTR* ocxid, BSTR* systemtag, BusCategory* bc, BSTR* subdevice, IXMLManager** xmlManager, IUnknown** ifdtcontainer) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_Attach(callback, invokeid, ocxid, systemtag, bc, subdevice, xmlManager, ifdtcontainer);
    }
    // Ends the session that Attach began, named by the same ocxid.
    STDMETHODIMP Detach(BSTR ocxid, LONG fid) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_Detach(ocxid, fid);
    }
    // The framework member is called get_pollingAddress, and its counterpart put_pollingAddress,
    // so a search for the interface's spelling does not find them.
    STDMETHODIMP getPollingAddress(BSTR ocxid, BYTE* addr) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_get_pollingAddress(ocxid, addr);
    }
    STDMETHODIMP setPollingAddress(BSTR ocxid, BYTE addr) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_put_pollingAddress(ocxid, addr);
    }
    STDMETHODIMP getLanguageId(BSTR ocxid, LONG* languageid) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getLanguageId(ocxid, languageid);
    }
    STDMETHODIMP ReconnectFromPO(BSTR ocxid) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_ReconnectFromPO(ocxid);
    }
    // Both type numbers come back through pointers, and result separately says whether the request
    // succeeded. An S_OK alone is thus no proof of valid numbers.
    STDMETHODIMP GetDtmDeviceType(BSTR ocxid, LONG* deviceType, LONG* subDeviceType, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDtmDeviceType(ocxid, deviceType, subDeviceType, result);
    }
    STDMETHODIMP SetDtmDeviceType(BSTR ocxid, LONG deviceType, LONG subDeviceType, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetDtmDeviceType(ocxid, deviceType, subDeviceType, result);
    }
    // Takes no ocxid, and the function is named by number and not by an XML document as in
    // InvokeFunctionRequest.
    STDMETHODIMP InvokeFunction(LONG funcId, BSTR invokeid, FDTApplicationId appId, FDTOperationPhase os, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmOrvBO_InvokeFunction(funcId, invokeid, appId, os, result);
    }
    STDMETHODIMP runningFid(BSTR ocxid, LONG fid) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_runningFid(ocxid, fid);
    }
    STDMETHODIMP TestFunction(BSTR interfacename, BSTR methodname, BSTR inputxml, BSTR* outputxml, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_TestFunction(interfacename, methodname, inputxml, outputxml, result);
    }
    // Six flags of one type stand side by side, from ischannel to iswritable, and a seventh
    // follows after the unit. The compiler cannot notice two swapped ones, so compare the order
    // with the interface when editing this call.
    STDMETHODIMP CreateDevParam(BSTR ocxid, BSTR name, DataStorageType dataType, BSTR description, BSTR editgroup, VARIANT_BOOL ischannel, VARIANT_BOOL isexportedvariable, VARIANT_BOOL isworkingvariable, VARIANT_BOOL isInternal, VARIANT_BOOL isreadable, VARIANT_BOOL iswritable, BSTR label, BSTR unit, VARIANT_BOOL isInhSupported, BSTR tokenizedstring, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_CreateDevParam(ocxid, name, dataType, description, editgroup, ischannel, isexportedvariable, isworkingvariable, isInternal, isreadable, iswritable, label, unit, isInhSupported, tokenizedstring, result);
    }
    // The framework has a member of the same name. The using declarations above keep it visible
    // beside this override, which would otherwise hide it from callers inside the class.
    STDMETHODIMP GetLiveBlocks(BSTR ocxid, INT blockindex, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetLiveBlocks(ocxid, blockindex, result);
    }
    STDMETHODIMP GetBlockParam(BSTR ocxid, INT cmdindx, BSTR* block, BSTR* param, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetBlockParam(ocxid, cmdindx, block, param, result);
    }
    // One request fills four results: three strings that the caller frees and a descriptor
    // structure that the caller provides.
    STDMETHODIMP getParameterDescription(BSTR ocxid, BSTR paramnm, BSTR* description, BSTR* tokenizedstring, BSTR* paramgrp, DeviceParameterDescriptor* dev) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterDescription(ocxid, paramnm, description, tokenizedstring, paramgrp, dev);
    }
    // First of a family of value reads. The same question can be put to the unqualified, actual,
    // device, storage and default value, each as a VARIANT or as text. The unqualified form also
    // has setters.
    STDMETHODIMP getParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterValue(ocxid, paramnm, val);
    }
    // The value is passed by VARIANT and stays the caller's. A refusal can come back through done
    // and errmsg, so callers look at both and not just at the HRESULT.
    STDMETHODIMP setParameterValue(BSTR ocxid, BSTR paramnm, VARIANT val, BSTR* errmsg, VARIANT_BOOL* done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterValue(ocxid, paramnm, val, errmsg, done);
    }
    STDMETHODIMP getParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterAsString(ocxid, paramnm, paramval);
    }
    // The text form of setParameterValue, with the same two results for the outcome.
    STDMETHODIMP setParameterAsString(BSTR ocxid, BSTR paramnm, BSTR paramvalue, BSTR* errmsg, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterAsString(ocxid, paramnm, paramvalue, errmsg, result);
    }
    // Asks for a yes or no about a value and does not return it. The actual, device and storage
    // groups have such a question; the default group has none.
    STDMETHODIMP isActualParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_isActualParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getActualParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getActualParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getActualParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getActualParameterAsString(ocxid, paramnm, paramval);
    }
    STDMETHODIMP isDeviceParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_isDeviceParameterValue(ocxid, paramnm, val);
    }
    // Device values are kept apart from storage values by name alone; the signatures match, so a
    // mix-up compiles without a warning.
    STDMETHODIMP getDeviceParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getDeviceParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getDeviceParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getDeviceParameterAsString(ocxid, paramnm, paramval);
    }
    STDMETHODIMP isStorageParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_isStorageParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getStorageParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getStorageParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getStorageParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getStorageParameterAsString(ocxid, paramnm, paramval);
    }
    // The default group offers just the two reads, as VARIANT and as text.
    STDMETHODIMP getDefaultParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getDefaultParameterValue(ocxid, paramnm, val);
    }
    STDMETHODIMP getDefaultParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getDefaultParameterAsString(ocxid, paramnm, paramval);
    }
    STDMETHODIMP GetParameterLabel(BSTR ocxid, BSTR paramnm, BSTR* label) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterLabel(ocxid, paramnm, label);
    }
    STDMETHODIMP GetParameterUnit(BSTR ocxid, BSTR paramnm, BSTR* unitparamnm) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterUnit(ocxid, paramnm, unitparamnm);
    }
    // The upper bound of a parameter's length, as opposed to the current length that
    // GetActualParameterLength gives.
    STDMETHODIMP GetParameterMaxLength(BSTR ocxid, BSTR paramnm, LONG* length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterMaxLength(ocxid, paramnm, length);
    }
    STDMETHODIMP GetParameterEnumQualifiers(BSTR ocxid, BSTR paramnm, BSTR* qualifiers) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterEnumQualifiers(ocxid, paramnm, qualifiers);
    }
    STDMETHODIMP GetActualParameterLength(BSTR ocxid, BSTR paramnm, LONG* length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetActualParameterLength(ocxid, paramnm, length);
    }
    // Of the length methods, this one and SetParamReplyLength change something. They are separate
    // settings for the same parameter name.
    STDMETHODIMP SetActualParameterLength(BSTR ocxid, BSTR paramnm, LONG length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetActualParameterLength(ocxid, paramnm, length);
    }
    STDMETHODIMP SetParamReplyLength(BSTR ocxid, BSTR paramnm, LONG length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetParamReplyLength(ocxid, paramnm, length);
    }
    // relativPath decides how defaultFile is to be read, so the pair must be passed on together.
    STDMETHODIMP LoadDefaultFromFile(BSTR ocxid, BSTR defaultFile, VARIANT_BOOL relativPath) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_LoadDefaultFromFile(ocxid, defaultFile, relativPath);
    }
    // The framework's own setter of this name is kept callable by a using declaration. This
    // override differs from it by the ocxid.
    STDMETHODIMP SetCommunicationSetUploadDone(BSTR ocxid, VARIANT_BOOL done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetCommunicationSetUploadDone(ocxid, done);
    }
    STDMETHODIMP GetCommunicationSetUploadDone(BSTR ocxid, VARIANT_BOOL* done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetCommunicationSetUploadDone(ocxid, done);
    }
    STDMETHODIMP SetInitialUploadAllDone(BSTR ocxid, VARIANT_BOOL done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetInitialUploadAllDone(ocxid, done);
    }
    STDMETHODIMP GetInitialUploadAllDone(BSTR ocxid, VARIANT_BOOL* done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetInitialUploadAllDone(ocxid, done);
    }
    // The read half has a framework namesake that is made visible above, so an edit of either
    // signature can change which overload internal calls reach.
    STDMETHODIMP SetReconnectFlag(BSTR ocxid, VARIANT_BOOL flag) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetReconnectFlag(ocxid, flag);
    }
    STDMETHODIMP GetReconnectFlag(BSTR ocxid, VARIANT_BOOL* flag) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetReconnectFlag(ocxid, flag);
    }
    STDMETHODIMP SetNextDeviceFlag(BSTR ocxid, VARIANT_BOOL nextDevice) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetNextDeviceFlag(ocxid, nextDevice);
    }
    STDMETHODIMP GetNextDeviceFlag(BSTR ocxid, VARIANT_BOOL* nextDevice) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetNextDeviceFlag(ocxid, nextDevice);
    }
    STDMETHODIMP GetWriteFileTime(BSTR ocxid, FILETIME* time) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetWriteFileTime(ocxid, time);
    }
    // No ocxid here: the file name is not tied to one presentation object.
    STDMETHODIMP SetFilePathName(BSTR name) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetFilePathName(name);
    }
    STDMETHODIMP SetInstDataState(BSTR ocxid, INT state) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetInstDataState(ocxid, state);
    }
    STDMETHODIMP GetInstDataState(BSTR ocxid, INT* state) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetInstDataState(ocxid, state);
    }
    STDMETHODIMP SetDataSourceState(BSTR ocxid, INT state) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetDataSourceState(ocxid, state);
    }
    STDMETHODIMP GetDataSourceState(BSTR ocxid, INT* state) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDataSourceState(ocxid, state);
    }
    STDMETHODIMP GetUpDownloadState(BSTR ocxid, INT* state) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetUpDownloadState(ocxid, state);
    }
    // wireHBITMAP is the marshalling form of a bitmap that COM uses across process borders, not a
    // GDI handle. It must not be given to GDI functions directly.
    STDMETHODIMP SetTrendView(BSTR ocxid, INT num, wireHBITMAP hBitmap) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetTrendView(ocxid, num, hBitmap);
    }
    // Returns through one more level of pointer than SetTrendView takes, because the bitmap data
    // comes from the callee.
    STDMETHODIMP GetTrendView(BSTR ocxid, INT num, wireHBITMAP* hBitmap) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetTrendView(ocxid, num, hBitmap);
    }
    STDMETHODIMP SetAddRemoveStep(BSTR ocxid, INT step) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetAddRemoveStep(ocxid, step);
    }
    STDMETHODIMP GetAddRemoveStep(BSTR ocxid, INT* step) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetAddRemoveStep(ocxid, step);
    }
    // Set and get form a pair over a VARIANT_BOOL, where true is -1. Comparing the value with 1
    // would fail.
    STDMETHODIMP SetProgressEventEnable(BSTR ocxid, VARIANT_BOOL isEnable) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetProgressEventEnable(ocxid, isEnable);
    }
    STDMETHODIMP GetProgressEventEnable(BSTR ocxid, VARIANT_BOOL* isEnable) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetProgressEventEnable(ocxid, isEnable);
    }
    STDMETHODIMP SetConfirmationUpdate(BSTR ocxid, VARIANT_BOOL update) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetConfirmationUpdate(ocxid, update);
    }
    STDMETHODIMP GetConfirmationUpdate(BSTR ocxid, VARIANT_BOOL* update) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetConfirmationUpdate(ocxid, update);
    }
    STDMETHODIMP getParamList(BSTR ocxid, VARIANT_BOOL* done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParamList(ocxid, done);
    }
    // Has no ocxid, so the caller is not identified as the origin of the change.
    STDMETHODIMP notifyParamChange(VARIANT_BOOL* done) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_notifyParamChange(done);
    }
    STDMETHODIMP VerifyParameters(BSTR ocxid, BSTR* errmsg, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_VerifyParameters(ocxid, errmsg, result);
    }
    // The count is a SHORT, which limits an enumeration through GetParameterName to 32767
    // parameters.
    STDMETHODIMP GetNParameters(BSTR ocxid, SHORT* nparam) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetNParameters(ocxid, nparam);
    }
    STDMETHODIMP GetParameterName(BSTR ocxid, SHORT nparam, BSTR* paramnm) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterName(ocxid, nparam, paramnm);
    }
    // Delivers the names in one array instead of one call per index, filtered by the search text.
    // The caller destroys the array.
    STDMETHODIMP GetParameterNames(BSTR ocxid, BSTR searchbstr, SAFEARRAY** paramlist, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterNames(ocxid, searchbstr, paramlist, result);
    }
    STDMETHODIMP setParameterModified(BSTR ocxid, BSTR paramnm, VARIANT_BOOL ismodified, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterModified(ocxid, paramnm, ismodified, result);
    }
    // Two flags come back: the first is the state asked for, the second says whether the question
    // could be answered. Reading them in the wrong order compiles.
    STDMETHODIMP getParameterModified(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* ismodified, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterModified(ocxid, paramnm, ismodified, result);
    }
    STDMETHODIMP setParameterTokenString(BSTR ocxid, BSTR paramnm, BSTR tokenstr, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterTokenString(ocxid, paramnm, tokenstr, result);
    }
    STDMETHODIMP getParameterTokenString(BSTR ocxid, BSTR paramnm, BSTR* tokenstr, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterTokenString(ocxid, paramnm, tokenstr, result);
    }
    STDMETHODIMP setParameterInternal(BSTR ocxid, BSTR paramnm, VARIANT_BOOL isInternal, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterInternal(ocxid, paramnm, isInternal, result);
    }
    STDMETHODIMP getParameterInternal(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* isInternal, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterInternal(ocxid, paramnm, isInternal, result);
    }
    // Uses a plain SHORT and a result flag. SetDownloadBehaviour near the end, spelled
    // differently, takes an enumeration and leads to another framework member.
    STDMETHODIMP setParameterDownloadBehavior(BSTR ocxid, BSTR paramnm, SHORT behavior, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_setParameterDownloadBehavior(ocxid, paramnm, behavior, result);
    }
    STDMETHODIMP getParameterDownloadBehavior(BSTR ocxid, BSTR paramnm, SHORT* behavior, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParameterDownloadBehavior(ocxid, paramnm, behavior, result);
    }
    // Uploads come in three scopes: a list of names, everything, or a command group. The names end
    // in Start because result reports the start of the transfer, not its end.
    STDMETHODIMP UploadParameterListStart(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_UploadParameterListStart(ocxid, paramlist, result);
    }
    STDMETHODIMP UploadParameterAllStart(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_UploadParameterAllStart(ocxid, result);
    }
    STDMETHODIMP UploadParameterGroupStart(BSTR ocxid, SHORT cmdgroup, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_UploadParameterGroupStart(ocxid, cmdgroup, result);
    }
    // The list is followed by two adjacent flags, onlymodified and directdownload, whose order is
    // the same in the three download methods.
    STDMETHODIMP DownloadParameterListStart(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL onlymodified, VARIANT_BOOL directdownload, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DownloadParameterListStart(ocxid, paramlist, onlymodified, directdownload, result);
    }
    // The only one of the three download methods with an issecure flag; it stands after the two
    // common flags.
    STDMETHODIMP DownloadParameterAllStart(BSTR ocxid, VARIANT_BOOL onlymodified, VARIANT_BOOL directdownload, VARIANT_BOOL issecure, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DownloadParameterAllStart(ocxid, onlymodified, directdownload, issecure, result);
    }
    STDMETHODIMP DownloadParameterGroupStart(BSTR ocxid, SHORT cmdgrp, VARIANT_BOOL onlymodified, VARIANT_BOOL directdownload, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DownloadParameterGroupStart(ocxid, cmdgrp, onlymodified, directdownload, result);
    }
    STDMETHODIMP POTimedUpload(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_POTimedUpload(ocxid, result);
    }
    // Names no single transfer, just the presentation object whose input and output is to be
    // cancelled.
    STDMETHODIMP POCancelIO(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_POCancelIO(ocxid, result);
    }
    // Registers a list of names for repeated reading at the given cycle.
    STDMETHODIMP RegisterCyclicParameter(BSTR ocxid, SAFEARRAY** paramnames, LONG cycle) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_RegisterCyclicParameter(ocxid, paramnames, cycle);
    }
    // Takes just the ocxid, so single names cannot be withdrawn through it.
    STDMETHODIMP UnregisterCyclicParameter(BSTR ocxid) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_UnregisterCyclicParameter(ocxid);
    }
    // Pairs with ResumeMeasurement; a caller that pauses has to resume under the same ocxid.
    STDMETHODIMP PauseMeasurement(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_PauseMeasurement(ocxid, result);
    }
    STDMETHODIMP ResumeMeasurement(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_ResumeMeasurement(ocxid, result);
    }
    // The communication status comes back in retval with its text in errmsg. It is separate from
    // the HRESULT, which speaks for the call itself.
    STDMETHODIMP GetCommunicationStatus(BSTR ocxid, BSTR* errmsg, LONG* retval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetCommunicationStatus(ocxid, errmsg, retval);
    }
    STDMETHODIMP DTMSettingChanged(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DTMSettingChanged(ocxid, result);
    }
    STDMETHODIMP SetNewRequestBlockSize(BSTR ocxid, SHORT size) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetNewRequestBlockSize(ocxid, size);
    }
    // The audit trail members of the framework are written without the underscore, here
    // AuditTrailStartTransaction. A start needs a matching AuditTrail_EndTransaction.
    STDMETHODIMP AuditTrail_StartTransaction(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_AuditTrailStartTransaction(ocxid, result);
    }
    STDMETHODIMP AuditTrail_EndTransaction(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_AuditTrailEndTransaction(ocxid, result);
    }
    STDMETHODIMP AuditTrail_Enabled(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_AuditTrailEnabled(ocxid, result);
    }
    STDMETHODIMP AuditTrail_FunctionEvent(BSTR ocxid, BSTR msg) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_AuditTrailFunctionEvent(ocxid, msg);
    }
    STDMETHODIMP AuditTrail_DeviceStatusEvent(BSTR ocxid, StatusFlag flg, SHORT nr, BSTR msg, BSTR descr) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_AuditTrailDeviceStatusEvent(ocxid, flg, nr, msg, descr);
    }
    // Here the framework puts the verb first: GetAuditTrailAttributes, and likewise
    // SetAuditTrailAttributes for the next method.
    STDMETHODIMP AuditTrail_GetAttributes(BSTR ocxid, LONG* attribute) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetAuditTrailAttributes(ocxid, attribute);
    }
    STDMETHODIMP AuditTrail_SetAttributes(BSTR ocxid, LONG attribute) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetAuditTrailAttributes(ocxid, attribute);
    }
    STDMETHODIMP SetAuditTrailCurrentFocus(BSTR ocxid, VARIANT_BOOL current) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetAuditTrailCurrentFocus(ocxid, current);
    }
    STDMETHODIMP RegisterCallbackFunctions(BSTR ocxid, SHORT type) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_RegisterCallbackFunctions(ocxid, type);
    }
    // A granted lock has to be given back with UnLockDataSet under the same ocxid. Whether it was
    // granted is in result.
    STDMETHODIMP LockDataSet(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_LockDataSet(ocxid, result);
    }
    STDMETHODIMP UnLockDataSet(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_UnLockDataSet(ocxid, result);
    }
    // This query and the next one take no ocxid, so their answer concerns the data set and not one
    // presentation object.
    STDMETHODIMP DataSetAnotherLocked(VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DataSetAnotherLocked(result);
    }
    STDMETHODIMP DataSetLockFailed(VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DataSetLockFailed(result);
    }
    STDMETHODIMP GetNTrendParameters(BSTR ocxid, LONG* nval) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetNTrendParameters(ocxid, nval);
    }
    // Delivers one trend entry by id, after GetNTrendParameters has given the number. The scale
    // limits are VARIANTs that the caller clears, the texts are strings that the caller frees.
    STDMETHODIMP GetTrendParameter(BSTR ocxid, LONG id, VARIANT* minscale, VARIANT* maxscale, BSTR* unit, BSTR* valname) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetTrendParameter(ocxid, id, minscale, maxscale, unit, valname);
    }
    STDMETHODIMP SetTrendParameter(BSTR ocxid, VARIANT_BOOL trendflag, VARIANT minscale, VARIANT maxscale, BSTR unit, BSTR param) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetTrendParameter(ocxid, trendflag, minscale, maxscale, unit, param);
    }
    // Three flags choose the kinds of parameters wanted: diagnosis, device status and process.
    // They are adjacent and of one type, so their order matters.
    STDMETHODIMP GetCyclicParameters(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL diagnosisPar, VARIANT_BOOL devStatusPar, VARIANT_BOOL processPar, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetCyclicParameters(ocxid, paramlist, diagnosisPar, devStatusPar, processPar, result);
    }
    // Outward side of the layout question. The device's own answer is in
    // OnDTMBOGetDeviceStatusLayout, which has no ocxid and returns a bool.
    STDMETHODIMP GetDeviceStatusLayout(BSTR ocxid, VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description, VARIANT_BOOL* action, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDeviceStatusLayout(ocxid, historical, category, description, action, result);
    }
    // Gives the number of entries, which GetDeviceStatusEntry then fetches one at a time by id.
    STDMETHODIMP GetDeviceStatusEntries(BSTR ocxid, LONG* nval, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDeviceStatusEntries(ocxid, nval, result);
    }
    // Current and historical severity are neighbours of the same type; swapping them would present
    // a past fault as a present one.
    STDMETHODIMP GetDeviceStatusEntry(BSTR ocxid, LONG id, INT* number, BSTR* name, severityFlag* current, severityFlag* historical, BSTR* category, BSTR* description, BSTR* action, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDeviceStatusEntry(ocxid, id, number, name, current, historical, category, description, action, result);
    }
    STDMETHODIMP GetHelpfile(BSTR ocxid, BSTR* helpfile) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetHelpfile(ocxid, helpfile);
    }
    STDMETHODIMP TraceMessage(BSTR ocxid, BYTE mask, BSTR msg) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_TraceMessage(ocxid, mask, msg);
    }
    // The parameter l is an enumeration value that selects which length is asked for; the answer
    // comes back through length.
    STDMETHODIMP GetProtocolParamlength(BSTR ocxid, protocolParamLength l, LONG* length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetProtocolParamlength(ocxid, l, length);
    }
    STDMETHODIMP GetDataLength(BSTR ocxid, DataStorageType dataType, LONG correction, LONG* length) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDataLength(ocxid, dataType, correction, length);
    }
    // Starts a command; option and value travel with it, and result reports the start.
    STDMETHODIMP DeviceCommandStart(BSTR ocxid, DeviceCommand cmd, BYTE option, FLOAT value, VARIANT_BOOL issecure, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_DeviceCommandStart(ocxid, cmd, option, value, issecure, result);
    }
    STDMETHODIMP getNavigationDocument(BSTR ocxid, FDTOperationPhase os, FDTApplicationId appId, BSTR* xmldoc) override
    {
        // Switches the module state like the other document-building methods, so texts for the
        // navigation tree come from this module's resources.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmOrvBO_getNavigationDocument(ocxid, os, appId, xmldoc);
    }
    STDMETHODIMP GetUserInformation(BSTR ocxid, FDTUserInformation* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetUserInformation(ocxid, result);
    }
    // The query overload: it reads the permission that the IDtm method of the same name sets.
    STDMETHODIMP PrivateDialogEnabled(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_PrivateDialogEnabled(ocxid, result);
    }
    // Opening names a function call, whereas closing below needs just the ocxid of the control
    // concerned.
    STDMETHODIMP OpenActiveXControlRequest(BSTR ocxid, BSTR functioncall, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_OpenActiveXControlRequest(ocxid, functioncall, result);
    }
    STDMETHODIMP CloseActiveXControlRequest(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_CloseActiveXControlRequest(ocxid, result);
    }
    // Returns an interface pointer with a reference that the caller releases, as usual in COM.
    STDMETHODIMP getCompareDTM(BSTR ocxid, IUnknown** other) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return OrvFDT::DTMBO::IDtmOrvBO_getCompareDTM(ocxid, other);
    }
    // Access rights are kept per user and parameter, in two kinds, OP and RW. The four methods
    // differ in little more than those two letters, so check the pair when copying one.
    STDMETHODIMP GetParameterSecAttrOPAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterSecAttrOPAccess(ocxid, paramnm, user, val);
    }
    STDMETHODIMP SetParameterSecAttrOPAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetParameterSecAttrOPAccess(ocxid, paramnm, user, val);
    }
    STDMETHODIMP GetParameterSecAttrRWAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT* val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParameterSecAttrRWAccess(ocxid, paramnm, user, val);
    }
    STDMETHODIMP SetParameterSecAttrRWAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT val) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetParameterSecAttrRWAccess(ocxid, paramnm, user, val);
    }
    // dbsource chooses which database the status is taken from. getParamAllStatus needs no such
    // choice, because it returns the storage and the device status together.
    STDMETHODIMP getParamStatus(BSTR ocxid, BSTR paramnm, databaseSource dbsource, BSTR* statusDescr, paramStatus* status) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParamStatus(ocxid, paramnm, dbsource, statusDescr, status);
    }
    STDMETHODIMP getParamAllStatus(BSTR ocxid, BSTR paramnm, BSTR* storageStatusDescr, paramStatus* storageStatus, BSTR* deviceStatusDescr, paramStatus* deviceStatus) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParamAllStatus(ocxid, paramnm, storageStatusDescr, storageStatus, deviceStatusDescr, deviceStatus);
    }
    STDMETHODIMP getParamStatusAndValue(BSTR ocxid, BSTR paramnm, databaseSource dbsource, VARIANT* value, BSTR* statusDescr, paramStatus* status) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParamStatusAndValue(ocxid, paramnm, dbsource, value, statusDescr, status);
    }
    // Combines the value with both statuses. The storage results stand before the device results,
    // in the same order as in getParamAllStatus.
    STDMETHODIMP getParamAllStatusAndValue(BSTR ocxid, BSTR paramnm, VARIANT* value, BSTR* storageStatusDescr, paramStatus* storageStatus, BSTR* deviceStatusDescr, paramStatus* deviceStatus) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_getParamAllStatusAndValue(ocxid, paramnm, value, storageStatusDescr, storageStatus, deviceStatusDescr, deviceStatus);
    }
    STDMETHODIMP GetParamInheritState(BSTR ocxid, BSTR paramnm, InheritState* inheritState) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetParamInheritState(ocxid, paramnm, inheritState);
    }
    STDMETHODIMP SetParamInheritState(BSTR ocxid, BSTR paramnm, InheritState inheritState) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetParamInheritState(ocxid, paramnm, inheritState);
    }
    STDMETHODIMP GetDownloadBehaviour(BSTR ocxid, BSTR paramnm, DownloadBehaviour* dlBehaviour) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetDownloadBehaviour(ocxid, paramnm, dlBehaviour);
    }
    STDMETHODIMP SetDownloadBehaviour(BSTR ocxid, BSTR paramnm, DownloadBehaviour dlBehaviour) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetDownloadBehaviour(ocxid, paramnm, dlBehaviour);
    }
    // The type UploadBehaviour counts here, not the parameter name dlBehaviour, which is the same
    // as in the download methods.
    STDMETHODIMP GetUploadBehaviour(BSTR ocxid, BSTR paramnm, UploadBehaviour* dlBehaviour) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_GetUploadBehaviour(ocxid, paramnm, dlBehaviour);
    }
    STDMETHODIMP SetUploadBehaviour(BSTR ocxid, BSTR paramnm, UploadBehaviour dlBehaviour) override
    {
        return OrvFDT::DTMBO::IDtmOrvBO_SetUploadBehaviour(ocxid, paramnm, dlBehaviour);
    }

protected:
    // One list per object, attached to the shared manager in the constructor. It is protected so
    // that the derived device layer can reach it.
    DLLList m_DLLList;
};

// The device's command checks and status-list layout, which replace the template's.
template <class Impl>
class QLM730Device : public Impl {
public:
    // Virtual, so the framework's calls through its base class arrive here and no longer at the
    // fixed answers of QLM730Impl. The decision itself is a shared function, which gives both
    // classes the same command set.
    bool CheckCommand(int command) override { return QLM730CheckCommand(command); }
    bool CheckCommandIndex(int command, BYTE index, bool flag) override
    {
        return QLM730CheckCommandIndex(command, index, flag);
    }
    bool OnDTMBOGetDeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                                      VARIANT_BOOL* action) override
    {
        // Passes the four pointers on unchanged; both the flags and the bool come from the shared
        // function.
        return QLM730DeviceStatusLayout(historical, category, description, action);
    }
};

// The class names itself as T, which makes the casts in the diagnosis forwarders valid. The device
// layer sits between it and QLM730Impl, so its overrides win.
class QLM730 : public QLM730Device<QLM730Impl<QLM730, QLM730Identity>> {};
// Differs from QLM730 in its identity alone; a change in QLM730Impl or QLM730Device affects both
// classes.
class QLM730I : public QLM730Device<QLM730Impl<QLM730I, QLM730IIdentity>> {};
