/*
 * Pins down the order of posted and sent messages, the timers, and the modal dialog loops that run
 * on the same queue. Time comes from the fixture's virtual clock, which moves when a test advances
 * it, sleeps, or pumps for a period, and when a modal loop waits for a timer, so results are exact
 * to the millisecond. Recorder notes what a window receives. The modal tests share SmallDialog and
 * ScriptProc, whose behaviour is set by a Script passed as the init parameter.
 */
#include <gtest/gtest.h>

#include "platform/win32/dialogtemplate.h"
#include "platform/win32/useractions.h"
#include "platform/win32/useragent.h"
#include "winhelpers.h"

namespace {

using wintest::Recorder;

class QueueTest : public wintest::WinTest {};

TEST_F(QueueTest, PostedMessagesWaitInOrderWhileSentOnesArriveAtOnce)
{
    Recorder r;
    // Drops what the window received while it was being created.
    r.messages.clear();
    PostMessage(r.hwnd(), WM_USER + 1, 0, 0);
    PostMessage(r.hwnd(), WM_USER + 2, 0, 0);
    SendMessage(r.hwnd(), WM_USER + 3, 0, 0);
    EXPECT_EQ(r.messages, (std::vector<UINT>{WM_USER + 3}));
    EXPECT_EQ(orvplat::PostedMessageCount(), 2u);
    orvplat::PumpUntilIdle();
    std::vector<UINT> user;
    for (UINT m : r.messages) {
        // Pumping may also deliver system messages, whose numbers lie below WM_USER; the order of
        // those is not tested here.
        if (m >= WM_USER)
            user.push_back(m);
    }
    EXPECT_EQ(user, (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST_F(QueueTest, SendMessageReentersTheSameWindow)
{
    Recorder r;
    std::vector<int> trail;
    r.On([&](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT& res) {
        // False leaves a message to the default handling.
        if (msg != WM_USER)
            return false;
        trail.push_back(static_cast<int>(wp));
        // Sends from inside the handler, so the calls nest three deep before the first one
        // returns.
        if (wp < 3)
            SendMessage(h, WM_USER, wp + 1, 0);
        trail.push_back(-static_cast<int>(wp));
        res = static_cast<LRESULT>(wp) * 10;
        return true;
    });
    // Each level sets a result of its own: the inner calls return 30 and 20, the outermost 10.
    EXPECT_EQ(SendMessage(r.hwnd(), WM_USER, 1, 0), 10);
    EXPECT_EQ(trail, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST_F(QueueTest, TimerFiresWhenVirtualTimeReachesItsDueTime)
{
    Recorder r;
    ASSERT_EQ(SetTimer(r.hwnd(), 7, 100, nullptr), 7u);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(r.Count(WM_TIMER), 0);
    // One millisecond short of the 100 ms period, so nothing may fire yet.
    clock.Advance(99);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(r.Count(WM_TIMER), 0);
    clock.Advance(1);
    orvplat::PumpUntilIdle();
    ASSERT_EQ(r.Count(WM_TIMER), 1);

    // Periodic; missed periods come as one message, as on the platform.
    clock.Advance(350);
    orvplat::PumpUntilIdle();
    // The clock moved from 100 to 450, past the due times 200, 300 and 400, which merge into one
    // message: 1 + 1 = 2.
    EXPECT_EQ(r.Count(WM_TIMER), 2);

    // PumpFor lets time pass and delivers each period on the way.
    orvplat::PumpFor(300);
    // Here the time passes in steps, so the three periods within 300 ms arrive separately: 2 + 3 =
    // 5.
    EXPECT_EQ(r.Count(WM_TIMER), 5);
    EXPECT_TRUE(KillTimer(r.hwnd(), 7));
    orvplat::PumpFor(1000);
    EXPECT_EQ(r.Count(WM_TIMER), 5);
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(r.hwnd(), 7));
}

TEST_F(QueueTest, SleepAdvancesTheClockWithoutDispatching)
{
    Recorder r;
    SetTimer(r.hwnd(), 1, 1000, nullptr);
    const uint64_t before = GetTickCount64();
    Sleep(5000);
    EXPECT_EQ(GetTickCount64() - before, 5000u);
    EXPECT_EQ(r.Count(WM_TIMER), 0);
    orvplat::PumpUntilIdle();
    // Five periods went by during the sleep, yet one message arrives.
    EXPECT_EQ(r.Count(WM_TIMER), 1);
}

TEST_F(QueueTest, DestroyedWindowLosesItsPostedMessagesAndTimers)
{
    // Held by pointer so that the window can be destroyed in the middle of the test; the handle is
    // copied first, to be used after that.
    auto r = std::make_unique<Recorder>();
    const HWND h = r->hwnd();
    SetTimer(h, 1, 10, nullptr);
    PostMessage(h, WM_USER, 0, 0);
    r.reset();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(orvplat::PendingTimerCount(), 0);
    EXPECT_EQ(orvplat::PumpUntilIdle(), 0);
    // Posting to a destroyed window fails at once and queues nothing.
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
}

TEST_F(QueueTest, PostedTimerMessageCannotNameACallback)
{
    Recorder r;
    // Static because a lambda that converts to a TIMERPROC cannot capture.
    static int calls = 0;
    auto callback = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    orvplat::ScopedLogCapture log;
    // WM_TIMER carries its callback in lParam, but anyone can post that message. It must be run
    // only for a timer that exists, and none with id 3 does at this point.
    PostMessage(r.hwnd(), WM_TIMER, 3, reinterpret_cast<LPARAM>(static_cast<TIMERPROC>(callback)));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains("no live timer"));
    // The same id and callback, now registered, so the call goes through.
    SetTimer(r.hwnd(), 3, 10, callback);
    orvplat::PumpFor(10);
    EXPECT_EQ(calls, 1);
    KillTimer(r.hwnd(), 3);
}

// --- Modal loops on the one queue ---

orvplat::DialogTemplate SmallDialog()
{
    orvplat::DialogTemplate t;
    t.id = 42;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 100;
    t.cy = 50;
    t.caption = "modal";
    orvplat::DialogItem ok;
    ok.className = "button";
    ok.id = IDOK;
    ok.text = "OK";
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.x = 10;
    ok.y = 30;
    ok.cx = 40;
    ok.cy = 14;
    // Copies size and row from OK. It starts at x = 55, 5 units after OK ends at 10 + 40, and only
    // OK is the default button.
    orvplat::DialogItem cancel = ok;
    cancel.id = IDCANCEL;
    cancel.text = "Cancel";
    cancel.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    cancel.x = 55;
    t.items = {ok, cancel};
    return t;
}

// The dialog procedure of the modal tests: its behaviour comes from the init parameter.
struct Script {
    bool postOnInit = false;
    // 0 means that no timer is started.
    UINT timerMs = 0;
    bool periodic = false;
    int timers = 0;
    int commands = 0;
};

INT_PTR ScriptProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Null until WM_INITDIALOG has stored the pointer; lParam carries it in that message only, so
    // later messages read it from the window property.
    auto* s = static_cast<Script*>(GetProp(h, "script"));
    switch (msg) {
    case WM_INITDIALOG:
        SetProp(h, "script", reinterpret_cast<HANDLE>(lp));
        s = reinterpret_cast<Script*>(lp);
        // Posted and not ended here, so that the dialog closes from within its running loop.
        if (s->postOnInit)
            PostMessage(h, WM_USER + 5, 0, 0);
        if (s->timerMs)
            SetTimer(h, 1, s->timerMs, nullptr);
        return TRUE;
    case WM_USER + 5:
        EndDialog(h, IDOK);
        return TRUE;
    case WM_TIMER:
        ++s->timers;
        if (!s->periodic) {
            KillTimer(h, 1);
            // 77 is returned by neither button, so this result proves that the timer closed the
            // dialog.
            EndDialog(h, 77);
        }
        return TRUE;
    case WM_COMMAND:
        // Counts every command, so a test can tell a dialog that heard Cancel from one that was
        // closed silently.
        ++s->commands;
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)
            EndDialog(h, LOWORD(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(QueueTest, ModalDialogEndsFromAPostedMessage)
{
    Script s;
    s.postOnInit = true;
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, nullptr, ScriptProc,
                                             reinterpret_cast<LPARAM>(&s)),
              IDOK);
    EXPECT_EQ(orvplat::ModalDepth(), 0);
}

TEST_F(QueueTest, ModalLoopDeliversTimersOnTheVirtualClock)
{
    Script s;
    s.timerMs = 100;
    const uint64_t before = GetTickCount64();
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, nullptr, ScriptProc,
                                             reinterpret_cast<LPARAM>(&s)),
              77);
    // With no other work the loop moves the clock straight to the timer's due time, no further.
    EXPECT_EQ(GetTickCount64() - before, 100u);
}

TEST_F(QueueTest, ModalLoopWithNobodyToEndItAnswersCancelAndLogs)
{
    Script s;
    orvplat::ScopedLogCapture log;
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, nullptr, ScriptProc,
                                             reinterpret_cast<LPARAM>(&s)),
              IDCANCEL);
    EXPECT_EQ(s.commands, 1);  // it heard Cancel as if Escape was pressed
    EXPECT_TRUE(log.Contains("ended with IDCANCEL")) << log.Text();
}

