// The log message view as the settings presentation object shows it (the tests' one, item
// 21): the rows its log texts make, the search with its history, the categories stored by the
// registry manager and the registrations with the business object, the log file; and the
// view on a presentation object without a business object.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/pages/LogMessageView.h"
#include "base/pages/MessageView.h"
#include "base/pages/RegistryManagerAccess.h"
#include "framework/comm/devtrace.h"
#include "platform/win32/text.h"
#include "tests/base/satellite_fixture.h"
#include "tests/po/hosted_po.h"
#include "tests/po/po_fixture.h"
#include "tests/support/framedialog.h"

namespace {

// The first two are child windows of the page; the other four are commands of the toolbar, in the
// order of its buttons and images.
constexpr int kCombo = 2282;
constexpr int kToolBar = 2283;
constexpr int kSearch = 2284;
constexpr int kSave = 2285;
constexpr int kClear = 2286;
constexpr int kCategories = 2287;

// The person at the screen, who also picks from popup menus and answers file dialogs.
class LogAgent : public potest::RecordingAgent {
public:
    UINT ChooseMenuItem(const orvplat::MenuChoiceRequest& request) override
    {
        menus.push_back(request);
        return choice;
    }
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        files.push_back(request);
        return file;
    }
    UINT choice = 0;
    std::vector<orvplat::MenuChoiceRequest> menus;
    orvplat::FileDialogAnswer file;
    std::vector<orvplat::FileDialogRequest> files;
};

// An item that is not in the menu adds a failure, because a plain false could not be told from an
// unchecked one.
bool Checked(const orvplat::MenuChoiceRequest& menu, UINT id)
{
    for (const orvplat::MenuItemView& item : menu.items)
        if (item.id == id)
            return item.checked;
    ADD_FAILURE() << "no item " << id;
    return false;
}

class LogView : public potest::HostedPO {
protected:
    // The test's own module reads the satellite too, to compare the texts shown with it.
    void SetUp() override
    {
        // The base fixture comes first. The module is given its product folder before the
        // satellites are added and loaded; TearDown goes back in the opposite order, satellites
        // first and the base last.
        potest::HostedPO::SetUp();
        com.m_hInst = module;
        OrvFDT::SetProductFolder(module, ORV_PRODUCT_DIR);
        ASSERT_TRUE(OrvFDT::Init(module));
        ASSERT_TRUE(satellites.Add("orvfdtqlm730", &com, true, true));
        ASSERT_TRUE(satellites.Load(LANG_ENGLISH));
    }
    void TearDown() override
    {
        satellites.Unload();
        OrvFDT::SetProductFolder(module, "");
        potest::HostedPO::TearDown();
    }
    // Leaves page and list set, or stops with a fatal failure the test has to look for, since an
    // ASSERT in a helper does not end the test.
    void OpenLog(bool online = false)
    {
        OpenInstance(online);
        if (HasFatalFailure())
            return;
        OpenPO("OrvTestPO.TestSettingsPO");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(po->SelectItem(21));
        page = dynamic_cast<CLogMessageView*>(po->OnGetCurrentPage());
        ASSERT_TRUE(page);
        list = page->GetMessageView();
        ASSERT_TRUE(list);
    }
    // A log text as the business object hands it to the presentation object.
    void Receive(const std::string& text)
    {
        CComPtr<IDtmOrvPO> orv = host->As<IDtmOrvPO>();
        ASSERT_EQ(orv->OnReceiveMessage(CComBSTR(text.c_str())), S_OK);
    }
    int Rows() const { return list->GetListCtrl().GetItemCount(); }
    // Column 1 carries the text; column 0 is the hidden one with the row's number, read where a
    // test asks for it.
    std::string Row(int i, int column = 1) const { return list->GetListCtrl().GetItemText(i, column).Str(); }
    std::vector<std::string> AllRows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Rows(); ++i)
            rows.push_back(Row(i));
        return rows;
    }
    HWND ToolBar() const { return ::GetDlgItem(page->m_hWnd, kToolBar); }
    bool Click(int command)
    {
        const bool done = orvplat::user::ClickToolbar(ToolBar(), command);
        orvplat::PumpUntilIdle();
        return done;
    }
    // The categories as the drop-down shows them, then the item the agent picks.
    const orvplat::MenuChoiceRequest& DropDown(UINT choice = 0)
    {
        // With the default 0 the menu is just looked at. The reference returned points into
        // logAgent.menus and may dangle once the next drop-down appends to it, so a value needed
        // later must be copied out first.
        logAgent.choice = choice;
        EXPECT_TRUE(orvplat::user::DropDownToolbar(ToolBar(), kCategories));
        orvplat::PumpUntilIdle();
        EXPECT_FALSE(logAgent.menus.empty());
        return logAgent.menus.back();
    }
    // Repeating a call with the same text goes on from the last hit, as pressing the button again
    // would.
    void Search(const char* text)
    {
        ::SetDlgItemText(page->m_hWnd, kCombo, text);
        ASSERT_TRUE(Click(kSearch));
    }
    std::vector<std::string> Messages() const { return frame->Details("message"); }
    static std::string Satellite(UINT id)
    {
        CString text;
        // Resources are looked up in the current module; this switches to the test's own one,
        // where SetUp loaded the satellite, until the function returns.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_TRUE(text.LoadString(id)) << id;
        return text.Str();
    }
    LONG BoLogMask()
    {
        // Starts as a value no test expects, so a call that leaves it unset shows up in the
        // comparison.
        LONG mask = -1;
        EXPECT_EQ(bo->IDtmOrvDebug_get_logmask(&mask), S_OK);
        return mask;
    }
    static DWORD StoredMask()
    {
        DWORD mask = 0xFFFFFFFF;
        EXPECT_TRUE(COrvRegistryManager::GetLogMask(mask));
        return mask;
    }

    HINSTANCE module = ORV_THIS_MODULE();
    CAtlModule com;
    OrvFDT::DTMResourceDLLList satellites;
    LogAgent logAgent;
    orvplat::ScopedUserAgent scopedLogAgent{logAgent};
    CLogMessageView* page = nullptr;
    CMessageView* list = nullptr;
};

