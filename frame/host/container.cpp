/*
 * Answers the calls a DTM makes to its frame: data set locks, save requests, opening and closing
 * controls, dialogs and event notifications. Most calls are recorded in one event log. Questions
 * go to the answer script, and windows, notes and progress go to callbacks the owner may leave
 * unset. Lock and unlock replies also return to the DTM as events, queued through a hidden window
 * so that they run after the DTM's own call. That needs a message loop on the thread that made the
 * window, and the DTM registered under its tag.
 */
#include "frame/host/container.h"

#include <algorithm>

#include "platform/com/combstr.h"

namespace orvframe {

namespace {

std::string Utf8(BSTR s) { return s ? orvplat::Utf8FromBstr(s) : std::string(); }

HRESULT Flag(VARIANT_BOOL* result, bool value)
{
    if (!result)
        return E_POINTER;
    *result = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace

// CreateInstance hands back an object with a count of zero, and the CComPtr takes the first
// reference. If creation fails, p stays null and so does the returned pointer.
CComPtr<FrameContainer> FrameContainer::New()
{
    CComObject<FrameContainer>* p = nullptr;
    CComObject<FrameContainer>::CreateInstance(&p);
    return CComPtr<FrameContainer>(p);
}

// Destroying the window also discards its posted messages, so no queued work runs against a dead
// container. DestroyWindow works only on the thread that created the window.
FrameContainer::~FrameContainer()
{
    if (m_eventWindow && ::IsWindow(m_eventWindow)) {
        ::SetWindowLongPtr(m_eventWindow, GWLP_USERDATA, 0);
        ::DestroyWindow(m_eventWindow);
    }
}

// Forgetting the tag first keeps one entry per tag. A null DTM, or one without IFdtEvents, leaves
// the tag unknown, and its lock events are then dropped.
void FrameContainer::Know(const std::string& tag, IUnknown* dtm)
{
    Forget(tag);
    CComPtr<IFdtEvents> events;
    // The local CComPtr releases its reference on return, so the stored pointer is valid only
    // while someone else holds the DTM. Call Forget before the DTM is let go.
    if (dtm && SUCCEEDED(dtm->QueryInterface(IID_IFdtEvents, reinterpret_cast<void**>(&events))) && events)
        m_known.emplace_back(tag, events.p);  // no reference kept: see Forget
}

void FrameContainer::Forget(const std::string& tag)
{
    m_known.erase(std::remove_if(m_known.begin(), m_known.end(), [&](const auto& k) { return k.first == tag; }),
                  m_known.end());
}

IFdtEvents* FrameContainer::EventsOf(const std::string& tag) const
{
    for (const auto& [known, events] : m_known)
        if (known == tag)
            return events;
    return nullptr;
}

namespace {

constexpr UINT kRunLater = WM_USER + 1;
const char* const kEventWindowClass = "OrvFrameEvents";

}  // namespace

LRESULT CALLBACK FrameContainer::EventWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kRunLater)
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    auto* self = reinterpret_cast<FrameContainer*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!self)
        return 0;
    // The window goes with the container, and its queued work with it.
    std::vector<std::function<void()>> work;
    // Swapping first lets the work call Later again without disturbing this loop; the new item
    // gets its own message. If two items are queued before the loop runs, the first message does
    // both and the second finds an empty list.
    work.swap(self->m_later);
    for (std::function<void()>& w : work)
        w();
    return 0;
}

// Queues work to run from the message loop, creating the window on first use. If the window can't
// be made, the work is dropped.
void FrameContainer::Later(std::function<void()> work)
{
    if (!m_eventWindow) {
        WNDCLASS wc{};
        wc.lpfnWndProc = EventWindowProc;
        wc.lpszClassName = kEventWindowClass;
        ::RegisterClass(&wc);  // fails harmlessly once registered
        m_eventWindow = ::CreateWindowEx(0, kEventWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        if (!m_eventWindow)
            return;
        ::SetWindowLongPtr(m_eventWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    m_later.push_back(std::move(work));
    ::PostMessage(m_eventWindow, kRunLater, 0, 0);
}

void FrameContainer::Note(const std::string& line)
{
    if (note)
        note(line);
}

HRESULT FrameContainer::Record(const char* what, BSTR tag, const std::string& detail)
{
    m_events.push_back({what, Utf8(tag), detail});
    return S_OK;
}

// Searches from the newest entry, so a reused invoke id reports its latest result: 1 for success,
// 0 for failure, -1 while nothing has finished under that id.
int FrameContainer::Completion(const std::string& invokeId) const
{
    for (auto it = m_completions.rbegin(); it != m_completions.rend(); ++it)
        if (it->first == invokeId)
            return it->second ? 1 : 0;
    return -1;
}

bool FrameContainer::Locked(const std::string& tag) const
{
    return std::find(m_locked.begin(), m_locked.end(), tag) != m_locked.end();
}

// ---- IFdtContainer -------------------------------------------------------------------------

STDMETHODIMP FrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    // One frame, one user: the lock is granted at once, and the answer comes as the event.
    const std::string tag = Utf8(systemTag);
    // A tag is held at most once, so locks don't nest: after two locks, one unlock frees it.
    if (!Locked(tag))
        m_locked.push_back(tag);
    Record("lock", systemTag);
    // The tag is copied and looked up only when the work runs, so a DTM forgotten in the meantime
    // is skipped rather than called through a stale pointer.
    Later([this, tag] {
        if (IFdtEvents* events = EventsOf(tag))
            events->OnLockDataSet(CComBSTR(tag.c_str()), VARIANT_TRUE);
    });
    return Flag(result, true);
}

STDMETHODIMP FrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    const std::string tag = Utf8(systemTag);
    // Must be read before the erase. Unlocking a tag that was never locked returns false and sends
    // the event with VARIANT_FALSE.
    const bool held = Locked(tag);
    m_locked.erase(std::remove(m_locked.begin(), m_locked.end(), tag), m_locked.end());
    Record("unlock", systemTag);
    Later([this, tag, held] {
        if (IFdtEvents* events = EventsOf(tag))
            events->OnUnlockDataSet(CComBSTR(tag.c_str()), held ? VARIANT_TRUE : VARIANT_FALSE);
    });
    return Flag(result, held);
}

STDMETHODIMP FrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    // The frame saves the project when the command is done.
    Record("save request", systemTag);
    return Flag(result, true);
}

