// The one message queue: posted messages (FIFO, postable from any thread), WM_QUIT,
// generated WM_PAINT and WM_TIMER, the pumps for tests and the modal loop.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/win32/clock.h"
#include "platform/win32/platlog.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// Gathers the work of one message loop in a single Queue and hands it out one message at a time.
// PeekMessage looks for a posted message, then the quit flag, then a window to paint, then a due
// timer; the loops and pumps are built on it and pass what they get to DispatchMessage. The mutex
// guards the posted messages and the quit state, while the timer and modal lists are used without
// it and so belong to the pumping thread. When nothing is ready, NextTimerDue tells how long to
// wait and WaitUntil spends that time.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
    uint64_t seq;
};

// Lives on the stack of one RunModalLoop call. The result stays IDCANCEL unless EndDialog or
// EndModalFor stores another.
struct ModalFrame {
    HWND dialog;
    bool ended = false;
    INT_PTR result = IDCANCEL;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<MSG> messages;
    // A flag rather than a message, so posted messages are delivered before it and a second
    // PostQuitMessage just replaces the code.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uint64_t timerSeq = 0;
    // Counts up with each new timer without a window, so the id of a killed one is not handed out
    // again.
    UINT_PTR nextThreadTimer = 0x7FF0;
    std::vector<ModalFrame*> modal;
    // Milliseconds a modal loop may spend waiting on timers before it gives up on its dialog.
    uint32_t modalIdleLimit = 60000;
    DWORD messageTime = 0;
};

Queue& Q()
{
    // Allocated once and not deleted, so it stays usable while static objects are destroyed at
    // exit.
    static Queue* q = new Queue();
    return *q;
}

uint64_t Now() { return GetClock().MonotonicMs(); }

bool Matches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg)
{
    // A window filter also lets messages of its child windows through. A range of 0, 0 means every
    // message.
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd))
        return false;
    if (minMsg == 0 && maxMsg == 0)
        return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

bool InRange(UINT message, UINT minMsg, UINT maxMsg)
{
    return (minMsg == 0 && maxMsg == 0) || (message >= minMsg && message <= maxMsg);
}

// Waits for the clock to reach 'due'. A virtual clock simply advances; on the system
// clock the wait wakes early when another thread posts.
void WaitUntil(uint64_t due)
{
    const uint64_t now = Now();
    if (due <= now)
        return;
    Clock& clock = GetClock();
    if (dynamic_cast<SystemClock*>(&clock)) {
        Queue& q = Q();
        std::unique_lock<std::mutex> lock(q.mutex);
        // The predicate ends the wait once a message or quit is there, so this can return before
        // due; callers look at the queue again.
        q.posted.wait_for(lock, std::chrono::milliseconds(due - now), [&] { return !q.messages.empty() || q.quit; });
    } else {
        // Sleep takes 32 bits, so a longer gap is capped instead of wrapping to a short one.
        clock.Sleep(static_cast<uint32_t>(std::min<uint64_t>(due - now, 0xFFFFFFFFu)));
    }
}

std::string DescribeDialog(HWND dialog)
{
    char buf[256];
    Window* w = Find(dialog);
    // A templated dialog reads like "Options" template 120, another window like "Options" 0. Long
    // captions are cut to fit the buffer.
    std::snprintf(buf, sizeof buf, "\"%s\"%s%u", w ? w->text.c_str() : "", w && w->dialog ? " template " : " ",
                  w && w->dialog ? w->dialog->templateId : 0u);
    return buf;
}

}  // namespace

void ForgetTimers(HWND hwnd)
{
    auto& timers = Q().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

// Stops the loops still running for this window. A result already stored by EndDialog is taken
// over, otherwise IDCANCEL stays; for that the window must still be known to Find.
void EndModalFor(HWND hwnd)
{
    for (ModalFrame* f : Q().modal) {
        if (f->dialog == hwnd && !f->ended) {
            f->ended = true;
            if (Window* w = Find(hwnd); w && w->dialog && w->dialog->ended)
                f->result = w->dialog->result;
        }
    }
}

}  // namespace orvplat::detail

