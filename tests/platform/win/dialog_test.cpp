/*
 * Opens dialogs from templates and checks data exchange, notification routing, modal endings and
 * layout by acting as the user. CLevelDialog is the instrumented page: several handlers append a
 * string to trail, so a test can compare the exact order in which they ran. Modeless tests call
 * Create, drive the controls, and finish with DestroyWindow, while modal ones set flags on the
 * object first and then judge DoModal's return value. Message boxes are read back from
 * agent.boxes, and some diagnostics from a scoped log capture.
 */
#include <gtest/gtest.h>

#include "mfchelpers.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dialog.h"
#include "platform/win32/useractions.h"

namespace {

// A small dialog on template 1009 with the exchange and handlers the pages use.
class CLevelDialog : public CDialog {
public:
    CLevelDialog() : CDialog(1009) {}

    // These starting values reach the controls when the dialog opens, and user edits come back
    // only through UpdateData(TRUE). Tests compare against them literally, for instance "100" and
    // "LT-101".
    float m_range = 100.0f;
    CString m_copy;
    BYTE m_byte = 7;
    CString m_tag = "LT-101";
    // Zero-based position in the radio group that starts at 3520, so 1 means button 3521 and -1
    // means no button is checked.
    int m_speed = 1;
    int m_auto = BST_CHECKED;
    int m_unit = 2;
    CComboBox m_unitBox;
    CTreeCtrl m_tree;
    // Filled by OnInitDialog and null before that; the handles are valid only while the tree
    // window exists.
    HTREEITEM m_items[3] = {};

    // m_postEnd and m_timerMs are read once, in OnInitDialog, so they must be set before the
    // dialog is opened. m_lockPage is read at each selection change and can be switched while it
    // is open.
    bool m_postEnd = false;
    UINT m_timerMs = 0;
    bool m_lockPage = false;
    int m_downloads = 0;
    std::vector<std::string> trail;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 3510, m_range);
        DDX_Text(pDX, 3511, m_copy);
        DDX_Text(pDX, 3512, m_byte);
        DDX_Text(pDX, 3513, m_tag);
        // Must directly follow the DDX_Text for the same control, because a validation failure is
        // reported against the control exchanged last. On loading it also sets the edit's typing
        // limit to 8.
        DDV_MaxChars(pDX, m_tag, 8);
        DDX_Radio(pDX, 3520, m_speed);
        DDX_Check(pDX, 3530, m_auto);
        // Attaches the member to the window on the first exchange, which is why m_unitBox and
        // m_tree are usable only after CDialog::OnInitDialog has run.
        DDX_Control(pDX, 3752, m_unitBox);
        DDX_CBIndex(pDX, 3752, m_unit);
        DDX_Control(pDX, 2502, m_tree);
    }

    BOOL OnInitDialog() override
    {
        // The entries must exist before the base call below, whose exchange selects index 2,
        // "bar"; with an empty list there would be nothing to select. They are sent by control id
        // because m_unitBox is not attached yet.
        for (const char* unit : {"inH2O", "mmH2O", "bar", "psi"})
            SendDlgItemMessage(3752, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        CDialog::OnInitDialog();
        m_items[0] = m_tree.InsertItem("Configuration");
        m_items[1] = m_tree.InsertItem("Input", m_items[0]);
        m_items[2] = m_tree.InsertItem("Output", m_items[0]);
        // This value returns as itemNew.lParam when the item is selected, so choosing "Output"
        // records "page:3".
        m_tree.SetItemData(m_items[2], 3);
        // Posted rather than sent, so OnFinish runs from the modal loop after initialisation has
        // completed.
        if (m_postEnd)
            PostMessage(WM_USER + 5);
        if (m_timerMs)
            SetTimer(1, m_timerMs);
        return TRUE;
    }

    // Reads the control, not m_range, which is still the old value until UpdateData(TRUE). The
    // trail entry is added before the copy is written, so "range:" precedes the nested "copy:"
    // entry.
    afx_msg void OnChangeRange()
    {
        CString s;
        GetDlgItemText(3510, s);
        trail.push_back("range:" + std::string(s));
        SetDlgItemText(3511, s + " bar");  // the chain: this raises 3511's EN_CHANGE before returning
    }
    afx_msg void OnChangeCopy()
    {
        CString s;
        GetDlgItemText(3511, s);
        trail.push_back("copy:" + std::string(s));
    }
    afx_msg void OnSpeed(UINT id) { trail.push_back("speed:" + std::to_string(id)); }
    // A nonzero result refuses the selection, and TVN_SELCHANGED then does not follow.
    afx_msg void OnTreeChanging(NMHDR*, LRESULT* pResult) { *pResult = m_lockPage; }
    afx_msg void OnTreeChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        trail.push_back("page:" + std::to_string(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.lParam));
        *pResult = 0;
    }
    // Handling the message here ends its routing, so the base dialog does not also treat its
    // WPARAM as a new default button id.
    afx_msg LRESULT OnDownload(WPARAM, LPARAM)
    {
        ++m_downloads;
        return 0;
    }
    afx_msg LRESULT OnFinish(WPARAM, LPARAM)
    {
        EndDialog(IDOK);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Timers other than 1 go on to the base class.
        if (id != 1)
            return CDialog::OnTimer(id);
        // A window timer repeats until killed; stopping it first keeps the trail at a single
        // "timer" entry.
        KillTimer(1);
        trail.push_back("timer");
        EndDialog(IDRETRY);
    }

    DECLARE_MESSAGE_MAP()
};