TEST_F(LogView, EachLineOfAMessageIsARowNumberedInTheHiddenColumn)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    const CListCtrl& lc = list->GetListCtrl();
    EXPECT_EQ(lc.GetColumnWidth(0), 0);
    EXPECT_EQ(lc.GetColumnWidth(1), 2500);
    EXPECT_TRUE(lc.GetExtendedStyle() & LVS_EX_FULLROWSELECT);

    // A line break and a tilde both start a new row, a break at the end adds none, and an empty
    // text makes no row at all. Tabs become spaces in the second line but stay in the first, as
    // "b\tc" and "tab\tkept" show.
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"a\r\nb\tc", {"a", "b      c"}},
        {"x~y~z", {"x", "y", "z"}},
        {"tab\tkept in the first line", {"tab\tkept in the first line"}},
        {"ends with a line break\r\n", {"ends with a line break"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        list->GetListCtrl().DeleteAllItems();
        Receive(c.text);
        EXPECT_EQ(AllRows(), c.rows) << c.text;
        for (int i = 0; i < Rows(); ++i)
            EXPECT_EQ(Row(i, 0), std::to_string(i)) << c.text;
    }
}

TEST_F(LogView, AboveTheCapEachMessageDropsOneOldRowAndTheNewRowsComeLast)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    CListCtrl& lc = list->GetListCtrl();
    // The rows go in straight, without the view, in the form a message would give them: the number
    // in column 0, the text in column 1. Counting from 0 to kRowCap inclusive makes one row more
    // than the cap, so the next message meets a list already above it.
    for (int i = 0; i <= CMessageView::kRowCap; ++i) {
        lc.InsertItem(i, std::to_string(i).c_str());
        lc.SetItemText(i, 1, ("old " + std::to_string(i)).c_str());
    }
    ASSERT_EQ(Rows(), 60001);

    Receive("one line");
    EXPECT_EQ(Rows(), 60001);
    EXPECT_EQ(Row(0), "old 1");
    EXPECT_EQ(Row(60000), "one line");

    Receive("first\r\nsecond\r\nthird");
    // The drop is per message, not per line: 60001 - 1 + 3 = 60003, so the list can grow further
    // past the cap when messages have several lines.
    EXPECT_EQ(Rows(), 60003);
    EXPECT_EQ(Row(0), "old 2");
    EXPECT_EQ(Row(60000), "first");
    EXPECT_EQ(Row(60002), "third");

    // Past 60,001 rows the next message still lands after every row there is.
    Receive("next");
    EXPECT_EQ(Rows(), 60003);
    // The drop moved the rows up by one: "first" from 60000 to 59999, "third" from 60002 to 60001,
    // and the new row takes the freed last place.
    EXPECT_EQ(Row(59999), "first");
    EXPECT_EQ(Row(60001), "third");
    EXPECT_EQ(Row(60002), "next");
    EXPECT_EQ(Row(60002, 0), "60002");
    EXPECT_GE(lc.GetTopIndex() + lc.GetCountPerPage(), 60003);  // the last row shows
}

