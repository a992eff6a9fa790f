/*
 * Runs a hidden window, a child control and a modal dialog built on the ATL window templates and
 * checks which message map entry takes each message. The handlers write into a trail, so the tests
 * compare order as well as arrival. Sent messages are handled at once, while posted ones and
 * timers wait until messages are pumped. A message without an entry, or one whose handler declines
 * it, goes on to a chained map or to the default procedure.
 */
#include <gtest/gtest.h>

#include "mfchelpers.h"
#include "platform/win32/atlwin.h"
#include "platform/win32/useractions.h"

namespace {

class TemplateWindowTest : public mfctest::MfcTest {};

// The hidden message window of a business object: timers and user messages by map.
class CHiddenWindow : public CWindowImpl<CHiddenWindow> {
public:
    // Grows in the order of handling, which differs from the order of the calls when a message is
    // posted.
    std::vector<std::string> trail;
    bool finalMessage = false;

    // WM_USER + 2 has no entry on purpose. ALT_MSG_MAP(1) opens a second, empty map that is
    // searched only when map 1 is asked for.
    BEGIN_MSG_MAP(CHiddenWindow)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_USER + 0, OnClosePO)
        MESSAGE_HANDLER(WM_USER + 1, OnDisconnect)
        MESSAGE_HANDLER(WM_USER + 3, OnMaybe)
    ALT_MSG_MAP(1)
    END_MSG_MAP()

    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        trail.push_back("timer " + std::to_string(wParam));
        return 0;
    }
    LRESULT OnClosePO(UINT, WPARAM, LPARAM, BOOL&)
    {
        trail.push_back("close");
        // An answer the default procedure would not give, so the sender can tell that the
        // handler's value came back.
        return 11;
    }
    LRESULT OnDisconnect(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
    {
        trail.push_back("disconnect " + std::to_string(wParam) + "," + std::to_string(lParam));
        return 0;
    }
    LRESULT OnMaybe(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        trail.push_back("maybe");
        bHandled = FALSE;  // leaves it to the default procedure
        // This value is lost: with bHandled false the search goes on, and the sender gets the
        // default procedure's 0.
        return 42;
    }
    void OnFinalMessage(HWND) override { finalMessage = true; }
};

TEST_F(TemplateWindowTest, HiddenWindowRoutesTimersAndUserMessagesThroughItsMap)
{
    CHiddenWindow w;
    RECT rc{0, 0, 100, 100};
    ASSERT_TRUE(w.Create(nullptr, rc, "MyAtlWindow", WS_POPUP));
    EXPECT_FALSE(w.IsWindowVisible());
    // An exact match: creating the window may add no style of its own, WS_VISIBLE least of all.
    EXPECT_EQ(w.GetStyle(), static_cast<DWORD>(WS_POPUP));
    char name[32];
    w.GetWindowText(name, sizeof name);
    EXPECT_STREQ(name, "MyAtlWindow");
    RECT r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r.right, 100);

    w.SetTimer(1, 500);
    // Posted before the messages below are sent, yet handled after them, because it waits for
    // PumpFor.
    w.PostMessage(WM_USER + 1, 7, 8);
    EXPECT_EQ(w.SendMessage(WM_USER + 0), 11);
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 0);   // no entry: the default procedure
    EXPECT_EQ(w.SendMessage(WM_USER + 3), 0);   // the handler declined
    // One second holds two ticks of the 500 ms timer, hence two timer entries at the end of the
    // trail.
    orvplat::PumpFor(1000);
    EXPECT_EQ(w.trail, (std::vector<std::string>{"close", "maybe", "disconnect 7,8", "timer 1", "timer 1"}));
    LRESULT result = 0;
    EXPECT_FALSE(w.ProcessWindowMessage(w.m_hWnd, WM_TIMER, 1, 0, result, 1));  // the alternate map is empty

    // A second window of the class reuses the class registered once.
    CHiddenWindow second;
    ASSERT_TRUE(second.Create(nullptr, rc, "MyAtlWindow", WS_POPUP));
    char a[64], b[64];
    GetClassName(w.m_hWnd, a, sizeof a);
    GetClassName(second.m_hWnd, b, sizeof b);
    EXPECT_STREQ(a, b);
    second.DestroyWindow();

    // Kept aside because m_hWnd is cleared when the window is destroyed, and the old handle is
    // still needed to ask about it.
    const HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_TRUE(w.finalMessage);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(w.m_hWnd);
}

