/*
 * Checks which handler a message reaches, and in which order, when it passes through message maps:
 * chained base maps, reflection to the control, command ranges, spin notifications, help and
 * exceptions. Handlers append to a trail, the tests act through orvplat::user or direct window
 * calls, and comparing the whole trail also proves that nothing else was called. The dialog
 * classes share template 1009, CCanvas stands for a plain window, and CCodeDialog covers data
 * exchange through an overridden window procedure. The objects live on the stack, so each test
 * destroys the window before its object goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "mfchelpers.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/exceptions.h"
#include "platform/win32/useractions.h"

namespace {

class MessageMapTest : public mfctest::MfcTest {};

// An edit that handles its own change notification, as a colour edit colours itself.
class CSelfEdit : public CEdit {
public:
    int changes = 0;
    bool passOn = false;
    // Only compared by value, so it just has to be non-null and recognisable.
    HBRUSH brush = reinterpret_cast<HBRUSH>(0x4711);

protected:
    afx_msg BOOL OnReflectedChange()
    {
        ++changes;
        return passOn ? FALSE : TRUE;  // FALSE lets the parent hear it too
    }
    // A null brush means the control does not answer, and the question goes on to the parent.
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) { return nCtlColor == CTLCOLOR_EDIT ? brush : nullptr; }
    DECLARE_MESSAGE_MAP()
};

// The EX form takes a handler that returns BOOL and so can let the notification through to the
// parent; the plain form would always keep it.
BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, &CSelfEdit::OnReflectedChange)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A base page with handlers its subclass inherits through the chained maps.
class CBasePage : public CDialog {
public:
    CBasePage() : CDialog(1009) {}
    std::vector<std::string> trail;
    CSelfEdit m_edit;
    CSpinButtonCtrl m_spin;

protected:
    // Attaches m_edit to the template's control during the first exchange inside Create. m_spin is
    // not bound here; the spin test creates it itself.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 3511, m_edit); }
    // Does not call CDialog::OnOK, so the page stays open after OK and the test can go on using
    // it.
    void OnOK() override { trail.push_back("base OK"); }
    afx_msg void OnContinue() { trail.push_back("continue"); }
    afx_msg void OnChangeCopy() { trail.push_back("parent heard 3511"); }
    afx_msg BOOL OnHelpInfo(HELPINFO* info)
    {
        // What the wizards do: a control of this page gets control help, else page help.
        const int id = info->iCtrlId;
        // The id alone is not enough: the item must also be a direct child of this page. Control
        // 3512 gives context 0x40000 + 3512; with no focused control the page help is asked for.
        if (id > 0 && ::GetParent(static_cast<HWND>(info->hItemHandle)) == m_hWnd)
            ::WinHelp(m_hWnd, "help\\orvfdt.hlp", HELP_CONTEXT, 0x40000 + id);
        else
            ::WinHelp(m_hWnd, "help\\orvfdt.hlp", HELP_CONTEXTPOPUP, 1);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// Naming CDialog as the base continues the search there, which is where IDOK is mapped to the
// virtual OnOK.
BEGIN_MESSAGE_MAP(CBasePage, CDialog)
    ON_BN_CLICKED(2091, &CBasePage::OnContinue)
    ON_EN_CHANGE(3511, &CBasePage::OnChangeCopy)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

class CDerivedPage : public CBasePage {
public:
    HBRUSH ownBrush = nullptr;

protected:
    void OnOK() override
    {
        // Recorded before the base call, so the trail shows the override running first.
        trail.push_back("derived OK");
        CBasePage::OnOK();
    }
    afx_msg void OnLogFilter(UINT id) { trail.push_back("filter " + std::to_string(id)); }
    // Hears the proposed step before the position changes, and a nonzero result vetoes it: 2 sets
    // 0 and goes through, 10 sets 1 and is refused.
    afx_msg void OnDelta(NMHDR* pNMHDR, LRESULT* pResult)
    {
        const auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
        trail.push_back("delta " + std::to_string(nm->iDelta));
        *pResult = nm->iDelta > 5;  // big steps are refused
    }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        // Other scroll codes are left out of the trail. The sender is a spin control and not a
        // scroll bar, so both pointers are compared as CWnd.
        if (nSBCode == SB_THUMBPOSITION)
            trail.push_back(std::string(reinterpret_cast<CWnd*>(pScrollBar) == &m_spin ? "spin " : "other ") +
                            std::to_string(nPos));
    }
    afx_msg void OnThrow() { AfxThrowUserException(); }
    DECLARE_MESSAGE_MAP()
};

// The command range includes both ends, 2300 and 2306, and one handler receives the actual id.
BEGIN_MESSAGE_MAP(CDerivedPage, CBasePage)
    ON_COMMAND_RANGE(2300, 2306, &CDerivedPage::OnLogFilter)
    ON_NOTIFY(UDN_DELTAPOS, 3600, &CDerivedPage::OnDelta)
    ON_WM_VSCROLL()
    ON_BN_CLICKED(3530, &CDerivedPage::OnThrow)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, MapsChainToTheirBaseAndVirtualHandlersDispatch)
{
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    orvplat::user::Click(page.m_hWnd, 2091);   // in the base's map
    orvplat::user::Click(page.m_hWnd, IDOK);   // in the dialog's map, reaching the override
    EXPECT_EQ(page.trail, (std::vector<std::string>{"continue", "derived OK", "base OK"}));
    // Controls without a member variable still come back as an object of their own class, while
    // 3511 must return the very m_edit bound by the exchange.
    EXPECT_TRUE(page.GetDlgItem(3510)->IsKindOf(RUNTIME_CLASS(CEdit)));
    EXPECT_TRUE(page.GetDlgItem(2502)->IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
    EXPECT_EQ(page.GetDlgItem(3511), &page.m_edit);
    page.DestroyWindow();
}

TEST_F(MessageMapTest, ControlsHandleReflectedNotificationsFirst)
{
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    // Setting the text raises EN_CHANGE. The edit keeps the first one for itself and passes on the
    // second, so the parent hears only "b".
    page.m_edit.SetWindowText("a");
    EXPECT_EQ(page.m_edit.changes, 1);
    EXPECT_TRUE(page.trail.empty());
    page.m_edit.passOn = true;
    page.m_edit.SetWindowText("b");
    EXPECT_EQ(page.trail, (std::vector<std::string>{"parent heard 3511"}));

    // Colours: the control answers its parent's WM_CTLCOLOREDIT itself.
    page.m_edit.Invalidate();
    // Invalidate only marks the edit; the brush is asked for when it paints, which this forces to
    // happen now.
    page.m_edit.UpdateWindow();
    EXPECT_EQ(orvplat::LastControlBrush(page.m_edit.m_hWnd), page.m_edit.brush);
    page.m_edit.SetReadOnly(TRUE);  // read-only edits ask as statics; this one leaves those to the parent
    page.m_edit.UpdateWindow();
    // CtlColor returns null for the static colour type, and neither page map has a colour handler.
    EXPECT_EQ(orvplat::LastControlBrush(page.m_edit.m_hWnd), nullptr);
    page.DestroyWindow();
}

TEST_F(MessageMapTest, MenuCommandsReachARangeHandler)
{
    class MenuAgent : public mfctest::Agent {
    public:
        // Picks the same item whatever menu is shown, as a user choosing "filter 2304" would.
        UINT ChooseMenuItem(const orvplat::MenuChoiceRequest&) override { return 2304; }
    } menuAgent;
    orvplat::ScopedUserAgent scope(menuAgent);
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id = 2300; id <= 2306; ++id)
        menu.AppendMenu(MF_STRING, id, "filter");
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, 0, 0, &page));
    // The chosen command is posted to the owner, not sent, so the trail stays empty until the
    // queue is pumped.
    orvplat::PumpUntilIdle();
    EXPECT_EQ(page.trail, (std::vector<std::string>{"filter 2304"}));
    page.DestroyWindow();
}

TEST_F(MessageMapTest, SpinNotificationsAndScrollsArriveWithTheirSender)
{
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    // Id 3600 must match the ON_NOTIFY entry, or OnDelta would not be called.
    ASSERT_TRUE(page.m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, CRect(0, 0, 10, 20), &page, 3600));
    page.m_spin.SetBuddy(page.GetDlgItem(3512));
    // The range goes first so that the position is judged against it. Neither call adds to the
    // trail.
    page.m_spin.SetRange32(0, 63);
    page.m_spin.SetPos32(10);
    EXPECT_TRUE(orvplat::user::Spin(page.m_spin.m_hWnd, 2));
    EXPECT_FALSE(orvplat::user::Spin(page.m_spin.m_hWnd, 10));
    // From 10, a step of 2 is announced, accepted and reported as position 12. The step of 10 is
    // announced and vetoed, so no scroll message follows and the position stays 12.
    EXPECT_EQ(page.trail, (std::vector<std::string>{"delta 2", "spin 12", "delta 10"}));
    EXPECT_EQ(page.m_spin.GetPos32(), 12);
    page.DestroyWindow();
}

TEST_F(MessageMapTest, ExceptionInAHandlerStopsAtTheWindow)
{
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    // Has to exist before the click, since the message is logged while the handler unwinds.
    orvplat::ScopedLogCapture log;
    // The click still counts as delivered: the exception is caught in the window's dispatch and
    // does not reach the test.
    EXPECT_TRUE(orvplat::user::Click(page.m_hWnd, 3530));
    EXPECT_TRUE(log.Contains("operation stopped")) << log.Text();
    EXPECT_TRUE(::IsWindow(page.m_hWnd));
    page.DestroyWindow();
}

TEST_F(MessageMapTest, HelpKeyAsksForTheFocusedControlsContext)
{
    CDerivedPage page;
    ASSERT_TRUE(page.Create(1009));
    orvplat::user::Focus(page.GetDlgItem(3512)->m_hWnd);
    // The first F1 finds 3512 focused; the second comes after the focus was taken away and must
    // end in the page help.
    orvplat::user::PressKey(page.m_hWnd, VK_F1);
    ::SetFocus(nullptr);
    orvplat::user::PressKey(page.m_hWnd, VK_F1);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(agent.help.size(), 2u);
    EXPECT_EQ(agent.help[0].data, 0x40000u + 3512);
    EXPECT_EQ(agent.help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(agent.help[0].file, "help\\orvfdt.hlp");
    EXPECT_EQ(agent.help[1].command, static_cast<UINT>(HELP_CONTEXTPOPUP));
    page.DestroyWindow();
}

// A window made with Create: creation, size and mouse messages by the map.
class CCanvas : public CWnd {
public:
    std::vector<std::string> trail;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // A window may be created without a name, and a null pointer must not be appended to a
        // string.
        trail.push_back(std::string("create ") + (cs->lpszName ? cs->lpszName : "(none)"));
        // The base result is passed on because -1 would abort the creation.
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { trail.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    afx_msg void OnLButtonDown(UINT, CPoint p) { trail.push_back("click " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    // The last call a window object gets. It records and does not delete, as the canvas is on the
    // stack and its trail is read afterwards.
    void PostNcDestroy() override { trail.push_back("gone"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCanvas, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(MessageMapTest, WindowMessagesReachTheirHandlers)
{
    wintest::Recorder parent;
    CWnd* host = CWnd::FromHandle(parent.hwnd());
    CCanvas canvas;
    ASSERT_TRUE(canvas.Create(nullptr, "BlockView", WS_VISIBLE, CRect(0, 0, 300, 200), host, 1005));
    canvas.MoveWindow(0, 0, 640, 480);
    orvplat::user::MouseDown(canvas.m_hWnd, 12, 34);
    canvas.DestroyWindow();
    // The first size arrives during Create, without any move. The window has no border, so its
    // client size equals the rectangle given.
    EXPECT_EQ(canvas.trail, (std::vector<std::string>{"create BlockView", "size 300x200", "size 640x480", "click 12,34",
                                                      "gone"}));
    EXPECT_FALSE(canvas.m_hWnd);
}

}  // namespace

namespace {

// A combo box whose window text is the code of its selection, so integer exchange moves codes.
class CCodedCombo : public CComboBox {
public:
    // Parallel to the items added in CCodeDialog::OnInitDialog: item i stands for codes[i], so
    // both lists must keep the same order and length.
    std::vector<int> codes{0, 1342, 57};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GETTEXT) {
            const int sel = GetCurSel();
            // Without a selection the text is "-1", which also keeps the negative index away from
            // codes.
            const std::string code = std::to_string(sel >= 0 ? codes[sel] : -1);
            return std::snprintf(reinterpret_cast<char*>(lParam), wParam, "%s", code.c_str());
        }
        if (message == WM_SETTEXT) {
            // Text that is no number reads as 0 and selects the item with code 0. An unknown code
            // leaves the selection unchanged.
            const int code = std::atoi(reinterpret_cast<const char*>(lParam));
            for (size_t i = 0; i < codes.size(); ++i) {
                if (codes[i] == code)
                    SetCurSel(static_cast<int>(i));
            }
            return TRUE;
        }
        return CComboBox::WindowProc(message, wParam, lParam);
    }
};

class CCodeDialog : public CDialog {
public:
    CCodeDialog() : CDialog(1009) {}
    CCodedCombo m_box;
    int m_code = 57;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The control must be attached first; only then does the text exchange pass through
        // CCodedCombo::WindowProc and move codes instead of item texts.
        DDX_Control(pDX, 3752, m_box);
        DDX_Text(pDX, 3752, m_code);
    }
    BOOL OnInitDialog() override
    {
        // The items go in before the base call, which runs the first exchange: selecting code 57
        // needs item 2 to exist. m_box is not attached yet, so the control is addressed by its id.
        for (const char* text : {"inH2O", "N", "%"})
            SendDlgItemMessage(3752, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        return CDialog::OnInitDialog();
    }
};

TEST_F(MessageMapTest, IntegerExchangeReadsACodedComboThroughItsWindowProcedure)
{
    CCodeDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    EXPECT_EQ(dlg.m_box.GetCurSel(), 2);  // code 57 selected its item
    ASSERT_TRUE(orvplat::user::SelectCombo(dlg.m_box.m_hWnd, 1));
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // Item 1 shows "N", but WM_GETTEXT answers "1342", and that is what the integer exchange
    // parses.
    EXPECT_EQ(dlg.m_code, 1342);  // four digits although the item text is one character
    dlg.DestroyWindow();
}

}  // namespace