TEST_F(LogView, SearchFindsEachOccurrenceInTurnThenSaysSoAndStartsAtTheTop)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    Receive("Error: comm error");
    Receive("nothing here");
    Receive("another ERROR");

    struct Hit {
        int row, start, end;
    };
    // Row, start, and the end just past the hit. In "Error: comm error" the second hit starts at
    // 12, after seven characters of "Error: " and five of "comm ", and ends at 15. Row 1 holds no
    // match and is passed over; upper and lower case count as equal.
    const Hit hits[] = {{0, 0, 3}, {0, 12, 15}, {2, 8, 11}};
    for (const Hit& h : hits) {
        Search("eRr");
        EXPECT_EQ(list->GetHitRow(), h.row);
        EXPECT_EQ(list->GetHitStart(), h.start);
        EXPECT_EQ(list->GetHitEnd(), h.end);
    }
    EXPECT_TRUE(Messages().empty());
    // The fourth search runs past the last hit: it gives one message and sets the start to -1, so
    // the search after it begins at the top and finds the hit at 0 again.
    Search("eRr");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), Satellite(125));
    EXPECT_EQ(list->GetHitRow(), 0);
    EXPECT_EQ(list->GetHitStart(), -1);
    EXPECT_FALSE(list->IsHitPending());
    Search("eRr");
    EXPECT_EQ(list->GetHitStart(), 0);

    // An empty list and an empty text find nothing and say nothing.
    Search("");
    EXPECT_EQ(list->GetHitStart(), 0);
    list->GetListCtrl().DeleteAllItems();
    Search("err");
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(LogView, AHitIsCentredAndUnderlinedInRedOnce)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    // Two rows to find: one in the middle, with enough rows around it to be centred, and one at
    // the very end.
    for (int i = 0; i < 200; ++i)
        Receive(i == 120 || i == 199 ? "a marker line" : "filler " + std::to_string(i));
    CListCtrl& lc = list->GetListCtrl();
    Search("marker");
    const int perPage = lc.GetCountPerPage();
    ASSERT_GT(perPage, 2);
    const int top = lc.GetTopIndex();
    // 120 - top is how many rows the hit stands below the first visible one. With 20 rows a page,
    // top should be about 110; one row either way allows for rounding the half page.
    EXPECT_LE(std::abs((120 - top) - perPage / 2), 1) << "top " << top << ", " << perPage << " rows a page";

    // The underline runs under the hit, at the row's bottom, where the list shows on the screen.
    auto redPixels = [&] {
        ::UpdateWindow(list->m_hWnd);
        CRect label;
        lc.GetItemRect(120, &label, LVIR_LABEL);
        HDC dc = ::GetDC(list->m_hWnd);
        // Counts along one pixel line, the lowest of the row's label, over the first 300 pixels.
        // Pending painting was done just before, so the count belongs to the current state.
        int red = 0;
        for (int x = 0; x < 300; ++x)
            red += GetPixel(dc, x, label.bottom - 1) == RGB(255, 0, 0);
        ::ReleaseDC(list->m_hWnd, dc);
        return red;
    };
    // The search left the row to be painted; counting paints it, which draws the line and takes
    // the pending mark off the hit.
    EXPECT_GT(redPixels(), 10);
    EXPECT_FALSE(list->IsHitPending());
    list->Invalidate();
    EXPECT_EQ(redPixels(), 0) << "the underline shows once, until its row is painted again";

    // The hit in the last row is shown too.
    Search("marker");
    EXPECT_EQ(list->GetHitRow(), 199);
    // No rows follow the last one, so it cannot stand in the middle; it is enough that it is in
    // view.
    EXPECT_GE(lc.GetTopIndex() + perPage, 200);
}