// The radio range includes both ends, 3520 and 3522, and passes the clicked id to OnSpeed.
BEGIN_MESSAGE_MAP(CLevelDialog, CDialog)
    ON_EN_CHANGE(3510, &CLevelDialog::OnChangeRange)
    ON_EN_CHANGE(3511, &CLevelDialog::OnChangeCopy)
    ON_CONTROL_RANGE(BN_CLICKED, 3520, 3522, &CLevelDialog::OnSpeed)
    ON_NOTIFY(TVN_SELCHANGING, 2502, &CLevelDialog::OnTreeChanging)
    ON_NOTIFY(TVN_SELCHANGED, 2502, &CLevelDialog::OnTreeChanged)
    ON_MESSAGE(WM_USER + 1, &CLevelDialog::OnDownload)
    ON_MESSAGE(WM_USER + 5, &CLevelDialog::OnFinish)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class DialogTest : public mfctest::MfcTest {};

// Returns what the control currently shows, independent of the dialog's members.
std::string Text(CWnd& dlg, int id)
{
    CString s;
    dlg.GetDlgItemText(id, s);
    return std::string(s);
}

TEST_F(DialogTest, DataExchangeRoundTripsBetweenMembersAndControls)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    EXPECT_EQ(Text(dlg, 3510), "100");
    EXPECT_EQ(Text(dlg, 3512), "7");
    EXPECT_EQ(Text(dlg, 3513), "LT-101");
    EXPECT_EQ(dlg.IsDlgButtonChecked(3521), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(3530), BST_CHECKED);
    EXPECT_EQ(dlg.m_unitBox.GetCurSel(), 2);
    EXPECT_EQ(dlg.m_unitBox.SendMessage(EM_GETLIMITTEXT), 0);  // a combo box, not an edit
    EXPECT_EQ(dlg.GetDlgItem(3513)->SendMessage(EM_GETLIMITTEXT), 8);  // DDV_MaxChars limits the edit

    // The user changes everything; the members follow on UpdateData(TRUE).
    HWND h = dlg.m_hWnd;
    // The surrounding blanks are deliberate: the number must still parse as 12.5.
    orvplat::user::Type(GetDlgItem(h, 3510), " 12.5 ");
    orvplat::user::Type(GetDlgItem(h, 3512), "255");
    orvplat::user::Type(GetDlgItem(h, 3513), "LT-202");
    // The third button of the group gives index 2. The click after it toggles the check box from
    // its initial checked state to unchecked.
    orvplat::user::Click(h, 3522);
    orvplat::user::Click(h, 3530);
    orvplat::user::SelectCombo(GetDlgItem(h, 3752), 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_FLOAT_EQ(dlg.m_range, 12.5f);
    EXPECT_EQ(dlg.m_byte, 255);
    EXPECT_EQ(dlg.m_tag, "LT-202");
    EXPECT_EQ(dlg.m_speed, 2);
    EXPECT_EQ(dlg.m_auto, BST_UNCHECKED);
    EXPECT_EQ(dlg.m_unit, 0);

    // And back: floats show with six significant digits.
    struct Case {
        float value;
        // The samples cover both notations: 1234567 needs more than six digits and turns to
        // exponent form, while -0.000125 is just large enough to stay in plain decimals.
        const char* text;
    } floats[] = {{0.1f, "0.1"}, {1234567.0f, "1.23457e+06"}, {-0.000125f, "-0.000125"}, {98.0665f, "98.0665"}};
    for (const Case& c : floats) {
        dlg.m_range = c.value;
        // With -1 loaded, the exchange must clear the whole radio group, which the loop after this
        // one checks.
        dlg.m_speed = -1;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(Text(dlg, 3510), c.text);
    }
    for (int id : {3520, 3521, 3522})
        EXPECT_EQ(dlg.IsDlgButtonChecked(id), BST_UNCHECKED) << id;
    dlg.DestroyWindow();
}