using namespace orvplat::detail;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Queue& q = Q();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.messages.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), POINT{0, 0}});
    }
    // Notified after the lock is released, so the woken thread can take the mutex at once.
    q.posted.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    Queue& q = Q();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
    }
    q.posted.notify_all();
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags)
{
    Queue& q = Q();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    {
        std::unique_lock<std::mutex> lock(q.mutex);
        for (auto it = q.messages.begin(); it != q.messages.end();) {
            // Messages for destroyed windows are erased even on a peek without PM_REMOVE.
            if (it->hwnd && !IsWindow(it->hwnd)) {
                it = q.messages.erase(it);  // its window is gone
                continue;
            }
            if (Matches(*it, hwnd, minMsg, maxMsg)) {
                if (msg)
                    *msg = *it;
                if (remove)
                    q.messages.erase(it);
                return TRUE;
            }
            ++it;
        }
        // Quit is reported only without a window filter. Taking it clears the flag, so a nested
        // loop that takes it has to post it again for the outer loop.
        if (q.quit && !hwnd && InRange(WM_QUIT, minMsg, maxMsg)) {
            if (msg)
                *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), POINT{0, 0}};
            if (remove)
                q.quit = false;
            return TRUE;
        }
    }
    if (InRange(WM_PAINT, minMsg, maxMsg)) {
        if (HWND p = NextWindowToPaint(hwnd)) {
            if (msg)
                *msg = MSG{p, WM_PAINT, 0, 0, GetTickCount(), POINT{0, 0}};
            if (remove)
                ClearInvalid(p);  // a retrieved paint never comes back by itself
            return TRUE;
        }
    }
    if (InRange(WM_TIMER, minMsg, maxMsg)) {
        const uint64_t now = Now();
        Timer* best = nullptr;
        for (Timer& t : q.timers) {
            if (t.due > now || (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd)))
                continue;
            // The longest overdue timer wins; on a tie, the one created first.
            if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq))
                best = &t;
        }
        if (best) {
            if (msg)
                *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
                           static_cast<DWORD>(now), POINT{0, 0}};
            // Rearmed from now, not from the old due time, so missed periods shrink to one
            // message: with elapse 100 and due 100, a retrieval at 350 gives one WM_TIMER and the
            // next due time 450.
            if (remove)
                best->due = now + best->elapse;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT minMsg, UINT maxMsg)
{
    Queue& q = Q();
    for (;;) {
        // A local copy, so the WM_QUIT test works even when the caller passes no msg.
        MSG m;
        if (PeekMessage(&m, hwnd, minMsg, maxMsg, PM_REMOVE)) {
            if (msg)
                *msg = m;
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        uint64_t due;
        if (orvplat::NextTimerDue(due)) {
            WaitUntil(due);
            continue;
        }
        // Only another thread can bring work now.
        std::unique_lock<std::mutex> lock(q.mutex);
        // The predicate is tested under the lock before sleeping, so a message posted since the
        // peek above is not missed.
        q.posted.wait(lock, [&] { return !q.messages.empty() || q.quit; });
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    Queue& q = Q();
    q.messageTime = msg->time;
    CallScope scope;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a callback of a live timer is called; a posted WM_TIMER cannot name code.
        for (const Timer& t : q.timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
                // Copied before the call, because the callback may kill or add timers and so
                // invalidate t; the loop is left right after.
                TIMERPROC proc = t.proc;
                proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
                return 0;
            }
        }
        orvplat::LogFormat("DispatchMessage: WM_TIMER %lu with a callback of no live timer dropped",
                           static_cast<unsigned long>(msg->wParam));
        return 0;
    }
    Window* w = Find(msg->hwnd);
    if (!w)
        return 0;
    const LRESULT r = CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // Uses the handle and not w, since the window procedure may have destroyed the window.
    if (msg->message == WM_PAINT)
        ClearInvalid(msg->hwnd);
    return r;
}

BOOL TranslateMessage(const MSG*) { return TRUE; }

DWORD GetMessageTime() { return Q().messageTime; }

BOOL InSendMessage() { return FALSE; }

// Starts a timer, or restarts the one with the same window and id, which then keeps its place in
// ties.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue& q = Q();
    const UINT elapse = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    if (!hwnd) {
        bool known = false;
        // Without a window, the given id counts only if it names a live timer of that kind. The
        // first SetTimer(nullptr, 5, ...) yields 0x7FF0; passing 0x7FF0 later restarts that timer.
        for (const Timer& t : q.timers)
            known = known || (!t.hwnd && t.id == id && id != 0);
        if (!known)
            id = q.nextThreadTimer++;
    }
    for (Timer& t : q.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = Now() + elapse;
            // Zero means failure, so a window timer with id 0 reports 1; it is still stored and
            // killed under 0.
            return hwnd ? (id ? id : 1) : id;
        }
    }
    q.timers.push_back(Timer{hwnd, id, elapse, proc, Now() + elapse, q.timerSeq++});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = Q().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