TEST_F(LogView, TheSearchHistoryKeepsTheLast25DistinctTexts)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(kCombo));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->GetStyle() & CBS_SORT);
    HWND edit = ::GetWindow(combo->m_hWnd, GW_CHILD);
    ASSERT_TRUE(edit);
    auto enter = [&](const std::string& text) {
        ASSERT_TRUE(orvplat::user::Type(edit, text));
        // Moving the focus away is what puts the typed text into the history; no search is run
        // here.
        ASSERT_TRUE(orvplat::user::Focus(list->m_hWnd));
        orvplat::PumpUntilIdle();
    };
    for (int i = 1; i <= 25; ++i)
        enter("text " + std::to_string(i));
    ASSERT_EQ(combo->GetCount(), 25);
    enter("TEXT 7");  // known, whatever its case
    EXPECT_EQ(combo->GetCount(), 25);
    enter("text 26");
    ASSERT_EQ(combo->GetCount(), 25);
    CString first, last;
    combo->GetLBText(0, first);
    combo->GetLBText(24, last);
    // The 26th text pushed out "text 1", the oldest. Without sorting, the entries stand in the
    // order they came, so the oldest is at 0 and the newest at 24.
    EXPECT_EQ(first, "text 2");
    EXPECT_EQ(last, "text 26");
}