TEST_F(DialogTest, SetWindowTextStartsTheEnChangeChainButDataExchangeDoesNot)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    EXPECT_TRUE(dlg.trail.empty());  // the exchange while opening is not routed to the handlers

    // The nested change is handled before SetWindowText returns, so both entries can be checked at
    // once without pumping messages.
    dlg.GetDlgItem(3510)->SetWindowText("12.5");
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"range:12.5", "copy:12.5 bar"}));
    EXPECT_EQ(Text(dlg, 3511), "12.5 bar");

    dlg.trail.clear();
    dlg.m_range = 50.0f;
    dlg.UpdateData(FALSE);
    EXPECT_TRUE(dlg.trail.empty());
    EXPECT_EQ(Text(dlg, 3510), "50");
    // Typing is the user's: every keystroke is a change.
    orvplat::user::Type(dlg.GetDlgItem(3510)->m_hWnd, "75");
    // Typing replaces the old "50", and two keystrokes at two entries each give four.
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"range:7", "copy:7 bar", "range:75", "copy:75 bar"}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, InvalidInputIsReportedAndTheMemberKept)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    struct Case {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {3512, "300", "Please enter an integer between 0 and 255."},
        {3512, "-1", "Please enter an integer between 0 and 255."},
        {3510, "abc", "Please enter a number."},
        {3510, "12.5x", "Please enter a number."},
        {3510, "nan", "Please enter a number."},
        {3510, "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        agent.boxes.clear();
        // Restores valid text in the controls, so the previous case's bad input cannot fail first
        // and hide the one under test.
        dlg.UpdateData(FALSE);
        orvplat::user::Paste(dlg.GetDlgItem(c.id)->m_hWnd, c.typed);
        const float range = dlg.m_range;
        const BYTE byte = dlg.m_byte;
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.typed;
        // Asserted rather than expected, since the next line indexes the first box. Exactly one
        // box also shows that the exchange stops at the first failure.
        ASSERT_EQ(agent.boxes.size(), 1u) << c.typed;
        EXPECT_EQ(agent.boxes[0], c.message) << c.typed;
        EXPECT_EQ(GetFocus(), dlg.GetDlgItem(c.id)->m_hWnd) << c.typed;  // back to the faulty control
        EXPECT_EQ(dlg.m_range, range);
        EXPECT_EQ(dlg.m_byte, byte);
    }

    // Characters count, not bytes: the user cannot type a ninth one, and eight with umlauts pass.
    dlg.UpdateData(FALSE);
    // Three umlauts plus "-12345" make nine characters in twelve bytes, so the paste is refused.
    // SetWindowText is not bound by the typing limit, which lets the same text reach the
    // validation. The later "-1234" variant has eight characters in eleven bytes and passes.
    EXPECT_FALSE(orvplat::user::Paste(dlg.GetDlgItem(3513)->m_hWnd, "\xC3\xA4\xC3\xB6\xC3\xBC-12345"));
    dlg.GetDlgItem(3513)->SetWindowText("\xC3\xA4\xC3\xB6\xC3\xBC-12345");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(agent.boxes.back(), "Please enter no more than 8 characters.");
    dlg.GetDlgItem(3513)->SetWindowText("\xC3\xA4\xC3\xB6\xC3\xBC-1234");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TheDialogsOwnMapSeesItsMessagesBeforeDefaultButtonHandling)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    EXPECT_EQ(LOWORD(dlg.GetDefID()), 2091);
    // If this reached the default handling, IDOK would become the default button; the unchanged
    // 2091 below shows it did not.
    dlg.SendMessage(WM_USER + 1, IDOK);  // the page's own message, which shares DM_SETDEFID's number
    EXPECT_EQ(dlg.m_downloads, 1);
    EXPECT_EQ(LOWORD(dlg.GetDefID()), 2091);
    dlg.DestroyWindow();

    // Without such an entry the dialog moves its default button.
    CDialog plain(1009);
    ASSERT_TRUE(plain.Create(1009));
    plain.SetDefID(IDOK);
    EXPECT_EQ(LOWORD(plain.GetDefID()), IDOK);
    // The type bits are compared because moving the default also restyles both buttons: the new
    // one gains the default look and 2091 loses it.
    EXPECT_EQ(static_cast<CButton*>(plain.GetDlgItem(IDOK))->GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(static_cast<CButton*>(plain.GetDlgItem(2091))->GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_PUSHBUTTON));
    plain.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogEndsFromAMessageItPostedItself)
{
    CLevelDialog dlg;
    dlg.m_postEnd = true;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.m_hWnd);
    // The nesting count must be back at zero, or later tests would start inside a phantom modal
    // loop.
    EXPECT_EQ(orvplat::ModalDepth(), 0);
}

