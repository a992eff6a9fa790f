// The frame's container object as a DTM sees it: IFdtContainer (data-set lock, save and
// presentation-object requests), IFdtDialog (the user dialog, answered by the scripted user)
// and IDtmEvents (completions and state changes). Everything the DTM tells goes to the
// frame's event log; dialogs and error messages also go to the note sink (standard error in
// fdtframe).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "frame/host/userscript.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/win32/window.h"

namespace orvframe {

class FrameContainer : public IDispatchImpl<IFdtContainer, &IID_IFdtContainer, &LIBID_FDT100, 1, 0>,
                       public IDispatchImpl<IFdtDialog, &IID_IFdtDialog, &LIBID_FDT100, 1, 0>,
                       public IDispatchImpl<IDtmEvents, &IID_IDtmEvents, &LIBID_FDT100, 1, 0>,
                       public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(FrameContainer)
    COM_INTERFACE_ENTRY(IFdtContainer)
    COM_INTERFACE_ENTRY(IFdtDialog)
    COM_INTERFACE_ENTRY(IDtmEvents)
    COM_INTERFACE_ENTRY2(IDispatch, IFdtContainer)
    END_COM_MAP()

    // A new container with one reference.
    static CComPtr<FrameContainer> New();

    IFdtContainer* Container() { return static_cast<IFdtContainer*>(this); }

    // What the user answers; the default script answers nothing (safe defaults).
    UserScript script;
    // Receives one line per dialog, default taken and error message; null keeps them quiet.
    std::function<void(const std::string&)> note;
    // The schema folder the DTM may ask for ("" for its own).
    std::string schemaPath;
    // Receives the progress text the DTM shows ("" once it removes it); progress is no event.
    std::function<void(const std::string&)> progress;
    const std::string& Progress() const { return m_progress; }
    // Opens the presentation object a DTM asks for (system tag, function call) and answers
    // whether it opened; unset, the frame opens none.
    std::function<bool(const std::string& tag, const std::string& functionCall)> openControl;
    // Closes the presentation object of that invoke id; unset, nothing is open to close.
    std::function<bool(const std::string& invokeId)> closeControl;

    // The instance of a system tag hears the frame's events (IFdtEvents): the answers to its
    // data-set lock come as events after the request returned. The frame keeps no reference:
    // the instance is forgotten before it goes.
    void Know(const std::string& tag, IUnknown* dtm);
    void Forget(const std::string& tag);
    ~FrameContainer();

    struct Event {
        std::string what;  // "online", "upload finished", ...
        std::string tag;
        std::string detail;
    };
    const std::vector<Event>& Events() const { return m_events; }
    // The last completion of an upload or download with this invoke id: 1 success, 0 failure,
    // -1 none came.
    int Completion(const std::string& invokeId) const;
    // The error messages the DTM sent.
    const std::vector<std::string>& ErrorMessages() const { return m_errors; }
    // The questions answered with the safe default.
    const std::vector<std::string>& DefaultsTaken() const { return m_defaults; }
    bool Locked(const std::string& tag) const;

    // ---- IFdtContainer
    STDMETHODIMP LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHODIMP UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHODIMP SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHODIMP OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    STDMETHODIMP CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override;
    STDMETHODIMP GetXmlSchemaPath(BSTR* result) override;
    // ---- IFdtDialog
    STDMETHODIMP UserDialog(BSTR header, BSTR message, LONG kind, LONG* answer) override;
    // ---- IDtmEvents
    STDMETHODIMP OnParameterChanged(BSTR systemTag, BSTR parameters) override;
    STDMETHODIMP OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    STDMETHODIMP OnUploadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnDownloadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnPreparedToRelease(BSTR systemTag) override;
    STDMETHODIMP OnPreparedToReleaseCommunication(BSTR systemTag) override;
    STDMETHODIMP OnInvokedFunctionFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) override;
    STDMETHODIMP OnErrorMessage(BSTR systemTag, BSTR message) override;

private:
    HRESULT Record(const char* what, BSTR tag, const std::string& detail = {});
    void Note(const std::string& line);
    // Runs the work once the current call returned (a posted message of the frame's window).
    void Later(std::function<void()> work);
    // The events of the instance of that tag, or null.
    IFdtEvents* EventsOf(const std::string& tag) const;
    static LRESULT CALLBACK EventWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::vector<std::pair<std::string, IFdtEvents*>> m_known;
    std::vector<std::function<void()>> m_later;
    HWND m_eventWindow = nullptr;

    std::vector<Event> m_events;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_defaults;
    std::vector<std::string> m_locked;
    std::vector<std::pair<std::string, bool>> m_completions;
    std::string m_progress;
};

}  // namespace orvframe