TEST_F(LogView, ACategoryTogglesItsBitInTheRegistryManagerAndRegistersAgain)
{
    // Stored before the view opens, since opening is when the mask is taken over; 0x4 and 0x10
    // make the 0x14 expected below.
    ASSERT_TRUE(COrvRegistryManager::SetLogMask(OrvFDT::traceSerialManager | OrvFDT::traceCommDocuments));
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    // Opening registered the view: the business object took the stored categories.
    EXPECT_EQ(BoLogMask(), 0x14);

    const orvplat::MenuChoiceRequest& shown = DropDown();
    EXPECT_EQ(shown.owner, page->m_hWnd);
    EXPECT_EQ(shown.flags, static_cast<UINT>(TPM_LEFTALIGN | TPM_TOPALIGN));
    for (UINT id : {2300u, 2301u, 2304u, 2305u, 2306u})
        EXPECT_FALSE(Checked(shown, id)) << id;
    EXPECT_TRUE(Checked(shown, 2302));
    EXPECT_TRUE(Checked(shown, 2303));
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    ASSERT_TRUE(GetMenuInfo(shown.menu, &info));
    EXPECT_EQ(info.hbrBack, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const std::pair<UINT, DWORD> bits[] = {{2300, 0x1},  {2301, 0x2},    {2302, 0x4},    {2303, 0x10},
                                           {2304, 0x20}, {2305, 0x1000}, {2306, 0x10000}};
    // Every step flips one bit of the mask the step before left: 0x14 loses 0x4 and becomes 0x10,
    // gains 0x1 for 0x11, gains 0x10000, loses 0x10 for 0x10001 and gains 0x2 for 0x10003.
    const struct {
        UINT item;
        DWORD mask;
    } steps[] = {{2302, 0x10}, {2300, 0x11}, {2306, 0x10011}, {2303, 0x10001}, {2301, 0x10003}};
    for (const auto& s : steps) {
        DropDown(s.item);
        EXPECT_EQ(StoredMask(), s.mask) << s.item;
        EXPECT_EQ(BoLogMask(), static_cast<LONG>(s.mask)) << s.item;  // registered again
        const orvplat::MenuChoiceRequest& again = DropDown();
        for (const auto& [id, bit] : bits)
            EXPECT_EQ(Checked(again, id), (s.mask & bit) != 0) << s.item << ": " << id;
    }
}

TEST_F(LogView, WithoutTheRegistryManagerACategoryOnlyTogglesItsCheck)
{
    ASSERT_TRUE(COrvRegistryManager::SetLogMask(OrvFDT::traceSerialManager));
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(BoLogMask(), 0x4);
    ASSERT_EQ(orvtest::CallEntry((std::string(PRODUCT_MODULES) + "/OrvFDTCOM_3l.so").c_str(), "DllUnregisterServer"),
              S_OK);
    DWORD mask = 0;
    ASSERT_FALSE(COrvRegistryManager::GetLogMask(mask));

    const orvplat::MenuChoiceRequest& shown = DropDown();
    EXPECT_FALSE(Checked(shown, 2302));  // nothing is stored that could be shown
    // Copied out before the next drop-down, which may move the stored requests. The check is then
    // read from the menu itself, because a request is recorded before its pick takes effect.
    const HMENU menu = shown.menu;
    DropDown(2300);
    EXPECT_TRUE(GetMenuState(menu, 2300, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(BoLogMask(), 0x4);  // not registered again
}

TEST_F(LogView, SaveWritesEveryRowAsALineOfTheOfferedFile)
{
    // 2018-05-16 06:14:30 UTC, two hours ahead locally: the name takes the local time.
    clock.SetUtcMs(1526451270000LL);
    clock.SetUtcOffsetSeconds(2 * 3600);
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    Receive("first row");
    // Received as the two UTF-8 bytes of the degree sign, it is saved as the single byte 0xB0. The
    // literal is split because C is a hex digit and would be read as part of the escape.
    Receive("second at 20 \xC2\xB0" "C");
    Receive("third row");
    const std::string path = product.dir + "/saved.log";
    logAgent.file = orvplat::FileDialogAnswer{true, path, 0};
    ASSERT_TRUE(Click(kSave));
    ASSERT_EQ(logAgent.files.size(), 1u);
    const orvplat::FileDialogRequest& asked = logAgent.files.back();
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defExt, "log");
    EXPECT_EQ(asked.flags, 0u);
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"DTM log-files (*.LOG)", "*.log"}));
    // The local date and time, to the minute, are followed by an identifier in braces, grouped
    // 8-4-4-4-12 in upper-case hex digits; it keeps two names of the same minute apart.
    EXPECT_TRUE(std::regex_match(asked.initialName,
                                 std::regex(R"(2018\.05\.16_08\.14_\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}\.log)")))
        << asked.initialName;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "first row\r\nsecond at 20 \xB0" "C\r\nthird row\r\n");

    // Each save offers a new name.
    logAgent.file = orvplat::FileDialogAnswer{};
    ASSERT_TRUE(Click(kSave));
    ASSERT_EQ(logAgent.files.size(), 2u);
    EXPECT_NE(logAgent.files[1].initialName, logAgent.files[0].initialName);

    // A file that cannot be made is left at that, without a word.
    logAgent.file = orvplat::FileDialogAnswer{true, product.dir + "/no such folder/x.log", 0};
    ASSERT_TRUE(Click(kSave));
    EXPECT_FALSE(std::filesystem::exists(product.dir + "/no such folder"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LogView, ClearAsksFirstAndEmptiesTheListOnlyOnYes)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Click(kClear));  // nothing to clear: no question
    EXPECT_TRUE(frame->Details("question").empty());
    Receive("kept");
    // Leaves a hit behind, so that the -1 after clearing shows the search was reset too.
    Search("kept");
    frame->script.Add("no");
    ASSERT_TRUE(Click(kClear));
    ASSERT_EQ(frame->Details("question").size(), 1u);
    EXPECT_EQ(frame->Details("question").back(), Satellite(124));
    EXPECT_EQ(Rows(), 1);
    frame->script.Add("yes");
    ASSERT_TRUE(Click(kClear));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(list->GetHitStart(), -1);
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(LogView, TheToolbarHasItsButtonsWithTheirOwnTooltipsBesideTheSearchBox)
{
    OpenLog();
    ASSERT_FALSE(HasFatalFailure());
    HWND toolbar = ToolBar();
    ASSERT_TRUE(toolbar);
    ASSERT_EQ(::SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), 8);
    const int commands[] = {kSearch, kSave, kClear, kCategories};
    HWND tips = reinterpret_cast<HWND>(::SendMessage(toolbar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    EXPECT_EQ(::SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
    for (int pos = 0; pos < 8; ++pos) {
        TBBUTTON b{};
        ASSERT_TRUE(::SendMessage(toolbar, TB_GETBUTTON, pos, reinterpret_cast<LPARAM>(&b)));
        if (pos % 2 == 0) {
            EXPECT_TRUE(b.fsStyle & BTNS_SEP) << pos;
            continue;
        }
        // Positions 1, 3, 5 and 7 become 0 to 3, the number that picks the command, the image and
        // the caption text from 120 on.
        const int image = pos / 2;
        EXPECT_EQ(b.idCommand, commands[image]);
        EXPECT_EQ(b.iBitmap, image);
        EXPECT_EQ(static_cast<bool>(b.fsStyle & BTNS_DROPDOWN), pos == 7);
        char caption[64] = {};
        ::SendMessage(toolbar, TB_GETBUTTONTEXT, b.idCommand, reinterpret_cast<LPARAM>(caption));
        EXPECT_EQ(caption, Satellite(120 + image));
        // Each tooltip is its button's own caption (the save and clear tips are not swapped).
        char tip[80] = {};
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = toolbar;
        // The tools are registered under their text's id, 120 to 123, and not under the command or
        // the position.
        ti.uId = static_cast<UINT_PTR>(120 + image);
        ti.lpszText = tip;
        ::SendMessage(tips, TTM_GETTEXT, sizeof tip, reinterpret_cast<LPARAM>(&ti));
        EXPECT_EQ(std::string(tip), Satellite(120 + image)) << pos;
    }
    // The toolbar starts 10 pixels right of the search box, the list 34 pixels down.
    CRect combo, bar, client, shown;
    ::GetWindowRect(::GetDlgItem(page->m_hWnd, kCombo), &combo);
    ::GetWindowRect(toolbar, &bar);
    EXPECT_EQ(bar.left, combo.right + 10);
    EXPECT_EQ(bar.Width(), 200);
    page->GetClientRect(&client);
    list->GetWindowRect(&shown);
    // The list's rectangle comes in screen coordinates and the page's in its own, so one is
    // converted before they are compared.
    page->ScreenToClient(&shown);
    EXPECT_EQ(shown, CRect(0, 34, client.right, client.bottom));
}

// Against the simulated transmitter: with the serial manager's category stored, an upload's
// frames come to the open view, one row each; the documents come line by line.
TEST_F(LogView, AnUploadsFramesAndDocumentsAreRowsOfTheOpenView)
{
    ASSERT_TRUE(COrvRegistryManager::SetLogMask(OrvFDT::traceSerialManager));
    OpenLog(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Rows(), 0);
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    const std::vector<std::string> rows = AllRows();
    // Counts the rows that contain the text, not its occurrences. Equal numbers for request and
    // response mean that command 0 was answered as often as it was sent.
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const std::string& r : rows)
            n += r.find(text) != std::string::npos;
        return n;
    };
    ASSERT_GT(rows.size(), 4u);
    EXPECT_GT(count("Serial manager: command 0 request, 0 data bytes"), 0);
    EXPECT_EQ(count("Serial manager: command 0 request"), count("Serial manager: command 0 response"));
    EXPECT_GT(count("Serial manager: command 3 response, response code 0, device status 0x"), 0);
    EXPECT_EQ(count("<"), 0) << "documents are not traced in this category";
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), potest::PicturePath("base_logmessageview.png"), &error))
        << error;

    // The documents' category: a request's document, line by line.
    logAgent.choice = 2303;
    // Adds the documents to the serial manager's category. The second upload then brings both
    // kinds, and the list is emptied first so that earlier rows are not counted.
    DropDown(2303);
    ASSERT_EQ(BoLogMask(), static_cast<LONG>(OrvFDT::traceSerialManager | OrvFDT::traceCommDocuments));
    list->ClearAll();
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    const std::vector<std::string> more = AllRows();
    int documents = 0, xmlLines = 0;
    for (const std::string& r : more) {
        // A headline row announces a request's document; rows starting with "<" are document
        // lines. More of these than headlines means the documents were split into lines.
        documents += r == "Communication document, transaction request:";
        xmlLines += r.rfind("<", 0) == 0;
    }
    EXPECT_GT(documents, 0);
    EXPECT_GT(xmlLines, documents);

    // Closed, the view is no longer registered: nothing more is traced to anyone.
    ASSERT_TRUE(po->SelectItem(2));
    EXPECT_FALSE(bo->IsTracing(OrvFDT::traceSerialManager));
}

