// The device status list on a scripted business object: its layout flags, the severity cells,
// the "no error" row, rows whose entry fails, the re-layout and the update switch.
#include <string>
#include <utility>
#include <vector>

#include "base/pages/StatusList.h"
#include "platform/com/axhost.h"
#include "gridlist_fixture.h"

namespace {

using gridtest::RegisteredTest;
using orvplat::grid::GridState;

// One scripted status entry. The defaults let a test write {"A"} for a good entry with empty
// texts; the last argument marks an entry whose read is to fail.
struct Entry {
    Entry(std::string n = "", severityFlag c = statusGood, severityFlag h = statusGood, std::string cat = "",
          std::string d = "", std::string a = "", bool f = false)
        : name(std::move(n)), current(c), historical(h), category(std::move(cat)), description(std::move(d)),
          action(std::move(a)), fails(f)
    {
    }
    std::string name;
    severityFlag current;
    severityFlag historical;
    std::string category, description, action;
    bool fails;
};

// The status answers of the business object, as the test sets them.
class StatusBO : public gridtest::ShellBO {
public:
    // Makes GetNParameters return E_FAIL, which ends the page's set-up early.
    bool countFails = false;
    // In the order historical, category, description, action, as GetDeviceStatusLayout hands them
    // out.
    VARIANT_BOOL layout[4] = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE};
    VARIANT_BOOL layoutResult = VARIANT_TRUE;
    std::vector<Entry> entries;
    // Fails the count as a whole, whereas the flag inside an entry fails just the read of that
    // entry.
    bool entriesFail = false;
    LONG countAnswer = -2;  // -2: the number of entries
    std::vector<std::string> statusParameters = {"STAT1", "DIAGER"};
    // Counts the reads of single entries, including the failing ones, so a test can tell whether
    // the page asked at all.
    int entryCalls = 0;

    STDMETHODIMP GetNParameters(BSTR ocxid, SHORT* n) override
    {
        return countFails ? E_FAIL : ShellBO::GetNParameters(ocxid, n);
    }
    STDMETHODIMP GetDeviceStatusLayout(BSTR, VARIANT_BOOL* historical, VARIANT_BOOL* category,
                                       VARIANT_BOOL* description, VARIANT_BOOL* action, VARIANT_BOOL* result) override
    {
        *historical = layout[0];
        *category = layout[1];
        *description = layout[2];
        *action = layout[3];
        *result = layoutResult;
        // The call itself succeeds even when the layout is refused; the refusal travels in the
        // result flag, so the page has to look at both.
        return S_OK;
    }
    STDMETHODIMP GetCyclicParameters(BSTR, SAFEARRAY** names, VARIANT_BOOL diagnosis, VARIANT_BOOL status,
                                     VARIANT_BOOL process, VARIANT_BOOL* result) override
    {
        EXPECT_TRUE(names && *names) << "an empty array goes in";
        EXPECT_EQ(diagnosis, VARIANT_FALSE);
        EXPECT_EQ(status, VARIANT_TRUE);
        EXPECT_EQ(process, VARIANT_FALSE);
        // The array passed in is replaced, so it has to be destroyed here; overwriting the pointer
        // alone would leak it.
        SafeArrayDestroy(*names);
        *names = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(statusParameters.size()));
        for (LONG i = 0; i < static_cast<LONG>(statusParameters.size()); ++i) {
            CComBSTR name(statusParameters[static_cast<size_t>(i)].c_str());
            // SafeArrayPutElement stores a copy of the string, so the local BSTR can free its own
            // at the end of the pass.
            SafeArrayPutElement(*names, &i, name);
        }
        *result = VARIANT_FALSE;  // not looked at
        return S_OK;
    }
    STDMETHODIMP GetDeviceStatusEntries(BSTR, LONG* n, VARIANT_BOOL* result) override
    {
        *n = countAnswer == -2 ? static_cast<LONG>(entries.size()) : countAnswer;
        *result = entriesFail ? VARIANT_FALSE : VARIANT_TRUE;
        // The count can disagree with the entries on purpose: countAnswer -3 is handed out as it
        // is, while -2 stands for the real size.
        return S_OK;
    }
    STDMETHODIMP GetDeviceStatusEntry(BSTR, LONG i, INT* number, BSTR* name, severityFlag* current,
                                      severityFlag* historical, BSTR* category, BSTR* description, BSTR* action,
                                      VARIANT_BOOL* result) override
    {
        ++entryCalls;
        // The index counts from 0, so entry 0 belongs to grid row 1 below the header. An index
        // outside the list throws instead of reading past the vector.
        const Entry& e = entries.at(static_cast<size_t>(i));
        *result = e.fails ? VARIANT_FALSE : VARIANT_TRUE;
        // A failing entry leaves the other output arguments unset, so the page may not use them.
        // In the good case the detached strings pass to the caller, who has to free them.
        if (e.fails)
            return S_OK;
        *number = 4711;
        *name = CComBSTR(e.name.c_str()).Detach();
        *current = e.current;
        *historical = e.historical;
        *category = CComBSTR(e.category.c_str()).Detach();
        *description = CComBSTR(e.description.c_str()).Detach();
        *action = CComBSTR(e.action.c_str()).Detach();
        return S_OK;
    }
};