TEST_F(QueueTest, EndlessTimerStopsAtTheModalIdleLimit)
{
    Script s;
    s.timerMs = 1000;
    // The periodic timer never ends the dialog, so only the idle limit can stop the loop.
    s.periodic = true;
    orvplat::ScopedLogCapture log;
    const uint64_t before = GetTickCount64();
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, nullptr, ScriptProc,
                                             reinterpret_cast<LPARAM>(&s)),
              IDCANCEL);
    EXPECT_EQ(GetTickCount64() - before, orvplat::ModalIdleLimit());
    // One tick for each full second up to the limit.
    EXPECT_EQ(s.timers, static_cast<int>(orvplat::ModalIdleLimit() / 1000));
    EXPECT_TRUE(log.Contains("modal idle limit")) << log.Text();
}

class ClickingAgent : public orvplat::UserAgent {
public:
    bool OnModalIdle(HWND dialog) override
    {
        ++idles;
        // The result of the click tells the loop whether the user did something.
        return orvplat::user::Click(dialog, IDOK);
    }
    int idles = 0;
};

TEST_F(QueueTest, UserAgentActsWhenTheModalDialogIsIdle)
{
    ClickingAgent agent;
    orvplat::ScopedUserAgent scope(agent);
    Script s;
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, nullptr, ScriptProc,
                                             reinterpret_cast<LPARAM>(&s)),
              IDOK);
    // The first click already ends the dialog, so the agent is not asked again.
    EXPECT_EQ(agent.idles, 1);
}