// The on-line parameters another presentation object of the instance reads cyclically are
// told to the open view, with their values.
TEST_F(LogView, OnlineParametersReadCyclicallyAreRowsWithTheirValues)
{
    ASSERT_TRUE(COrvRegistryManager::SetLogMask(OrvFDT::traceOnlineParameter));
    OpenLog(true);
    ASSERT_FALSE(HasFatalFailure());
    // Opened on the same DTM as the view, so that what its live page reads goes through the shared
    // instance and is told to the view.
    orvframe::PresentationHost live;
    ASSERT_EQ(live.Open(potest::kTestPO, session->Dtm(), "po-2", docs.FunctionCall(1).GetString()), S_OK) << live.Error();
    auto* other = dynamic_cast<OrvFDT::DTMPO*>(live.Control());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->SelectItem(3));  // the live page reads the loop current
    // The reads come in cycles, so messages have to run long enough for at least one to finish.
    orvplat::PumpFor(6000);
    std::vector<std::string> reads;
    for (const std::string& r : AllRows())
        if (r.rfind("Online parameters read: ", 0) == 0)
            reads.push_back(r);
    ASSERT_FALSE(reads.empty());
    EXPECT_TRUE(std::regex_match(reads.back(), std::regex(R"(Online parameters read: PV_MA = [0-9]+\.[0-9]+)")))
        << reads.back();
    EXPECT_EQ(live.Shut(), S_OK) << live.Error();
}

