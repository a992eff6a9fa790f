// The coded combo box: filled from coded lists, exchanged by code through its window text,
// kept in step with the user's pick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/pages/TokenizedComboBox.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dialog.h"
#include "platform/win32/resources.h"
#include "platform/win32/useractions.h"

namespace {

constexpr UINT kDialog = 900;
constexpr int kCombo = 1100;

// A dialog with just the coded combo box and an integer bound to the same control, as a page would
// use it.
class CCodeDialog : public CDialog {
public:
    CCodeDialog() : CDialog(kDialog) {}
    CTokenizedComboBox m_box;
    int m_code = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The control has to be attached first. The integer exchange then works through the window
        // text, which the attached box answers with the code and not with the label.
        DDX_Control(pDX, kCombo, m_box);
        DDX_Text(pDX, kCombo, m_code);
    }
};

class TokenizedComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_templates = orvplat::LoadResourceFile(std::string(ORV_PAGES_FIXTURES) + "/pages.xml", &error);
        ASSERT_TRUE(m_templates) << error;
        m_satellite = orvplat::LoadResourceFile(std::string(ORV_PRODUCT_DIR) + "/orvfdtqlm730.en.xml", &error);
        ASSERT_TRUE(m_satellite) << error;
        // Both libraries must be attached before the dialog is created: one brings the dialog
        // template, the other the coded lists.
        orvplat::AttachResourceLibrary(m_templates);
        orvplat::AttachResourceLibrary(m_satellite);
        ASSERT_TRUE(dlg.Create(kDialog));
    }
    void TearDown() override
    {
        // The window goes first, then the libraries are detached in reverse order and freed, so
        // nothing is released while it is still attached.
        dlg.DestroyWindow();
        orvplat::DetachResourceLibrary(m_satellite);
        orvplat::DetachResourceLibrary(m_templates);
        orvplat::FreeResourceFile(m_satellite);
        orvplat::FreeResourceFile(m_templates);
    }

    std::string Text()
    {
        char buf[64];
        GetWindowText(dlg.m_box.m_hWnd, buf, sizeof buf);
        return buf;
    }
    // Reads the labels from the list itself, so it shows the items whatever the window text
    // answers.
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        for (int i = 0; i < dlg.m_box.GetCount(); ++i) {
            CString s;
            dlg.m_box.GetLBText(i, s);
            items.push_back(s.GetString());
        }
        return items;
    }

    HINSTANCE m_templates = nullptr;
    HINSTANCE m_satellite = nullptr;
    CCodeDialog dlg;
};

// Every code of the coded lists the pages share survives the way there and back: by code, by
// window text, through the integer exchange and through the user's pick.
TEST_F(TokenizedComboTest, RoundTripsEveryCodeOfTheSharedCodedLists)
{
    const struct {
        UINT id;
        const char* what;
    } lists[] = {
        {27965, "output units, HART"},   {27968, "output units, fieldbus"}, {27966, "input units, HART"},
        {27969, "input units, fieldbus"}, {27804, "measuring task, HART"},  {27803, "measuring task, fieldbus"},
        {27819, "sensor type"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        CString text;
        ASSERT_TRUE(text.LoadString(list.id));
        CStringArray fields;
        const int n = OrvFDT::ParseTildeString(text, fields);
        // The parsed fields alternate between code and label, so their number has to be even: pair
        // i sits at 2 * i and 2 * i + 1.
        ASSERT_TRUE(n > 0 && n % 2 == 0);

        // A new dialog for each list, so no item or code of the list before can take part.
        CCodeDialog box;
        ASSERT_TRUE(box.Create(kDialog));
        box.m_box.Initialize(list.id);
        ASSERT_EQ(box.m_box.GetCount(), n / 2);
        for (int i = 0; i < n / 2; ++i) {
            const int code = std::atoi(fields[2 * i].GetString());
            const CString label = fields[2 * i + 1];
            SCOPED_TRACE(label.GetString());
            CString shown;
            box.m_box.GetLBText(i, shown);
            EXPECT_EQ(shown, label);
            EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(code, text), label);

            // The answer is the index of the selected item, not the code.
            EXPECT_EQ(box.m_box.SetCurCodeSel(static_cast<UINT>(code)), i);
            EXPECT_EQ(box.m_box.GetCurCode(), code);
            char buf[64];
            GetWindowText(box.m_box.m_hWnd, buf, sizeof buf);
            // The window text of a selected item is its code in decimal digits, which is what lets
            // an integer exchange work on this box.
            EXPECT_EQ(std::string(buf), std::to_string(code));

            // The page writes the code and reads it back through the integer exchange.
            const int other = std::atoi(fields[2 * ((i + 1) % (n / 2))].GetString());
            // Moves the selection to the next item first, with the last one wrapping to the first.
            // Otherwise the exchange below would find the right item already selected and prove
            // nothing.
            box.m_box.SetCurCodeSel(static_cast<UINT>(other));
            box.m_code = code;
            ASSERT_TRUE(box.UpdateData(FALSE));
            EXPECT_EQ(box.m_box.GetCurSel(), i);
            // Overwrites the member with a value that the read must replace; a read that did
            // nothing would leave -7.
            box.m_code = -7;
            ASSERT_TRUE(box.UpdateData(TRUE));
            EXPECT_EQ(box.m_code, code);
        }
        // The user's pick is what the page reads.
        for (int i : {n / 2 - 1, 0}) {
            // The pick goes through the window as a user's would and not through SetCurCodeSel, so
            // the code read afterwards has to follow the box's own selection.
            ASSERT_TRUE(orvplat::user::SelectCombo(box.m_box.m_hWnd, i));
            ASSERT_TRUE(box.UpdateData(TRUE));
            EXPECT_EQ(box.m_code, std::atoi(fields[2 * i].GetString()));
        }
        box.DestroyWindow();
    }
}