class StatusListTest : public RegisteredTest {
protected:
    // Builds the business object, opens it and shows the page. The script pointer is set here, so
    // a test may change the answers only after this call, and a change shows once SetValues runs
    // again.
    CStatusList* Open()
    {
        dtm = NewBO<StatusBO>(&script);
        OpenPO(dtm);
        return Show<CStatusList>(55);
    }
    // Points into the object that dtm holds and is replaced together with it whenever a test makes
    // a new one.
    StatusBO* script = nullptr;
    CComPtr<IDtm> dtm;
};

struct SeverityCase {
    severityFlag level;
    const char* text;
    COLORREF back;
};

TEST_F(StatusListTest, SeverityCellsShowTheirNumberAndLabelOnTheirColourLocked)
{
    CStatusList* page = Open();
    ASSERT_TRUE(page);
    // Two levels beyond the usual five, 9 and 0, share the label and colour of Good but keep their
    // own number in the text.
    const SeverityCase cases[] = {
        {statusGood, "(4) Good", RGB(200, 255, 200)},
        {statusMaintenanceRequired, "(5) Maintenance Required", RGB(100, 150, 255)},
        {statusOutOfSpec, "(6) Out of Specification", RGB(255, 255, 128)},
        {statusCheck, "(7) Function Check", RGB(254, 128, 64)},
        {statusFailure, "(8) Failure", RGB(255, 50, 0)},
        {diagPassiv, "(9) Good", RGB(200, 255, 200)},
        {notModified, "(0) Good", RGB(200, 255, 200)},
    };
    for (const SeverityCase& c : cases) {
        // The same cell is written in every pass, so a text or colour that was not replaced would
        // be caught by the next case.
        page->SetCellStatusSeverity(1, 1, c.level);
        // The state is fetched again after the write, as it is compared as a snapshot of the grid.
        const GridState s = Grid(page);
        const orvplat::grid::Cell* cell = s.model.At(1, 1);
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->back, c.back) << c.text;
        EXPECT_EQ(cell->textColour, RGB(0, 0, 0));
        EXPECT_TRUE(cell->locked);
    }
}