TEST_F(QueueTest, ModalDialogDisablesItsOwnerMeanwhile)
{
    Recorder owner;
    bool ownerEnabledInside = true;
    ClickingAgent agent;
    orvplat::ScopedUserAgent scope(agent);
    // Extends Script so that a single init parameter serves both the lambda and ScriptProc.
    struct Probe : Script {
        HWND owner;
        bool* seen;
    } s;
    s.owner = owner.hwnd();
    s.seen = &ownerEnabledInside;
    // Cannot capture, so the Probe pointer travels in lParam. The owner is checked from a posted
    // message, which is handled once the loop runs and before the idle agent clicks OK.
    auto proc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            auto* p = reinterpret_cast<Probe*>(lp);
            PostMessage(h, WM_USER + 9, 0, lp);
            (void)p;
        } else if (msg == WM_USER + 9) {
            auto* p = reinterpret_cast<Probe*>(lp);
            *p->seen = IsWindowEnabled(p->owner) != FALSE;
        }
        return ScriptProc(h, msg, wp, lp);
    };
    EXPECT_EQ(orvplat::DialogBoxFromTemplate(SmallDialog(), nullptr, owner.hwnd(), proc,
                                             reinterpret_cast<LPARAM>(&s)),
              IDOK);
    EXPECT_FALSE(ownerEnabledInside);
    // The owner has to be usable again once the dialog has returned.
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

}  // namespace