TEST_F(TokenizedComboTest, FillStopsAtTheFirstIncompletePairAndSelectsCode249)
{
    // In "1~A~2~B~3~C" the pairs 1/A and 2/B are complete, while C has no closing tilde and is
    // dropped together with its code. An entry with code 249 is selected by the fill itself;
    // without one the current code stays -1.
    const struct {
        const char* list;
        std::vector<std::string> items;
        int selected;  // code after the fill
    } cases[] = {
        {"1~A~2~B~3~C", {"A", "B"}, -1},  // the last text lacks its tilde
        {"1~A~2", {"A"}, -1},
        {"", {}, -1},
        {"no tilde at all", {}, -1},
        {"5~five~249~Not used~7~seven~", {"five", "Not used", "seven"}, 249},
        {" 12abc~twelve~x~zero~", {"twelve", "zero"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        CCodeDialog box;
        ASSERT_TRUE(box.Create(kDialog));
        box.m_box.Initialize(CString(c.list));
        std::vector<std::string> items;
        for (int i = 0; i < box.m_box.GetCount(); ++i) {
            CString s;
            box.m_box.GetLBText(i, s);
            items.push_back(s.GetString());
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box.m_box.GetCurCode(), c.selected);
        // Index and code have to agree: no selected item goes with -1, a selected one with its
        // code.
        EXPECT_EQ(box.m_box.GetCurSel() >= 0, c.selected != -1);
        box.DestroyWindow();
    }
    // Codes are read like atoi: leading digits, none gives 0.
    dlg.m_box.Initialize(CString(" 12abc~twelve~x~zero~"));
    // " 12abc" is read as 12 and "x" as 0, so the two items are found under these codes at index 0
    // and 1.
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(12), 0);
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(0), 1);

    // A string id that loads nothing fills nothing.
    CCodeDialog missing;
    ASSERT_TRUE(missing.Create(kDialog));
    // The cast picks the overload that takes a string id.
    missing.m_box.Initialize(UINT(1));
    EXPECT_EQ(missing.m_box.GetCount(), 0);
    // The 0 is the item count of an empty list, the answer for an unknown code, and not the index
    // of a first item.
    EXPECT_EQ(missing.m_box.SetCurCodeSel(5), 0);
    missing.DestroyWindow();
}

