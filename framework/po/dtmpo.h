// The framework's presentation object: what a DTM's ActiveX presentation object does behind
// its COM shell (DTMPOImpl, framework/po/dtmpoimpl.h). The shell forwards every method of
// IDtmActiveXControl and IDtmOrvPO to the member named <Interface>_<Method> and returns its
// HRESULT. The frame dialogs (DTMPOStyleGuideDlg, DTMPOStyleGuideDlg2) are presentation
// objects with the navigation tree and the page host; pages reach all of this through their
// host (GetStyleGuideDlg) or their document's GetPO.
//
// Life cycle:
//   created      the shell exists; its window may be activated in a frame's window before or
//                after Init;
//   initialised  IDtmActiveXControl::Init attached it to the business object: the document
//                works on the business object's parameters; once the window exists as well,
//                the tree is built and the first page shown;
//   released     after PrepareToRelease (or the last release): pages and views are gone, the
//                business object is let go, and every further call is refused with
//                FDT_E_WRONGSTATE (result false) without touching anything.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/po/dtmpohook.h"
#include "platform/com/atlctl.h"
#include "platform/com/comptr.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/controls.h"
#include "platform/win32/geometry.h"

class CPropertyPage;
class CView;
struct IFdtDialog;

namespace OrvFDT {

class DTMBO;
class FDTXmtrDoc;
class PageHost;
class PageHostHooks;

// Map from a tree-group id to the tree item of that group (absent: no item).
typedef CMap<int, int, HTREEITEM, HTREEITEM> DTMPOTreeGroupMap;
// Maps of item ids: group -> last id, group -> default item, item -> diagnosis level.
typedef CMap<int, int, int, int> DTMPOItemMap;

// Window messages of the control's window the main frame dialog interprets.
enum : UINT {
    kDTMPOMsgUpdateTree = WM_USER + 200,   // the tree follows a change of state
    kDTMPOMsgUpdateData = WM_USER + 201,   // values came in: the pages are filled again
    kDTMPOMsgMeasureData = WM_USER + 202,  // a cyclic read came in
    kDTMPOMsgReselect = WM_USER + 203,     // the selection went with the tree: select anew
};
// The frame's navigation by id: shows what the view factory serves for the item id in wParam,
// also one the tree does not hold. Answers 1 when the page area shows it, else 0.
inline constexpr UINT kDTMPOMsgShowItem = WM_APP + 1;

// Commands of the page host's toolbar (OnClickedSimulate runs them as a click does); the
// toolbar's command ids are kDTMPOToolbarBase + command.
enum DTMPOCommand {
    cmdDownload = 2,      // writes the changed parameters to the device
    cmdUpload = 4,        // reads the whole data set from the device
    cmdAuditTrail = 9,    // shows the audit trail
    cmdLoadFile = 10,     // loads a data set from a parameter file
    cmdDeviceUpload = 12, // the device upload: the whole data set, then the document anew
    cmdHelp = 13,         // the help of the shown page
    cmdPrint = 17,        // the specification sheet while a factory page is shown, else the page
    cmdFactory = 20,      // opens or closes the factory tree
};
inline constexpr int kDTMPOToolbarBase = 2900;

// Control ids the framework gives the windows it creates in the control's window.
enum : int {
    kDTMPOTreeId = 2502,
    kDTMPOPageAreaId = 2503,
    kDTMPOToolbarId = 2504,
    kDTMPOHeaderBitmapId = 2505,
    kDTMPOHeaderTitleId = 2506,
    kDTMPOHeaderModelId = 2507,
    kDTMPOHeaderTagId = 2508,
    kDTMPOApplyId = 2800,
    kDTMPOOkId = 2801,
    kDTMPOCancelId = 2802,
};

class DTMPO : public DTMUtilities, public DTMPOControlStatusManager, public DTMPOHook {
public:
    // ---- the framework's bodies of the hook table
    void OnDTMPOConstruct() override;
    void OnDTMPOInitialize() override;
    void OnDTMPOMeasureData() override;
    void OnDTMPOUpdateData() override;
    void OnDTMPOOnlineStateChanged(bool online) override;
    void OnDTMPOCommandGroupLoaded(short group) override;
    void OnDTMPODetachFromBO() override;
    void OnDTMPOExchangeParamProgress(short percent, bool done) override;
    void OnDTMPOStartTimer(int task) override;
    void OnDTMPOStopTimer(int task) override;
    void OnReconnectDone(bool success) override;
    void OnUploadFinished(bool success) override;
    void OnDownloadFinished(bool success) override;
    void OnDeviceCommandFinished(DeviceCommand command, bool success) override;
    void OnParamChangedPO(CString name, databaseSource source, const VARIANT& value, CString storageStatusText,
                          paramStatus storageStatus, CString deviceStatusText, paramStatus deviceStatus) override;
    void OnDTMSettingChanged(CString ocxId) override;
    void OnUploadStart(bool byPresentationObject) override;
    void OnDownloadStart(bool byPresentationObject) override;
    void OnConnectState(LONG state) override;
    void OnCommunicationSetUploadFinished(bool success) override;
    void OnAfterConnectUploadStarted(bool success) override;
    void OnAfterConnectUploadFinished(bool success) override;
    bool OnPrepareToReleaseCommunication() override;
    void OnSubExchangeDone(bool upload, bool lastRequest, const std::list<CString>& names, short error) override;
    void OnCancelIODone(bool upload) override;
    void OnInvokeFunction(LONG functionId) override;
    bool OnBOUpDownloadRequest(bool upload) override;
    void OnTrendParameterHandling() override;
    void OnReceiveMessage(CString message) override;
    void OnSetAuditTrailCurrentFocus(bool current) override;
    void OnLockDataSet(bool success) override;
    void OnUnlockDataSet(bool success) override;