TEST_F(StatusListTest, EntriesFillTheirRowsAndAFailedEntryKeepsItsRow)
{
    CStatusList* page = Open();
    ASSERT_TRUE(page && page->IsGridReady());
    // The flags are compared as one vector of ints, so a failure prints all four together.
    EXPECT_EQ((std::vector<int>{page->HistoricalShown(), page->CategoryShown(), page->DescriptionShown(),
                                page->ActionShown()}),
              (std::vector<int>{1, 1, 1, 1}));
    // The names come back in the order in which GetCyclicParameters put them into its array.
    EXPECT_EQ(page->GetStatusParameters(), (std::list<CString>{"STAT1", "DIAGER"}));
    GridState s = Grid(page);
    EXPECT_EQ(s.model.ColumnCount(), 6);
    const char* const titles[] = {"Status", "Current", "Historical", "Category", "Description", "Action"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Cell(s, 0, c), titles[c]);
        EXPECT_EQ(s.model.At(0, c)->back, BACK_BUTTON_FACE);
        EXPECT_TRUE(s.model.At(0, c)->bold) << "header style on row 0";
    }
    EXPECT_EQ(Cell(s, 1, 4), "No Error") << "the host refreshes the page as it shows it";

    // Current and historical differ in the first entry, so swapped columns would be noticed. The
    // last entry has empty texts.
    script->entries = {{"Sensor failure", statusFailure, statusMaintenanceRequired, "Hardware", "No signal", "Replace"},
                   {"Out of range", statusOutOfSpec, statusOutOfSpec, "Process", "Above limit", "Check"},
                   {"Stale", statusCheck, statusCheck, "", "", ""}};
    page->SetValues();
    s = Grid(page);
    // The row count leaves out the header: three entries give 3, with the data in rows 1 to 3.
    EXPECT_EQ(s.model.RowCount(), 3);
    EXPECT_EQ(Cell(s, 1, 0), "Sensor failure");
    EXPECT_EQ(Cell(s, 1, 1), "(8) Failure");
    EXPECT_EQ(s.model.At(1, 1)->back, RGB(255, 50, 0));
    EXPECT_EQ(Cell(s, 1, 2), "(5) Maintenance Required");
    EXPECT_EQ(s.model.At(1, 2)->back, RGB(100, 150, 255));
    EXPECT_EQ(Cell(s, 1, 3), "Hardware");
    EXPECT_EQ(Cell(s, 1, 5), "Replace");
    EXPECT_EQ(s.model.At(1, 0)->back, BACK_IVORY);
    EXPECT_TRUE(s.model.At(1, 0)->locked);
    // The object answers 4711 as the number of an entry it delivers; the search runs over all six
    // columns of the three rows.
    for (int r = 1; r <= 3; ++r) {
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(Cell(s, r, c).find("4711"), std::string::npos) << "the entry number is not shown";
    }
    EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), gridtest::PicturePath("gridlist_status_entries.png")));

    // A failed entry keeps what its row showed; fewer entries shrink the table.
    script->entries = {{"Sensor ok", statusGood, statusGood}, {"", statusGood, statusGood, "", "", "", true}};
    // The second entry fails, so row 2 still shows "Out of range" from the fill before, although
    // the table has gone from three rows to two.
    page->SetValues();
    s = Grid(page);
    EXPECT_EQ(s.model.RowCount(), 2);
    EXPECT_EQ(Cell(s, 1, 0), "Sensor ok");
    EXPECT_EQ(Cell(s, 2, 0), "Out of range");
    EXPECT_EQ(Cell(s, 2, 1), "(6) Out of Specification");

    // A failed count, or a negative one, changes nothing.
    script->entriesFail = true;
    // Refused through the result flag, although the count itself would have been the valid 2.
    page->SetValues();
    script->entriesFail = false;
    // Now the flag is good again and the count alone is bad. The value must differ from -2, which
    // would give the real number of entries.
    script->countAnswer = -3;
    page->SetValues();
    EXPECT_EQ(Grid(page).model.RowCount(), 2);
    EXPECT_EQ(Cell(Grid(page), 1, 0), "Sensor ok");
}

TEST_F(StatusListTest, NoEntriesGiveTheNoErrorRow)
{
    CStatusList* page = Open();
    ASSERT_TRUE(page);
    // Two rows are filled first, so the later check for one row proves that the table shrinks and
    // that the old texts are replaced.
    script->entries = {{"A"}, {"B"}};
    page->SetValues();
    script->entries.clear();
    page->SetValues();
    const GridState s = Grid(page);
    EXPECT_EQ(s.model.RowCount(), 1);
    EXPECT_EQ(Cell(s, 1, 0), "Good");
    EXPECT_EQ(Cell(s, 1, 1), "(4) Good");
    EXPECT_EQ(Cell(s, 1, 2), "(4) Good");
    EXPECT_EQ(Cell(s, 1, 3), "");
    EXPECT_EQ(Cell(s, 1, 4), "No Error");
    EXPECT_EQ(Cell(s, 1, 5), "None");
    // The two calls belong to the fill with A and B. Neither the refresh on opening nor the one
    // with the emptied list asks for an entry.
    EXPECT_EQ(script->entryCalls, 2);
}

