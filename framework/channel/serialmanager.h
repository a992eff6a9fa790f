// The order of a gateway's work: answers to its clients wait in a queue and are handed over one
// per message the hidden window receives (WM_USER + 1), never inside a client's own call; and
// requests that must not overlap (connects, whose tag the channel keeps until the answer is
// built) run one at a time, the later ones waiting their turn.
#pragma once

#include <deque>

#include "Fdt100.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/win32/atlwin.h"

namespace OrvFDT {

// The message the hidden window receives for each queued answer.
inline constexpr UINT kGatewayMsgResponse = WM_USER + 1;

class SerialManager {
public:
    SerialManager();
    virtual ~SerialManager();
    SerialManager(const SerialManager&) = delete;
    SerialManager& operator=(const SerialManager&) = delete;

    // The window the answers are posted to (also one whose creation failed: it has no handle).
    void AttachMsgWindow(CWindow* window) { m_window = window; }
    CWindow* GetAttachedMsgWindow() const { return m_window; }
    bool HasMsgWindow() const { return m_window && m_window->m_hWnd; }

    size_t QueuedAnswers() const { return m_answers.size(); }
    size_t WaitingRequests() const { return m_waiting.size(); }

protected:
    enum class AnswerKind { Connect, Disconnect, Transaction, Abort };
    struct Answer {
        CComPtr<IFdtCommunicationEvents> sink;
        AnswerKind kind = AnswerKind::Transaction;
        CComBSTR id;    // invoke id (abort: the communication reference)
        CComBSTR text;  // the answer document
    };
    // Queues an answer and posts its message; false when there is no window to post to.
    bool PostAnswer(IFdtCommunicationEvents* sink, AnswerKind kind, BSTR id, BSTR text);
    // Hands the oldest queued answer to its sink; false when none waits.
    bool DeliverNextAnswer();

    struct Request {
        CComPtr<IFdtCommunicationEvents> sink;
        CComBSTR invokeId;
        CComBSTR text;
    };
    bool SerialRunning() const { return m_running; }
    void SetSerialRunning(bool running) { m_running = running; }
    void QueueRequest(Request request) { m_waiting.push_back(std::move(request)); }
    bool TakeWaiting(Request& request);

private:
    CWindow* m_window = nullptr;
    std::deque<Answer> m_answers;
    std::deque<Request> m_waiting;
    bool m_running = false;
};

}  // namespace OrvFDT
