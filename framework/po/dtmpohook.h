// The bases of the framework's presentation object: its utilities, the colours of its status
// controls and the hook table, the framework's virtual operations in slot order. The frame
// dialogs (framework/po/dtmpostyleguidedlg.h) add the device-specific slots 41 to 50.
#pragma once

#include <list>

#include "OrvFdt2.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/window.h"

class CComModule;
struct IUnknown;

namespace OrvFDT {

class ResourceManager;

// Lists of names between the forms the business object and the pages pass.
class DTMUtilities {
public:
    // Appends the texts of a one-dimensional array of BSTR; other arrays add nothing.
    static void SafearrayToList(SAFEARRAY* array, CStringList& list);
    static void SafearrayToList(SAFEARRAY* array, std::list<CString>& list);
    // A new array of BSTR (the caller destroys it), or null for no names.
    static SAFEARRAY* ListToSafearray(const std::list<CString>& list);
};

// The colours of the presentation object's own static controls (the header and the page
// area frame); the statics of the pages answer their own WM_CTLCOLORSTATIC.
class DTMPOControlStatusManager {
public:
    // WM_CTLCOLORSTATIC of the control's window: the brush for one of the framework's
    // statics, with handled set; any other static is left to the window (handled false).
    LRESULT OnControlColorStatic(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

protected:
    DTMPOControlStatusManager() = default;
    ~DTMPOControlStatusManager();
    // The framework's statics, which show on white.
    void AddWhiteStatic(HWND control);
    void ClearWhiteStatics() { m_white.clear(); }

private:
    std::list<HWND> m_white;
    HBRUSH m_brush = nullptr;
};

// The framework's virtual operations of a presentation object, slots 1 to 40 in this order.
// "framework" marks a body the framework supplies (in DTMPO); the others the presentation
// object supplies.
class DTMPOHook {
public:
    // 1 framework: the object exists (final construction).
    virtual void OnDTMPOConstruct() = 0;
    // 2 framework: initialised by the frame and its window is there: the tree and the first
    // page are built.
    virtual void OnDTMPOInitialize() = 0;
    // 3 the presentation object's step just before the tree is built.
    virtual void OnDTMPOPrepare() = 0;
    // 4 framework: a cyclic read came in: the shown page and view follow it.
    virtual void OnDTMPOMeasureData() = 0;
    // 5 framework: values came from the device or a file: every page is filled again.
    virtual void OnDTMPOUpdateData() = 0;
    // 6 framework: the device was connected or disconnected.
    virtual void OnDTMPOOnlineStateChanged(bool online) = 0;
    // 7 framework: a command group's parameters were loaded.
    virtual void OnDTMPOCommandGroupLoaded(short group) = 0;
    // 8 framework: the link to the business object ends.
    virtual void OnDTMPODetachFromBO() = 0;
    // 9-11 framework: progress of an exchange, and the presentation object's timer tasks.
    virtual void OnDTMPOExchangeParamProgress(short percent, bool done) = 0;
    virtual void OnDTMPOStartTimer(int task) = 0;
    virtual void OnDTMPOStopTimer(int task) = 0;
    // 12 framework: a reconnection the presentation object asked for is done.
    virtual void OnReconnectDone(bool success) = 0;
    // 13-19 the presentation object: its window, its children, identity and resources.
    virtual bool IsControlWindow() = 0;
    virtual HWND GetControlItem(int id) = 0;
    virtual IUnknown* GetUnknown() = 0;  // no reference added
    virtual CComModule* GetModule() = 0;
    virtual ResourceManager* GetResourceManager() = 0;
    virtual bool LoadResourceDLLs(LONG languageId, bool report) = 0;
    virtual void NotifyText(CString text) = 0;
    // 20-35 framework: what the business object tells.
    virtual void OnUploadFinished(bool success) = 0;
    virtual void OnDownloadFinished(bool success) = 0;
    virtual void OnDeviceCommandFinished(DeviceCommand command, bool success) = 0;
    virtual void OnParamChangedPO(CString name, databaseSource source, const VARIANT& value, CString storageStatusText,
                                  paramStatus storageStatus, CString deviceStatusText, paramStatus deviceStatus) = 0;
    virtual void OnDTMSettingChanged(CString ocxId) = 0;
    virtual void OnUploadStart(bool byPresentationObject) = 0;
    virtual void OnDownloadStart(bool byPresentationObject) = 0;
    virtual void OnConnectState(LONG state) = 0;
    virtual void OnCommunicationSetUploadFinished(bool success) = 0;
    virtual void OnAfterConnectUploadStarted(bool success) = 0;
    virtual void OnAfterConnectUploadFinished(bool success) = 0;
    // Whether the presentation object lets the communication go.
    virtual bool OnPrepareToReleaseCommunication() = 0;
    virtual void OnSubExchangeDone(bool upload, bool lastRequest, const std::list<CString>& names, short error) = 0;
    virtual void OnCancelIODone(bool upload) = 0;
    virtual void OnInvokeFunction(LONG functionId) = 0;
    // Whether the presentation object agrees to an up- or download the business object runs.
    virtual bool OnBOUpDownloadRequest(bool upload) = 0;
    // 36 framework: the trend channels are registered with the business object.
    virtual void OnTrendParameterHandling() = 0;
    // 37-40 framework.
    virtual void OnReceiveMessage(CString message) = 0;
    virtual void OnSetAuditTrailCurrentFocus(bool current) = 0;
    virtual void OnLockDataSet(bool success) = 0;
    virtual void OnUnlockDataSet(bool success) = 0;

protected:
    DTMPOHook() = default;
    ~DTMPOHook() = default;
    DTMPOHook(const DTMPOHook&) = delete;
    DTMPOHook& operator=(const DTMPOHook&) = delete;
};

// The framework's record passed to a presentation object's request hook (slot 50, and 48 of
// the second frame dialog): a request that does not apply leaves it as it is.
struct RequestRecord {
    bool result = false;
    int value = 0;  // the sub-code in, some answers out
    CString text;
};

}  // namespace OrvFDT