    // ---- COM forwarding targets
    HRESULT IDtmActiveXControl_Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result);
    HRESULT IDtmActiveXControl_PrepareTorelease(VARIANT_BOOL* result);
    HRESULT IDtmOrvPO_OnUploadFinished(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnDownloadFinished(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_NavigationContext(IDtmOrvPONavigation* navigation);
    HRESULT IDtmOrvPO_OnRegisteredParametersChanged(LONG cycle);
    HRESULT IDtmOrvPO_OnOnlineStateChanged(VARIANT_BOOL online);
    HRESULT IDtmOrvPO_OnCommandGroupLoaded(SHORT group);
    HRESULT IDtmOrvPO_OnDeviceCommandFinished(DeviceCommand command, VARIANT_BOOL result);
    HRESULT IDtmOrvPO_OnParamChanged(BSTR name, databaseSource source, VARIANT value, BSTR storageStatusText,
                                     paramStatus storageStatus, BSTR deviceStatusText, paramStatus deviceStatus);
    HRESULT IDtmOrvPO_OnDTMSettingChanged(BSTR ocxid);
    HRESULT IDtmOrvPO_OnReceiveMessage(BSTR message);
    HRESULT IDtmOrvPO_SetAuditTrailCurrentFocus(VARIANT_BOOL current);
    HRESULT IDtmOrvPO_OnReconnectDone(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnExchangeParamProgress(SHORT percent, VARIANT_BOOL done);
    HRESULT IDtmOrvPO_OnStartPOTimer(SHORT task);
    HRESULT IDtmOrvPO_OnStopPOTimer(SHORT task);
    HRESULT IDtmOrvPO_OnLockDataSet(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnUnlockDataSet(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnConnectState(LONG state);
    HRESULT IDtmOrvPO_OnGetOCXId(BSTR* ocxid);
    HRESULT IDtmOrvPO_OnSetParentOCXId(BSTR ocxid);
    HRESULT IDtmOrvPO_OnUploadStart(VARIANT_BOOL byPresentationObject);
    HRESULT IDtmOrvPO_OnDownloadStart(VARIANT_BOOL byPresentationObject);
    HRESULT IDtmOrvPO_OnCommunicationSetUploadFinished(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnAfterConnectUploadStarted(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnAfterConnectUploadFinished(VARIANT_BOOL success);
    HRESULT IDtmOrvPO_OnCancelIODone(VARIANT_BOOL upload);
    HRESULT IDtmOrvPO_OnInvokeFunction(LONG functionId);
    HRESULT IDtmOrvPO_OnPrepareToReleaseCommunication(VARIANT_BOOL* success);
    HRESULT IDtmOrvPO_OnSubExchangeDone(VARIANT_BOOL upload, VARIANT_BOOL lastRequest, SAFEARRAY** names, SHORT error);
    HRESULT IDtmOrvPO_OnBOUpDownloadRequest(VARIANT_BOOL upload, VARIANT_BOOL* result);

    // ---- the COM object's life and drawing
    HRESULT OnFinalConstruct();
    void OnFinalRelease();
    // The framework's part of the control's drawing (its children are windows).
    HRESULT OnDraw(ATL_DRAWINFO& di);
    // The shell tells when its window exists and when it goes.
    void OnControlWindowCreated(HWND window);
    void ConnectXmtrDoc(FDTXmtrDoc* doc);
    FDTXmtrDoc* GetXmtrDoc() const { return m_doc; }
    // The language of the resource libraries: the business object's, the user's before Init.
    LANGID languageId();
    // Shows an error text through the frame's user dialog (a message).
    void ErrorMessage(CString text);
    bool IsInitialised() const { return m_state == stateInitialised; }
    bool IsReleased() const { return m_state == stateReleased; }

    // ---- business object, user dialog, identity
    // The frame's user dialog: kind 0 a message (answers 1), 1 a yes/no question (1 yes, 0 no).
    int IFdtDialog_UserDialog(CString text, int kind);
    // The business object's interface with a reference the caller releases, or null.
    IDtmOrvBO* GetDtm();
    // This object's id with the business object: the first argument of every IDtmOrvBO call.
    CString GetOCXId() const { return m_ocxId; }
    CString GetSystemTag() const { return m_systemTag; }
    CString GetSubDevice() const { return m_subDevice; }
    BusCategory GetBusCategory() const { return m_busCategory; }
    CString GetInvokeId() const { return m_invokeId; }
    CString GetFunctionCall() const { return m_functionCall; }
    bool isonline();
    // False makes pages refuse file dialogs and printing.
    bool privatedialogenabled();
    bool TestFunction(CString interfaceName, CString methodName, CString input, CString& output);
    void TraceMessage(CString text);
    void AuditTrailFunctionEvent(CString text);

    // ---- cyclic reading and uploads
    // The names are read on the business object's cyclic timer (with those the shown page
    // and view name) and the shown page's SetValues runs after each read.
    void RegisterCyclicParameter(const std::list<CString>& names, LONG cycle);
    void RegisterCyclicParameter(const CStringList& names, LONG cycle);
    void RegisterCyclicParameter(const CStringArray& names, LONG cycle);
    void UnregisterCyclicParameter();
    // Reads the names from the device; the shown page is filled when they came. False when
    // the read failed or no device is connected.
    bool UploadParameterList(const std::list<CString>& names);
    bool UploadParameterList(const CStringList& names);
    bool UploadParameterList(const CStringArray& names);
    void SetConfirmationUpdate(bool update);
    // The display texts of a parameter: its value as a person reads it (an enumeration's code
    // as its text), its unit and its label. False for a parameter the description lacks.
    bool GetParameterInfo(CString name, CString& value, CString& unit, CString& label);
    bool GetParameterDataType(CString name, int& type);

    // ---- download behaviour, DTM settings, live blocks
    bool SetParameterDownloadBehavior(CString name, DownloadBehaviour behaviour);
    bool SetParameterTokenString(CString name, CString codedList);
    DWORD GetFromDTMSetting();
    void SetToDTMSetting(DWORD setting);
    short GetRequestBlockSize();
    void SetRequestBlockSize(short size);
    bool GetDtmDeviceType(LONG& deviceType, LONG& subDeviceType);
    bool SetDtmDeviceType(LONG deviceType, LONG subDeviceType);
    bool LoadDefaultFromFile(CString name, bool relative);
    // Tells the business object that the DTM settings changed.
    bool DTMSettingChanged();
    // Bit n of the registry manager's setting mask (2: the access code setting).
    bool IsSettingEnable(int n);
    bool GetNextDeviceFlag();
    void SetNextDeviceFlag(bool nextDevice);
    // Whether the function block of that index is live: from the device's block list, while
    // the device runs with FOUNDATION Fieldbus H1.
    bool GetLiveBlocks(int blockIndex);

    // ---- trend pictures, add/remove step
    int GetAddRemoveStep();
    void SetAddRemoveStep(int step);
    // Keeps a copy of the picture in slot 0 or 1 (the caller keeps its own); null removes it.
    void SetTrendView(int slot, HBITMAP bitmap);
    // A copy of the picture of that slot, which the caller deletes; null when there is none.
    void GetTrendView(int slot, HBITMAP& bitmap);

    // ---- the tree and the page host (the frame dialogs' API; pages call it on their host)
    DTMPOTreeGroupMap& OnGetTreeGroup();
    HTREEITEM OnInsertTreeItem(CString caption, HTREEITEM parent, int id, HTREEITEM after);
    // Inserts an item page; its page is created at once through the page factory.
    HTREEITEM OnInsertItemPage(CString caption, HTREEITEM parent, int id, HTREEITEM after);
    void OnDeleteItemPage(HTREEITEM& item, int id);
    void OnDeleteTreeItem(HTREEITEM& item);
    HTREEITEM OnGetTreeItem(int id, HTREEITEM parent);
    HTREEITEM OnGetSelectedItem();
    HTREEITEM OnGetParentItem(HTREEITEM item);
    void OnSetItemData(HTREEITEM item, int id);
    void OnSetTreeItemText(HTREEITEM item, CString caption);
    bool OnGetFactoryOpen();
    bool OnGetFactorySettingReady();
    void OnSetFactoryOpen(bool open);
    // The page the host holds for an item page, or null.
    CPropertyPage* OnGetPage(int itemId);
    void OnCreateScrollView(CView* view, int id, int kind, int itemId);
    void OnCreateAuditTrail(CPropertyPage* page, int dlgId);
    CPropertyPage* OnGetAudittrailPage();
    CPropertyPage* OnGetCurrentPage();
    CView* OnGetCurrentView();
    int OnGetPageType();
    // The item id of what the page area shows, -1 for nothing.
    int OnGetCurrentItem();
    // Replaces a one-letter selector with the factory access code; false for an unknown one.
    bool OnValidateFactoryAccess(CString& text);
    // Clamps a rectangle to the page area's size.
    void OnPageWithinDefaultSize(CRect& rect);
    // Code 8 gives the navigation tree the state a page last asked for (EnableNavigationTree).
    void OnDTMPOWindowUpdate(int code, int a = 3, int b = 256, int c = 0);
    // A page holds (false) or frees (true) the navigation tree for an action of its own; the
    // tree, OK, Apply and the toolbar follow at the next window update 8.
    void EnableNavigationTree(bool enable) { m_navigationTree = enable; }
    bool NavigationTreeEnabled() const { return m_navigationTree; }
    // Runs a toolbar command at once, as a click on its button does.
    void OnClickedSimulate(int command);
    bool OnGetIOCancelled() const;
    bool OnGetLoadSaveFileSuccess() const;
    void OnDTMPOStyleGuideWizardBegin();
    void OnDTMPOStyleGuideWizardError();
    void OnDTMPOStyleGuideWizardEnd();
    // Selects the item of that id (true when it exists), as a click in the tree does.
    bool SelectItem(int itemId);
    // Shows an item by its id, also one outside the tree (kDTMPOMsgShowItem).
    bool ShowItem(int itemId);
    // Apply, OK, Cancel as their buttons do; Apply answers whether it was done.
    bool OnApply();
    void OnOK();
    void OnCancel();
    // The requests the framework issued, in order (code, sub-code in), for traces and tests.
    const std::vector<std::pair<int, int>>& IssuedRequests() const { return m_requests; }

    // ---- window routing: messages of the control's window that the shell hands on
    LRESULT OnDTMPOMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDTMPONotify(int ctrlId, NMHDR* header, bool& handled);
    // How many messages of a kind were handed on (notifications count as WM_NOTIFY), for
    // traces and tests.
    int GetHandledMessageCount(UINT msg) const;

protected:
    enum State { stateCreated, stateInitialised, stateReleased };

    DTMPO();
    ~DTMPO();
    // The frame dialog names the hooks of its slots 41 to 50 to the page host.
    void SetPageHostHooks(PageHostHooks* hooks);
    // Issues a request to the presentation object's request hook (and records it).
    void Request(int code, RequestRecord* record);
    bool Live() const { return m_state != stateReleased; }
    // The page host while the object is not released, else null.
    PageHost* Host() const { return Live() ? m_host.get() : nullptr; }

private:
    friend class PageHost;

    // Answers a call in the released state: FDT_E_WRONGSTATE, the result false.
    static HRESULT Refuse(VARIANT_BOOL* result = nullptr);
    void Release();
    DTMBO* Framework() const { return m_framework; }
    // The names read cyclically: those registered and those the shown page or view names.
    void UpdateCyclicRegistration();
    std::list<CString> PolledNames();

    State m_state = stateCreated;
    FDTXmtrDoc* m_doc = nullptr;
    CComPtr<IDtm> m_dtm;
    CComPtr<IDtmOrvBO> m_bo;
    DTMBO* m_framework = nullptr;  // the business object's framework part (held through m_dtm)
    CComPtr<IUnknown> m_container;
    CComPtr<IXMLManager> m_xmlManager;
    CComPtr<IDtmOrvPONavigation> m_navigation;
    CString m_ocxId;
    CString m_parentOcxId;
    CString m_systemTag;
    CString m_subDevice;
    CString m_invokeId;
    CString m_functionCall;
    BusCategory m_busCategory = bcUnknown;
    LONG m_runningFunction = 0;
    bool m_online = false;

    std::list<CString> m_registered;  // RegisterCyclicParameter
    std::list<CString> m_registeredWithBO;
    LONG m_cycle = 1;
    bool m_navigationTree = true;  // EnableNavigationTree

    HBITMAP m_trend[2] = {nullptr, nullptr};
    PageHostHooks* m_hooks = nullptr;
    std::unique_ptr<PageHost> m_host;
    std::vector<std::pair<int, int>> m_requests;
    std::map<UINT, int> m_handled;
};

}  // namespace OrvFDT
