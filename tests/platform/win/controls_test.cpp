/*
 * Drives the standard controls under a recording parent and checks their state and the
 * notifications the parent gets, in order. Each control is worked in two ways: by messages, as a
 * program does, and through orvplat::user, as a user does. Many checks are about the difference,
 * since some changes by the program stay silent. A handler given to the parent with On sees each
 * message first: answering true makes its result count, answering false lets normal handling go
 * on. Tests clear the parent's notes before a step whose notifications they compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/locale.h"
#include "platform/win32/useractions.h"
#include "winhelpers.h"

namespace {

using wintest::Child;
using wintest::Recorder;

class ControlsTest : public wintest::WinTest {};

// Reads up to 255 characters; longer texts would come back cut.
std::string Text(HWND h)
{
    char buf[256];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

TEST_F(ControlsTest, SetWindowTextRaisesEnChangeAtOnceAndReentrantly)
{
    Recorder page;
    HWND a = Child(page.hwnd(), WC_EDIT, 101);
    HWND b = Child(page.hwnd(), WC_EDIT, 102);
    std::vector<std::string> trail;
    page.On([&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
            // Noted before the second box is set, so the trail lists the outer change ahead of the
            // one it causes.
            trail.push_back(std::to_string(LOWORD(wp)) + ":" + Text(LOWORD(wp) == 101 ? a : b));
            // Only the first box passes its text on. The change of 102 is noted and ends there, so
            // the chain cannot run in circles.
            if (LOWORD(wp) == 101)
                SetWindowText(b, (Text(a) + "!").c_str());  // the chain the pages rely on
        }
        return false;
    });
    SetWindowText(a, "12.5");
    // No messages are pumped in between: both changes have happened by the time SetWindowText
    // returns.
    EXPECT_EQ(trail, (std::vector<std::string>{"101:12.5", "102:12.5!"}));
    EXPECT_EQ(Text(b), "12.5!");

    // Setting the same text again still notifies; the modify flag is only for typing.
    SetWindowText(a, "12.5");
    // Two more entries, one for each box, although neither text differs from before.
    EXPECT_EQ(trail.size(), 4u);
    EXPECT_FALSE(SendMessage(a, EM_GETMODIFY, 0, 0));
    orvplat::user::Type(a, "7");
    EXPECT_TRUE(SendMessage(a, EM_GETMODIFY, 0, 0));
    // Typing replaces the whole text: "12.5" became "7", not "12.57".
    EXPECT_EQ(Text(a), "7");
    // A first key equal to the text it replaces is typed all the same.
    EXPECT_TRUE(orvplat::user::Type(a, "7.5"));
    EXPECT_EQ(Text(a), "7.5");
}

TEST_F(ControlsTest, TypingHonoursReadOnlyLimitAndFocusNotifications)
{
    Recorder page;
    HWND edit = Child(page.hwnd(), WC_EDIT, 201);
    HWND other = Child(page.hwnd(), WC_EDIT, 202);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    // The sixth key is refused, which makes the call fail, but the five before it stay in the box.
    EXPECT_FALSE(orvplat::user::Type(edit, "123456"));
    EXPECT_EQ(Text(edit), "12345");
    const auto codes = page.Codes(201);
    // Typing gives the box the focus first, then each accepted key raises one EN_CHANGE, and the
    // refused one ends the list with EN_MAXTEXT.
    EXPECT_EQ(codes.front(), EN_SETFOCUS);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 5);
    EXPECT_EQ(codes.back(), EN_MAXTEXT);

    // The limit binds the user, not the program.
    SetWindowText(edit, "1234567");
    EXPECT_EQ(Text(edit), "1234567");

    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    page.notes.clear();
    EXPECT_FALSE(orvplat::user::Type(edit, "9"));
    EXPECT_EQ(Text(edit), "1234567");
    EXPECT_TRUE(orvplat::user::Focus(other));
    // Just the loss of focus: the refused key raised nothing, and the box already had the focus
    // from the typing before.
    EXPECT_EQ(page.Codes(201), (std::vector<int>{EN_KILLFOCUS}));

    EnableWindow(page.hwnd(), FALSE);  // a disabled parent takes no input
    // The box itself is still enabled; the refusal comes from its parent alone.
    EXPECT_FALSE(orvplat::user::Type(other, "1"));
}

TEST_F(ControlsTest, FindStringIsCaselessPrefixSearchAfterStartThatWraps)
{
    Recorder page;
    HWND combo = Child(page.hwnd(), WC_COMBOBOX, 301, CBS_DROPDOWNLIST);
    // Entries get the indexes 0 to 4 in this order. Three of them begin with "ap" in mixed case,
    // at 0, 1 and 4.
    for (const char* s : {"Apple", "apricot", "Banana", "Cherry", "apple pie"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // 'start' is the entry before the first one compared, so -1 begins at the top. With start 1
    // and "AP" the search passes 2 and 3 and finds 4. An empty text matches the next entry, so
    // start 2 gives 3.
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT expected;
    } cases[] = {
        {CB_FINDSTRING, -1, "ap", 0},
        {CB_FINDSTRING, 0, "ap", 1},
        {CB_FINDSTRING, 1, "AP", 4},
        {CB_FINDSTRING, 4, "ap", 0},      // wraps to the start
        {CB_FINDSTRING, 0, "APPLE", 4},   // the start entry is compared last
        {CB_FINDSTRING, 3, "apple", 4},
        {CB_FINDSTRING, -1, "x", CB_ERR},
        {CB_FINDSTRING, 2, "", 3},
        {CB_FINDSTRING, 99, "ch", 3},     // a start past the end searches everything
        {CB_FINDSTRINGEXACT, -1, "APPLE", 0},
        {CB_FINDSTRINGEXACT, 0, "apple", 0},
        {CB_FINDSTRINGEXACT, -1, "appl", CB_ERR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(combo, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.expected)
            << (c.msg == CB_FINDSTRING ? "FindString(" : "FindStringExact(") << c.start << ", \"" << c.text << "\")";
    }
}

TEST_F(ControlsTest, ComboSelectionByUserNotifiesAndByProgramDoesNot)
{
    Recorder page;
    HWND combo = Child(page.hwnd(), WC_COMBOBOX, 302, CBS_DROPDOWNLIST);
    for (const char* s : {"bar", "psi", "N"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // A value tied to the entry and not to its text, read back further down after the user's
    // selection.
    SendMessage(combo, CB_SETITEMDATA, 2, 1342);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL changed the shown text but told the parent nothing.
    EXPECT_TRUE(page.Codes(302).empty());
    EXPECT_EQ(Text(combo), "psi");

    page.notes.clear();
    ASSERT_TRUE(orvplat::user::SelectCombo(combo, 2));
    // The order is part of the check: the list closes before the selection change is reported, and
    // CBN_SELENDOK comes last.
    EXPECT_EQ(page.Codes(302),
              (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 1342);
    // Answers the number of entries left. The deleted entry was the selected one, so the combo
    // then has no selection.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_FALSE(orvplat::user::SelectCombo(combo, 5));
}

TEST_F(ControlsTest, DisabledDropDownComboKeepsItsEditChildReachable)
{
    Recorder page;
    // This style has an edit box as a child; a CBS_DROPDOWNLIST combo would have none to reach.
    HWND combo = Child(page.hwnd(), WC_COMBOBOX, 303, CBS_DROPDOWN);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Level"));
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetDlgCtrlID(edit), ORV_COMBO_EDIT_ID);
    EnableWindow(combo, FALSE);
    // Disabling the combo reaches its edit box as well, which is why the box has to be enabled
    // again by itself.
    EXPECT_FALSE(IsWindowEnabled(edit));
    // What the pages do to show a read-only text in a disabled box.
    EnableWindow(edit, TRUE);
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    // Enabled although the combo around it is still disabled: the answer is about the box's own
    // state.
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
    page.notes.clear();
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(combo), "Level");
    EXPECT_TRUE(page.Codes(303).empty());  // no CBN_EDITCHANGE for the program's own text
}

TEST_F(ControlsTest, AutoRadioButtonsKeepOneCheckedPerGroup)
{
    Recorder page;
    // WS_GROUP opens a group that runs up to the next button with that style: r1 and r2 belong
    // together, r3 stands apart.
    HWND r1 = Child(page.hwnd(), WC_BUTTON, 401, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND r2 = Child(page.hwnd(), WC_BUTTON, 402, BS_AUTORADIOBUTTON);
    HWND r3 = Child(page.hwnd(), WC_BUTTON, 403, BS_AUTORADIOBUTTON | WS_GROUP);  // starts the next group
    HWND box = Child(page.hwnd(), WC_BUTTON, 404, BS_AUTOCHECKBOX);
    orvplat::user::Click(r1);
    orvplat::user::Click(r3);
    // Clicked last, after r3: it takes the check from r1 in its own group and leaves r3 alone.
    orvplat::user::Click(r2);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(r2, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
    orvplat::user::Click(box);
    EXPECT_EQ(IsDlgButtonChecked(page.hwnd(), 404), BST_CHECKED);
    orvplat::user::Click(box);
    EXPECT_EQ(IsDlgButtonChecked(page.hwnd(), 404), BST_UNCHECKED);
    // One click message for setting the check and one for clearing it.
    EXPECT_EQ(page.Codes(404), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    EnableWindow(box, FALSE);
    EXPECT_FALSE(orvplat::user::Click(box));
}

// Adds an item and answers its handle. A null 'after' puts the item behind its siblings, as the
// order checked in the selection test shows.
HTREEITEM Insert(HWND tree, const char* text, HTREEITEM parent, HTREEITEM after, LPARAM data)
{
    TVINSERTSTRUCT is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    // Only text and data are marked as given, so the other fields of the item do not count.
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    is.item.pszText = const_cast<char*>(text);
    is.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
}

// 'code' picks the relation: first child, next sibling, parent or the selected item. For
// TVGN_CARET the item does not matter and null is passed.
HTREEITEM Next(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

TEST_F(ControlsTest, TreeSelectionChangeCanBeVetoed)
{
    Recorder frame;
    HWND tree = Child(frame.hwnd(), WC_TREEVIEW, 2502, TVS_HASBUTTONS, "", RECT{0, 0, 150, 300});
    HTREEITEM config = Insert(tree, "Configuration", TVI_ROOT, nullptr, 1);
    HTREEITEM output = Insert(tree, "Output", config, nullptr, 2);
    // Added after "Output" but placed first, so the children read "Input", "Output".
    HTREEITEM input = Insert(tree, "Input", config, TVI_FIRST, 3);
    HTREEITEM diag = Insert(tree, "Diagnosis", TVI_ROOT, config, 40);
    EXPECT_EQ(Next(tree, TVGN_CHILD, config), input);
    EXPECT_EQ(Next(tree, TVGN_NEXT, input), output);
    EXPECT_EQ(Next(tree, TVGN_NEXT, config), diag);
    EXPECT_EQ(Next(tree, TVGN_PARENT, output), config);

    std::vector<std::pair<LPARAM, LPARAM>> changes;  // (old data, new data)
    // Starts at a value that neither expected action has, so the checks cannot pass without a
    // notification.
    UINT lastAction = 99;
    bool veto = false;
    frame.On([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& res) {
        if (msg != WM_NOTIFY)
            return false;
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lp);
        if (nm->hdr.code == TVN_SELCHANGING) {
            // A true answer to TVN_SELCHANGING refuses the change. It counts only because the
            // handler also returns true.
            res = veto;  // a page that cannot be left keeps the selection
            return true;
        }
        if (nm->hdr.code == TVN_SELCHANGED) {
            changes.emplace_back(nm->itemOld.lParam, nm->itemNew.lParam);
            lastAction = nm->action;
        }
        return false;
    });
    ASSERT_TRUE(orvplat::user::SelectTreeItem(tree, output));
    EXPECT_EQ(lastAction, static_cast<UINT>(TVC_BYMOUSE));
    // "Output" sat below a closed item, so selecting it had to open "Configuration".
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(config), TVIS_EXPANDED));
    veto = true;
    EXPECT_FALSE(orvplat::user::SelectTreeItem(tree, diag));
    // The refused change left the selection where it was.
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), output);
    veto = false;
    EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(diag)));
    // The program's own selection notifies too, unlike in a combo; only the action tells it from
    // the mouse.
    EXPECT_EQ(lastAction, static_cast<UINT>(TVC_UNKNOWN));
    // With nothing selected before, the old data is 0. The refused step to 40 left no entry, so
    // the second change starts from 2 again.
    EXPECT_EQ(changes, (std::vector<std::pair<LPARAM, LPARAM>>{{0, 2}, {2, 40}}));
    // Three attempts give three TVN_SELCHANGING but only two TVN_SELCHANGED. The focus is reported
    // once, ahead of the first.
    EXPECT_EQ(frame.Codes(2502), (std::vector<int>{static_cast<int>(NM_SETFOCUS), static_cast<int>(TVN_SELCHANGING),
                                                   static_cast<int>(TVN_SELCHANGED), static_cast<int>(TVN_SELCHANGING),
                                                   static_cast<int>(TVN_SELCHANGING),
                                                   static_cast<int>(TVN_SELCHANGED)}));

    // Deleting the selected item leaves no selection and takes its children along.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(config));
    // Four items less "Configuration" and its two children leave "Diagnosis".
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 1);
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(diag));
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), nullptr);
    // "Output" went with its parent, so its handle is stale and asking for its data has to fail.
    TVITEM stale{};
    stale.mask = TVIF_PARAM;
    stale.hItem = output;
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&stale)));
}

TEST_F(ControlsTest, TreeExpansionByUserNotifiesAndCanBeVetoed)
{
    Recorder frame;
    HWND tree = Child(frame.hwnd(), WC_TREEVIEW, 2502, 0, "", RECT{0, 0, 150, 300});
    HTREEITEM group = Insert(tree, "Group", TVI_ROOT, nullptr, 1);
    Insert(tree, "Item", group, nullptr, 2);
    bool veto = true;
    frame.On([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& res) {
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TVN_ITEMEXPANDING) {
            // As with the selection, true refuses: the item stays closed until 'veto' is dropped.
            res = veto;
            return true;
        }
        return false;
    });
    EXPECT_FALSE(orvplat::user::ExpandTreeItem(tree, group));
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED));
    veto = false;
    EXPECT_TRUE(orvplat::user::ExpandTreeItem(tree, group));
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED));
    frame.notes.clear();
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(group));  // the program's: silent
    EXPECT_TRUE(frame.Codes(2502).empty());
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED));
}

TEST_F(ControlsTest, SpinStepUpdatesItsBuddyAndTellsTheParent)
{
    Recorder page;
    HWND edit = Child(page.hwnd(), WC_EDIT, 501);
    // UDS_SETBUDDYINT makes the spin write its position into the buddy as text, which is how "98"
    // gets there below.
    HWND spin = Child(page.hwnd(), UPDOWN_CLASS, 502, UDS_SETBUDDYINT | UDS_ALIGNRIGHT);
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(spin, UDM_SETRANGE32, 0, 99);
    SendMessage(spin, UDM_SETPOS32, 0, 98);
    EXPECT_EQ(Text(edit), "98");

    page.notes.clear();
    ASSERT_TRUE(orvplat::user::Spin(spin, 1));
    EXPECT_EQ(Text(edit), "99");
    // One step from 98 to 99 in full: the spin asks first, the edit box reports its new text, then
    // the parent gets the scroll message and its end.
    ASSERT_EQ(page.notes.size(), 5u);
    EXPECT_EQ(page.notes[0].code, static_cast<int>(UDN_DELTAPOS));
    EXPECT_EQ(page.notes[1].code, EN_UPDATE);
    EXPECT_EQ(page.notes[2].code, EN_CHANGE);
    EXPECT_EQ(page.notes[3].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(page.notes[3].code, SB_THUMBPOSITION);
    EXPECT_EQ(page.notes[3].from, spin);  // pages compare the sender with their spin
    EXPECT_EQ(page.notes[4].code, SB_ENDSCROLL);
    orvplat::user::Spin(spin, 1);
    EXPECT_EQ(Text(edit), "99");  // clamped at the top

    // The position follows what the user typed into the buddy.
    orvplat::user::Type(edit, "42");
    // The spin was at 99 and nobody set it: it takes the 42 from the text when asked.
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 42);
    page.On([](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& res) {
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == UDN_DELTAPOS) {
            // TRUE in answer to UDN_DELTAPOS refuses the step, so neither position nor text moves.
            res = TRUE;
            return true;
        }
        return false;
    });
    EXPECT_FALSE(orvplat::user::Spin(spin, -1));
    EXPECT_EQ(Text(edit), "42");
}

TEST_F(ControlsTest, ListViewRowsStatesAndCustomColours)
{
    Recorder page;
    // Room for a header of 24 and five rows of 17 pixels each. The page size and the scroll
    // position checked below follow from this.
    HWND list = Child(page.hwnd(), WC_LISTVIEW, 1004, LVS_REPORT | LVS_SINGLESEL, "", RECT{0, 0, 400, 24 + 17 * 5});
    const char* titles[] = {"Date/Time", "Parameter (Key)", "Access"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMN c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = const_cast<char*>(titles[i]);
        // Widths of 100, 110 and 120, so the second column begins at 100, which the painting check
        // uses.
        c.cx = 100 + 10 * i;
        c.fmt = i == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
        SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c));
    }
    for (int row = 0; row < 8; ++row) {
        LVITEM it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = row;
        std::string t = "row" + std::to_string(row);
        it.pszText = t.data();
        it.lParam = row * 100;
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        // The same struct is used again for the third column. The second gets no text, yet its
        // cells are painted and reported all the same.
        it.iSubItem = 2;
        it.pszText = const_cast<char*>("W");
        SendMessage(list, LVM_SETITEMTEXT, row, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 8);
    EXPECT_EQ(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    char buf[32];
    // The row goes in the message itself; the struct carries the column and the buffer for the
    // answer.
    LVITEM get{};
    get.iSubItem = 2;
    get.pszText = buf;
    get.cchTextMax = sizeof buf;
    SendMessage(list, LVM_GETITEMTEXT, 3, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(buf, "W");

    std::vector<std::pair<int, UINT>> changed;
    std::vector<std::pair<DWORD_PTR, int>> painted;  // cells the parent drew over, with their left edge
    std::vector<LONG> paintedLeft;
    page.On([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& res) {
        if (msg != WM_NOTIFY)
            return false;
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->code == LVN_ITEMCHANGED) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
            changed.emplace_back(nm->iItem, nm->uNewState);
        }
        if (hdr->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
            // Each answer asks for the next finer stage: the list as a whole, then each row, then
            // each cell. Without the first two answers the parent would hear nothing of single
            // cells.
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
                res = CDRF_NOTIFYITEMDRAW;
            else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                res = CDRF_NOTIFYSUBITEMDRAW;
            else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
                // Colours a single cell, row 6 in the third column.
                if (cd->nmcd.dwItemSpec == 6 && cd->iSubItem == 2) {
                    cd->clrText = RGB(255, 0, 0);
                    cd->clrTextBk = RGB(200, 255, 200);
                }
                // Only cells of the second column ask to be reported again after painting, which
                // is what fills 'painted'.
                res = cd->iSubItem == 1 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
            } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) {
                painted.emplace_back(cd->nmcd.dwItemSpec, cd->iSubItem);
                paintedLeft.push_back(cd->nmcd.rc.left);
            }
            return true;
        }
        return false;
    });
    ASSERT_TRUE(orvplat::user::SelectListItem(list, 1));
    ASSERT_TRUE(orvplat::user::SelectListItem(list, 6));
    // The single selection moved from row 1 to 6 and did not add to it.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 6);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(changed.front(), (std::pair<int, UINT>{1, LVIS_SELECTED | LVIS_FOCUSED}));

    SendMessage(list, LVM_ENSUREVISIBLE, 7, FALSE);
    // Row 7 has to be the last of five visible rows: 7 - 5 + 1 = 3.
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3);
    // Paints now, so that the colours and cells checked next belong to the scrolled list.
    UpdateWindow(list);
    COLORREF text, bk;
    ASSERT_TRUE(orvplat::GetListViewDrawnColors(list, 6, 2, text, bk));
    EXPECT_EQ(text, RGB(255, 0, 0));
    EXPECT_EQ(bk, RGB(200, 255, 200));
    ASSERT_TRUE(orvplat::GetListViewDrawnColors(list, 6, 1, text, bk));
    // The colours set for the third column do not spill over to its neighbour in the same row.
    EXPECT_EQ(text, RGB(0, 0, 0));
    EXPECT_FALSE(orvplat::GetListViewDrawnColors(list, 1, 0, text, bk));  // scrolled out of view
    // Only the cells that asked for it are told when they are painted, each after its painting.
    ASSERT_EQ(painted.size(), 5u);
    // The five visible rows 3 to 7, each with its second column, from top to bottom.
    EXPECT_EQ(painted.front(), (std::pair<DWORD_PTR, int>{3, 1}));
    EXPECT_EQ(painted.back(), (std::pair<DWORD_PTR, int>{7, 1}));
    EXPECT_EQ(paintedLeft.front(), 100);  // the second column starts after the first

    // A bounded log drops its oldest row.
    SendMessage(list, LVM_DELETEITEM, 0, 0);
    // The selection stays with its row, which moved up from 6 to 5 when row 0 went.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 5);
}

TEST_F(ControlsTest, ToolbarButtonsCommandsAndDropDown)
{
    Recorder page;
    HWND bar = Child(page.hwnd(), TOOLBARCLASSNAME, 2283, CCS_NODIVIDER | TBSTYLE_FLAT, "", RECT{0, 0, 300, 24});
    // Gives the drop-down button an arrow part of its own, which makes it wider than a plain
    // button.
    SendMessage(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTON buttons[] = {
        {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
        {0, 2301, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {1, 2302, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, 0},
        {2, 2303, 0, BTNS_BUTTON, {}, 0, 0},
    };
    for (const TBBUTTON& b : buttons)
        SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    RECT r{};
    // Asks by position, not by command: position 2 is the button 2302.
    SendMessage(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // The separator takes 8 pixels and the first button 23, so this one begins at 31. With its
    // arrow of 14 it is 37 wide.
    EXPECT_EQ(r.left, 8 + 23);
    EXPECT_EQ(r.right - r.left, 23 + 14);

    int dropped = 0;
    page.On([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TBN_DROPDOWN)
            dropped = reinterpret_cast<const NMTOOLBAR*>(lp)->iItem;
        return false;
    });
    EXPECT_TRUE(orvplat::user::ClickToolbar(bar, 2301));
    EXPECT_TRUE(orvplat::user::DropDownToolbar(bar, 2302));
    EXPECT_FALSE(orvplat::user::ClickToolbar(bar, 2303));  // disabled
    // The arrow reports the button's command through TBN_DROPDOWN, so a page knows which menu to
    // open.
    EXPECT_EQ(dropped, 2302);
    EXPECT_EQ(page.Codes(2301), (std::vector<int>{BN_CLICKED}));
}

TEST_F(ControlsTest, DateTimePickerIsExchangedAsTextInTheLocaleOrder)
{
    orvplat::LocaleSettings de;
    de.dateOrder = '1';
    de.dateSeparator = ".";
    // The settings are shared by the whole program, so they are kept here and put back at the end
    // of the test.
    const orvplat::LocaleSettings saved = orvplat::GetLocaleSettings();
    orvplat::SetLocaleSettings(de);
    Recorder page;
    HWND picker = Child(page.hwnd(), DATETIMEPICK_CLASS, 2150);
    std::vector<DWORD> flags;
    page.On([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == DTN_DATETIMECHANGE)
            flags.push_back(reinterpret_cast<const NMDATETIMECHANGE*>(lp)->dwFlags);
        return false;
    });
    SetWindowText(picker, "29.02.2024");
    SYSTEMTIME st{};
    // The text is read as day, month, year, and since 2024 is a leap year the date is valid.
    EXPECT_EQ(SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
    EXPECT_EQ(st.wDay, 29);
    SetWindowText(picker, "29.02.2023");  // kept as typed; the date check runs on the text
    EXPECT_EQ(Text(picker), "29.02.2023");
    // There is no 29 February in 2023, so the picker has no date to give although it keeps the
    // text.
    EXPECT_EQ(SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_NONE);
    orvplat::user::PickDate(picker, 2018, 5, 16);
    EXPECT_EQ(Text(picker), "16.05.2018");
    // One notice for each of the three changes, set by text or picked: valid, not a date, valid.
    EXPECT_EQ(flags, (std::vector<DWORD>{GDT_VALID, GDT_NONE, GDT_VALID}));
    orvplat::SetLocaleSettings(saved);
}

TEST_F(ControlsTest, TabProgressAndSliderState)
{
    Recorder page;
    HWND tab = Child(page.hwnd(), WC_TABCONTROL, 601);
    for (const char* t : {"One", "Two"}) {
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<char*>(t);
        // Position 9 is past the end, so each tab is added behind the last. The first one becomes
        // the selected tab without being asked.
        SendMessage(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(orvplat::user::SelectTab(tab, 1));
    EXPECT_EQ(page.Codes(601), (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE)}));

    HWND progress = Child(page.hwnd(), PROGRESS_CLASS, 602);
    SendMessage(progress, PBM_SETRANGE32, 0, 25);
    SendMessage(progress, PBM_SETSTEP, 10, 0);
    // Steps of 10 in a range of 25: 10, 20, and the third would be 30, which comes out as 30 - 25
    // = 5.
    for (int i = 0; i < 3; ++i)
        SendMessage(progress, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 5);  // past the top it starts over
    // Answers the position before the call. The 99 itself is held at the top of the range, 25.
    EXPECT_EQ(SendMessage(progress, PBM_SETPOS, 99, 0), 5);
    EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 25);

    HWND slider = Child(page.hwnd(), TRACKBAR_CLASS, 603);
    SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 15));
    // The slider accepts the move but stops at the top of its range, 15.
    EXPECT_TRUE(orvplat::user::SetSlider(slider, 20));
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 15);
    // A single move by the user reaches the parent as two scroll messages.
    EXPECT_EQ(page.Count(WM_HSCROLL), 2);
}

}  // namespace