TEST_F(DialogTest, TimerInsideTheModalLoopFiresWhenVirtualTimeAdvances)
{
    CLevelDialog dlg;
    dlg.m_timerMs = 100;
    const uint64_t before = GetTickCount64();
    EXPECT_EQ(dlg.DoModal(), IDRETRY);
    // Exact equality is possible because the clock is virtual and advances by just the timer's 100
    // ms.
    EXPECT_EQ(GetTickCount64() - before, 100u);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"timer"}));
}

// Neither flag is set, so no message or timer would ever end the loop; DoModal must return instead
// of hanging, and the log must identify the dialog.
TEST_F(DialogTest, ModalDialogWithNobodyToAnswerEndsAsCancelled)
{
    CLevelDialog dlg;
    orvplat::ScopedLogCapture log;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(log.Contains("\"Input\" template 1009")) << log.Text();
}

TEST_F(DialogTest, TreeSelectionChangeCanBeVetoedByThePage)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    HWND tree = dlg.m_tree.m_hWnd;
    // Selected while unlocked, so this is the one change that reaches the trail. The two later
    // attempts, by the user and by code, are both refused and leave no entry.
    ASSERT_TRUE(orvplat::user::SelectTreeItem(tree, dlg.m_items[2]));
    dlg.m_lockPage = true;
    EXPECT_FALSE(orvplat::user::SelectTreeItem(tree, dlg.m_items[1]));
    EXPECT_FALSE(dlg.m_tree.SelectItem(dlg.m_items[1]));
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), dlg.m_items[2]);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"page:3"}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, RadioClicksReachARangeHandler)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    orvplat::user::Click(dlg.m_hWnd, 3520);
    orvplat::user::Click(dlg.m_hWnd, 3522);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"speed:3520", "speed:3522"}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TemplateIconStaticShowsItsIcon)
{
    CLevelDialog dlg;
    ASSERT_TRUE(dlg.Create(1009));
    HICON icon = static_cast<CStatic*>(dlg.GetDlgItem(2093))->GetIcon();
    orvplat::IconResource info;
    ASSERT_TRUE(orvplat::GetIconResource(icon, info));
    EXPECT_EQ(info.id, 273u);
    RECT dlu;
    ASSERT_TRUE(orvplat::GetDialogUnitRect(dlg.GetDlgItem(2093)->m_hWnd, dlu));
    EXPECT_EQ(dlu.left, 10);
    RECT px;
    dlg.GetDlgItem(2091)->GetWindowRect(&px);
    // GetWindowRect yields screen coordinates, so they are converted before being compared with
    // template positions.
    dlg.ScreenToClient(&px);
    EXPECT_EQ(px.left, 90);   // 60 dialog units at 6 pixels per 4
    EXPECT_EQ(px.top, 228);   // 140 dialog units at 13 pixels per 8 (rounded)
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TemplateComboBoxCarriesItsEntriesBeforeInitialisation)
{
    class CListDialog : public CDialog {
    public:
        CListDialog() : CDialog(1102) {}
        // Starts at -1 so that a handler that never ran is distinguishable from an empty list.
        LRESULT countAtInit = -1;

    protected:
        BOOL OnInitDialog() override
        {
            // Counted before the base initialisation and without adding anything, so the three
            // entries can only come from the template.
            countAtInit = SendDlgItemMessage(3607, CB_GETCOUNT);
            return CDialog::OnInitDialog();
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(1102));
    EXPECT_EQ(dlg.countAtInit, 3);
    auto* box = static_cast<CComboBox*>(dlg.GetDlgItem(3607));
    std::vector<std::string> texts;
    for (int i = 0; i < box->GetCount(); ++i) {
        CString t;
        box->GetLBText(i, t);
        texts.push_back(std::string(t));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Off", "Level & volume", "Interface"}));
    EXPECT_EQ(box->GetCurSel(), CB_ERR);
    EXPECT_EQ(dlg.SendDlgItemMessage(3609, CB_GETCOUNT), 0);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MissingTemplateAndMissingControlAreReportedWithoutACrash)
{
    orvplat::ScopedLogCapture log;
    CDialog missing(4711);
    // DoModal returns -1 when the dialog cannot be created, which differs from any button id.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(log.Contains("dialog template #4711 is in none of the resource libraries")) << log.Text();
    EXPECT_TRUE(log.Contains("dialogs.xml")) << log.Text();

    struct CBroken : CDialog {
        CBroken() : CDialog(1009) {}
        int value = 0;
        void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 9999, value); }
    } broken;
    // Creation succeeds even though 9999 does not exist; the failure surfaces as a false result
    // from UpdateData and a log entry.
    ASSERT_TRUE(broken.Create(1009));
    EXPECT_FALSE(broken.UpdateData(TRUE));
    EXPECT_TRUE(log.Contains("the dialog has no control 9999")) << log.Text();
    broken.DestroyWindow();
}

}  // namespace