TEST_F(TokenizedComboTest, SelectionByCodeTakesTheFirstOfTwoAndLeavesItForAnUnknownCode)
{
    dlg.m_box.Initialize(CString("5~first~5~second~8~eight~"));
    EXPECT_EQ(Text(), "-1");  // nothing selected yet
    // Code 5 occurs twice, at index 0 and 1, and the search stops at the first.
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(5), 0);
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(8), 2);
    // An unknown code answers the item count and changes nothing, also through WM_SETTEXT,
    // which reports success then.
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(77), 3);
    // Item 2 with code 8 was selected before the unknown code 77 and still is.
    EXPECT_EQ(dlg.m_box.GetCurCode(), 8);
    EXPECT_EQ(SendMessage(dlg.m_box.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("77")), 1);
    EXPECT_EQ(dlg.m_box.GetCurSel(), 2);
    EXPECT_EQ(SendMessage(dlg.m_box.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5")), 1);
    EXPECT_EQ(dlg.m_box.GetCurSel(), 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"first", "second", "eight"}));  // no item took the text

    CCodeDialog empty;
    ASSERT_TRUE(empty.Create(kDialog));
    empty.m_box.Initialize(CString(""));
    // An empty but filled list answers its count 0; a box that was not filled at all answers -1,
    // as the next test shows.
    EXPECT_EQ(empty.m_box.SetCurCodeSel(5), 0);
    empty.DestroyWindow();
}

TEST_F(TokenizedComboTest, BeforeTheFillNoCodeIsAnsweredAndNothingIsWritten)
{
    EXPECT_EQ(dlg.m_box.GetCurCode(), -1);
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(1), -1);
    char buf[8];
    // The pattern reveals any write, even a lone terminator, which a buffer of zeros would hide.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(SendMessage(dlg.m_box.m_hWnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(buf[0], 'x');
    // Before the fill the message reports 0, whereas a filled box reports 1 even for a code it
    // does not know.
    EXPECT_EQ(SendMessage(dlg.m_box.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1")), 0);

    // A box without any window must answer the same way and not touch a window handle.
    CTokenizedComboBox unattached;
    EXPECT_EQ(unattached.GetCurCode(), -1);
    EXPECT_EQ(unattached.SetCurCodeSel(1), -1);
}

// The code is cut to the caller's buffer and terminated, whatever its size.
TEST_F(TokenizedComboTest, WindowTextStaysInsideTheCallersBuffer)
{
    dlg.m_box.Initialize(CString("1342~%~1~inH2O~"));
    ASSERT_EQ(dlg.m_box.SetCurCodeSel(1342), 0);
    // The terminator counts towards the size: 5 bytes just hold "1342", 4 bytes leave room for
    // "134", and 1 byte holds the terminator alone.
    const struct {
        int size;
        const char* text;
    } cases[] = {{8, "1342"}, {5, "1342"}, {4, "134"}, {3, "13"}, {1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Larger than the biggest size passed, 8, so the byte right behind the announced size can
        // be checked in each case.
        char buf[10];
        std::memset(buf, 'x', sizeof buf);
        const LRESULT n = SendMessage(dlg.m_box.m_hWnd, WM_GETTEXT, static_cast<WPARAM>(c.size), reinterpret_cast<LPARAM>(buf));
        // The answer is the number of characters copied, without the terminator and after the cut.
        EXPECT_EQ(n, static_cast<LRESULT>(std::strlen(c.text)));
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(buf[c.size], 'x');  // nothing past the buffer
    }
    char untouched = 'x';
    // With size 0 there is no room even for the terminator, so the byte must stay as it was.
    EXPECT_EQ(SendMessage(dlg.m_box.m_hWnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(TokenizedComboTest, ASecondFillReplacesTheCodesAndTheBoxDestroysItsWindow)
{
    dlg.m_box.Initialize(CString("1~A~2~B~"));
    // Empties the list before the second fill, so that the item indexes start at 0 again and match
    // the new codes.
    dlg.m_box.ResetContent();
    dlg.m_box.Initialize(CString("7~C~8~D~"));
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(8), 1);
    // The 2 is the item count and so means unknown; the valid indexes are 0 and 1.
    EXPECT_EQ(dlg.m_box.SetCurCodeSel(2), 2);  // the first list's codes are gone

    auto* box = new CTokenizedComboBox;
    // Created directly as a child of the dialog, so that the object owns its window and no
    // template is involved.
    ASSERT_TRUE(box->Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 60}, &dlg, 1200));
    // The handle is kept because the object is gone when the window is checked.
    const HWND h = box->m_hWnd;
    delete box;
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