STDMETHODIMP FrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    Record("open control", systemTag, Utf8(functionCall));
    // Checked before the callback runs, so no control is opened whose outcome can't be reported.
    if (!result)
        return E_POINTER;
    // Without an openControl callback the request is refused, whereas a close request without its
    // callback counts as done.
    return Flag(result, openControl && openControl(Utf8(systemTag), Utf8(functionCall)));
}

STDMETHODIMP FrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    Record("close control", nullptr, Utf8(invokeId));
    if (!result)
        return E_POINTER;
    return Flag(result, !closeControl || closeControl(Utf8(invokeId)));
}

STDMETHODIMP FrameContainer::GetXmlSchemaPath(BSTR* result)
{
    // An empty path yields a null string with S_OK. Otherwise Detach passes ownership to the
    // caller, who must free the BSTR.
    if (!result)
        return E_POINTER;
    *result = schemaPath.empty() ? nullptr : CComBSTR(schemaPath.c_str()).Detach();
    return S_OK;
}

// ---- IFdtDialog ----------------------------------------------------------------------------

STDMETHODIMP FrameContainer::UserDialog(BSTR header, BSTR message, LONG kind, LONG* answer)
{
    if (!answer)
        return E_POINTER;
    std::string text = Utf8(message);
    // Keeps the note on one line, and the script is asked with this flattened text: "Write\nnow?"
    // is matched as "Write now?".
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string title = Utf8(header);
    const std::string shown = title.empty() ? text : title + ": " + text;
    Record(kind == 1 ? "question" : "message", nullptr, text);
    // Only kind 1 is a question; any other kind is noted and acknowledged with 1 without
    // consulting the script.
    if (kind != 1) {
        Note("DTM message: " + shown);
        *answer = 1;
        return S_OK;
    }
    const UserScript::Answer a = script.Ask(text, static_cast<int>(kind));
    *answer = a.yes ? 1 : 0;
    if (a.scripted) {
        Note("DTM question: " + shown + " -> " + (a.yes ? "yes" : "no"));
    } else {
        // Remembers questions the script had no answer for, apart from those it answered.
        m_defaults.push_back(text);
        Note("DTM question: " + shown + " -> no (no answer given; the safe default was taken)");
    }
    return S_OK;
}

// ---- IDtmEvents ----------------------------------------------------------------------------

STDMETHODIMP FrameContainer::OnParameterChanged(BSTR systemTag, BSTR) { return Record("parameters changed", systemTag); }

STDMETHODIMP FrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Record(online == VARIANT_TRUE ? "online" : "offline", systemTag);
}

STDMETHODIMP FrameContainer::OnUploadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success)
{
    // Stored under the invoke id, which is how Completion learns that the transfer has ended.
    m_completions.emplace_back(Utf8(invokeId), success == VARIANT_TRUE);
    return Record(success == VARIANT_TRUE ? "upload finished" : "upload failed", systemTag, Utf8(invokeId));
}

STDMETHODIMP FrameContainer::OnDownloadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success)
{
    m_completions.emplace_back(Utf8(invokeId), success == VARIANT_TRUE);
    return Record(success == VARIANT_TRUE ? "download finished" : "download failed", systemTag, Utf8(invokeId));
}

STDMETHODIMP FrameContainer::OnPreparedToRelease(BSTR systemTag) { return Record("prepared to release", systemTag); }

STDMETHODIMP FrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Record("prepared to release communication", systemTag);
}

// Goes to the event log only; Completion knows nothing of invoked functions.
STDMETHODIMP FrameContainer::OnInvokedFunctionFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success)
{
    return Record(success == VARIANT_TRUE ? "function finished" : "function failed", systemTag, Utf8(invokeId));
}

// Hiding the progress display is passed on as an empty title. Progress isn't added to the event
// log.
STDMETHODIMP FrameContainer::OnProgress(BSTR, BSTR title, SHORT, VARIANT_BOOL show)
{
    m_progress = show == VARIANT_TRUE ? Utf8(title) : std::string();
    if (progress)
        progress(m_progress);
    return S_OK;
}

// The text is kept in the error list as well as noted and logged, so errors can be told from other
// events.
STDMETHODIMP FrameContainer::OnErrorMessage(BSTR systemTag, BSTR message)
{
    m_errors.push_back(Utf8(message));
    Note("DTM error: " + Utf8(message));
    return Record("error message", systemTag, Utf8(message));
}

}  // namespace orvframe