TEST_F(StatusListTest, HiddenColumnsHaveWidthZeroAndAreWrittenAllTheSame)
{
    // One page layout: the flags, the expected grid width in pixels and the six column widths that
    // follow from both.
    struct Layout {
        VARIANT_BOOL flags[4];
        int inset;
        std::vector<LONG> widths;
    };
    // In the first two cases the widths add up to 598, which is 20 less than the grid. Hiding the
    // last two columns frees 2 * 165 = 330 pixels, and the others take them up: 184 - 82 = 102 and
    // three times 138 - 62 = 76. In the narrow third case 40 and 30 remain.
    const Layout layouts[] = {
        {{VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE}, 618, {82, 62, 62, 62, 165, 165}},
        {{VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE}, 618, {184, 138, 138, 138, 0, 0}},
        {{VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE}, 88, {40, 30, 0, 0, 0, 0}},
    };
    for (const Layout& l : layouts) {
        ClosePO();
        dtm = NewBO<StatusBO>(&script);
        // The flags go in before the object is opened and the page shown, because the page takes
        // its layout during set-up.
        std::copy(std::begin(l.flags), std::end(l.flags), script->layout);
        OpenPO(dtm);
        CStatusList* page = Show<CStatusList>(55);
        ASSERT_TRUE(page);
        script->entries = {{"Entry", statusCheck, statusGood, "Category", "Described", "Acted"}};
        page->SetValues();
        ::MoveWindow(page->m_hWnd, 0, 0, l.inset + 20, 300, FALSE);
        // Read after the window was resized, since the resize is what lays out the columns for the
        // new width.
        const GridState s = Grid(page);
        std::vector<LONG> widths;
        for (int c = 0; c < 6; ++c)
            widths.push_back(s.model.Width(c));
        EXPECT_EQ(widths, l.widths) << "inset " << l.inset;
        // Checked in all three layouts, so a column of width 0 still carries its text.
        EXPECT_EQ(Cell(s, 1, 4), "Described");
        EXPECT_EQ(Cell(s, 1, 5), "Acted");
        RECT grid{};
        ::GetWindowRect(GridOf(page), &grid);
        // The page is made 20 pixels wider than the grid is expected to be: a page of 638 gives a
        // grid of 618.
        EXPECT_EQ(grid.right - grid.left, l.inset);
        EXPECT_EQ(s.viewArea[3], l.inset);
    }
}

TEST_F(StatusListTest, TheUpdateSwitchHoldsItsStateAfterEveryFillAndEarlyEnd)
{
    CStatusList* page = Open();
    ASSERT_TRUE(page && page->IsGridReady());
    EXPECT_FALSE(Grid(page).updateSwitch);
    // Kept as a baseline, because the later check asks for more finished layouts than the set-up
    // alone produced.
    const int finished = Grid(page).finishLayouts;
    EXPECT_GT(finished, 0);

    // A grid switched on before the refresh is on again after it, on every way out.
    COleDispatchDriver grid;
    CComPtr<IDispatch> dispatch;
    orvplat::ControlOfSite(GridOf(page))->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // Detach hands the reference to the driver, which releases it. Without it both objects would
    // release the same one.
    grid.AttachDispatch(dispatch.Detach());
    BOOL previous = FALSE;
    grid.InvokeHelper(65652, DISPATCH_METHOD, VT_BOOL, &previous, reinterpret_cast<const BYTE*>(VTS_BOOL), TRUE);
    // One entry takes the path that fills rows; the emptied list further down takes the one that
    // writes the single row without an error.
    script->entries = {{"A"}};
    page->SetValues();
    EXPECT_TRUE(Grid(page).updateSwitch);
    script->entries.clear();
    page->SetValues();
    EXPECT_TRUE(Grid(page).updateSwitch);
    EXPECT_GT(Grid(page).finishLayouts, finished);

    // Set-ups that end early give the switch back and leave the grid not ready.
    struct Early {
        bool countFails;
        VARIANT_BOOL layoutResult;
    };
    // The first case fails through the HRESULT of the parameter count, the second through the
    // result flag of the layout with an S_OK call.
    for (const Early& e : {Early{true, VARIANT_TRUE}, Early{false, VARIANT_FALSE}}) {
        ClosePO();
        dtm = NewBO<StatusBO>(&script);
        script->countFails = e.countFails;
        script->layoutResult = e.layoutResult;
        OpenPO(dtm);
        // The page is still created when its set-up fails, so the test has to look at the ready
        // flag and the grid and not at the pointer.
        CStatusList* failed = Show<CStatusList>(55);
        ASSERT_TRUE(failed);
        EXPECT_FALSE(failed->IsGridReady());
        const GridState s = Grid(failed);
        EXPECT_FALSE(s.updateSwitch);
        EXPECT_EQ(s.model.ColumnCount(), 0) << "the grid stays reset";
        EXPECT_TRUE(failed->GetStatusParameters().empty());
        const LONG before = s.viewArea[3];
        ::MoveWindow(failed->m_hWnd, 0, 0, 500, 300, FALSE);
        // The page is resized while the grid is not ready; the unchanged view area shows that the
        // resize handler left it alone.
        EXPECT_EQ(Grid(failed).viewArea[3], before) << "no re-layout before the grid is ready";
    }
}

}  // namespace