// Records the result and marks the loop as ended. The dialog is not destroyed here, and
// RunModalLoop returns once control is back in it.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* w = Find(dialog);
    if (!w || !w->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialog->ended = true;
    w->dialog->result = result;
    bool modal = false;
    // Searched from the innermost loop outwards, so just the latest open frame of this dialog
    // ends.
    for (auto it = Q().modal.rbegin(); it != Q().modal.rend(); ++it) {
        if ((*it)->dialog == dialog && !(*it)->ended) {
            (*it)->ended = true;
            (*it)->result = result;
            modal = true;
            break;
        }
    }
    if (!modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

namespace orvplat {

// The time may already be past. Without timers dueMs is left untouched.
bool NextTimerDue(uint64_t& dueMs)
{
    const auto& timers = Q().timers;
    if (timers.empty())
        return false;
    dueMs = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                return a.due < b.due;
            })->due;
    return true;
}

int PendingTimerCount() { return static_cast<int>(Q().timers.size()); }

size_t PostedMessageCount()
{
    std::lock_guard<std::mutex> lock(Q().mutex);
    return Q().messages.size();
}

int PumpUntilIdle()
{
    constexpr int kLimit = 1000000;
    int count = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Taking quit cleared the flag. The break is needed too, or the same quit would be
            // fetched again and again.
            PostQuitMessage(static_cast<int>(m.wParam));  // left for the program's own loop
            break;
        }
        DispatchMessage(&m);
        if (++count >= kLimit) {
            LogFormat("PumpUntilIdle: stopped after %d messages; something keeps posting", count);
            break;
        }
    }
    return count;
}

// Steps from one due time to the next so that timers fire in order. On a virtual clock at 0, a 100
// ms timer and PumpFor(250) fire at 100 and 200; 300 lies beyond the end, so the clock then moves
// to 250.
int PumpFor(uint32_t ms)
{
    const uint64_t end = Now() + ms;
    int count = PumpUntilIdle();
    uint64_t due;
    while (NextTimerDue(due) && due <= end) {
        WaitUntil(due);
        count += PumpUntilIdle();
    }
    WaitUntil(end);
    return count + PumpUntilIdle();
}

// Pumps for all windows until the dialog ends or is destroyed. With an empty queue it first asks
// the user agent to act, then waits for a timer, and finally cancels the dialog.
INT_PTR RunModalLoop(HWND dialog)
{
    Queue& q = Q();
    ModalFrame frame{dialog};
    q.modal.push_back(&frame);
    uint64_t waited = 0;
    while (!frame.ended && IsWindow(dialog)) {
        MSG m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // Posted again so that the loops around this one end as well.
                PostQuitMessage(static_cast<int>(m.wParam));
                frame.result = IDCANCEL;
                break;
            }
            if (!IsDialogMessage(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            continue;
        }
        UserAgent* agent = GetUserAgent();
        if (agent && agent->OnModalIdle(dialog)) {
            // An action of the agent counts as progress and restores the full waiting time.
            waited = 0;
            continue;
        }
        uint64_t due;
        // Stops a repeating timer from keeping the dialog open forever: with the default limit and
        // a 1000 ms timer on a virtual clock, 60 waits use up the 60000.
        if (NextTimerDue(due) && waited < q.modalIdleLimit) {
            const uint64_t before = Now();
            WaitUntil(due);
            waited += Now() - before;
            continue;
        }
        LogFormat("modal dialog %s: nothing left that could end it (no posted work, %s, no action of a user "
                  "agent); ended with IDCANCEL",
                  DescribeDialog(dialog).c_str(),
                  NextTimerDue(due) ? "timers ran past the modal idle limit" : "no timer");
        // As if the user pressed Escape; should the dialog not close, it is ended anyway.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        if (!frame.ended) {
            frame.ended = true;
            frame.result = IDCANCEL;
        }
    }
    // The frame is a local, so its pointer must leave the list before returning.
    q.modal.erase(std::remove(q.modal.begin(), q.modal.end(), &frame), q.modal.end());
    return frame.result;
}

bool IsModal(HWND dialog)
{
    for (ModalFrame* f : Q().modal) {
        if (f->dialog == dialog && !f->ended)
            return true;
    }
    return false;
}

// Includes loops that were ended but have not returned yet.
int ModalDepth() { return static_cast<int>(Q().modal.size()); }

void SetModalIdleLimit(uint32_t ms) { Q().modalIdleLimit = ms; }

uint32_t ModalIdleLimit() { return Q().modalIdleLimit; }

}  // namespace orvplat