// A presentation object without a business object: the view opens empty and stays so.
class LogViewWithoutBO : public basetest::SatelliteTest {
protected:
    orvtest::DialogAgent agent;
    orvplat::ScopedUserAgent agentScope{agent};
    orvtest::CEmptyFrameDialog po;
    OrvFDT::FDTXmtrDoc doc;
    potest::PageHost host{500, 360};
};

TEST_F(LogViewWithoutBO, ShowsNoToolbarNoListAndDropsTheTexts)
{
    doc.ConnectDTMPO(&po);
    auto* page = new CLogMessageView(&doc);
    ASSERT_TRUE(page->Create(289, &host.window));
    EXPECT_FALSE(::GetDlgItem(page->m_hWnd, kToolBar));
    EXPECT_FALSE(::GetDlgItem(page->m_hWnd, 1004));
    EXPECT_TRUE(::GetDlgItem(page->m_hWnd, kCombo));
    EXPECT_FALSE(page->GetMessageView());
    // The calls from here on would use the list or the toolbar, which do not exist here; they must
    // pass without a crash and without a message box.
    page->OnReceiveMessage("dropped");
    page->SendMessage(WM_SIZE, 0, MAKELPARAM(500, 360));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kSearch, BN_CLICKED), 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kClear, BN_CLICKED), 0);
    EXPECT_TRUE(agent.shown.empty());
    page->DestroyWindow();
    // Destroying the window leaves the page object, which the test created and has to delete
    // itself.
    delete page;
}

}  // namespace