// A control base and a subclass that adds to its map and chains to the base's.
template <class T>
class CControlBase : public CWindowImpl<T> {
public:
    // Shared by the handlers of the base and the subclass, so one list shows how their entries
    // interleave.
    std::vector<std::string> trail;
    BEGIN_MSG_MAP(CControlBase)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_COMMAND, OnBaseCommand)
    END_MSG_MAP()
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        trail.push_back("size " + std::to_string(LOWORD(lParam)));
        return 0;
    }
    LRESULT OnBaseCommand(UINT, WPARAM, LPARAM, BOOL&)
    {
        trail.push_back("base command");
        return 0;
    }
};

class CComposite : public CControlBase<CComposite> {
public:
    // Order counts: the subclass's own entries are tried first and the chain comes last. Command
    // 2801 stops at OnOK, while any other command goes on to OnBaseCommand.
    BEGIN_MSG_MAP(CComposite)
        COMMAND_ID_HANDLER(2801, OnOK)
        NOTIFY_HANDLER(2502, TVN_SELCHANGED, OnTree)
        CHAIN_MSG_MAP(CControlBase<CComposite>)
    END_MSG_MAP()
    LRESULT OnOK(WORD code, WORD id, HWND, BOOL&)
    {
        // The handler gets the notification code before the id. A button click has code 0, hence
        // "ok 2801/0".
        trail.push_back("ok " + std::to_string(id) + "/" + std::to_string(code));
        return 0;
    }
    LRESULT OnTree(int id, LPNMHDR, BOOL&)
    {
        trail.push_back("tree " + std::to_string(id));
        return 0;
    }
};

TEST_F(TemplateWindowTest, ChainedMapsHandleWhatTheSubclassLeaves)
{
    wintest::Recorder frame;
    CComposite c;
    RECT rc{0, 0, 200, 100};
    ASSERT_TRUE(c.Create(frame.hwnd(), rc, nullptr, WS_CHILD | WS_VISIBLE));
    HWND ok = CreateWindowEx(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE, 0, 0, 40, 14, c.m_hWnd,
                             reinterpret_cast<HMENU>(2801), nullptr, nullptr);
    HWND other = CreateWindowEx(0, WC_BUTTON, "Apply", WS_CHILD | WS_VISIBLE, 50, 0, 40, 14, c.m_hWnd,
                                reinterpret_cast<HMENU>(2800), nullptr, nullptr);
    orvplat::user::Click(ok);
    orvplat::user::Click(other);
    c.MoveWindow(0, 0, 300, 100);
    // No tree control is needed: the map entry looks only at the id and the code in this header.
    NMHDR hdr{nullptr, 2502, TVN_SELCHANGED};
    c.SendMessage(WM_NOTIFY, 2502, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(c.trail, (std::vector<std::string>{"size 200", "ok 2801/0", "base command", "size 300", "tree 2502"}));
    // Destroyed while the object still lives, as its map also receives the messages of the
    // destruction.
    c.DestroyWindow();
}

class CSmallDialog : public CDialogImpl<CSmallDialog> {
public:
    enum { IDD = 1101 };
    int inits = 0;
    BEGIN_MSG_MAP(CSmallDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnCloseCmd)
    END_MSG_MAP()
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        ++inits;
        // Posted and not sent, so the dialog finishes its start before the command arrives. The
        // dialog closes itself this way and the test needs no user.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return lParam;  // answers the init parameter: focus goes to the first control when it is TRUE
    }
    LRESULT OnCloseCmd(WORD, WORD id, HWND, BOOL&)
    {
        // The id given here becomes the answer of DoModal, IDOK in the test.
        EndDialog(id);
        return 0;
    }
};

TEST_F(TemplateWindowTest, DialogFromATemplateEndsThroughItsMap)
{
    CSmallDialog dlg;
    // TRUE travels as the init parameter to OnInitDialog, which hands it back as its own answer.
    EXPECT_EQ(dlg.DoModal(nullptr, TRUE), IDOK);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_FALSE(dlg.m_hWnd);
}

}  // namespace
