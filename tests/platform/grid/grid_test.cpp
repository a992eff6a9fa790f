// The grid control stand-in: made by class id without installation, embedded in a window and
// driven late-bound as the list pages drive it; its table, colours, locks, widths, styles,
// update switch, markers, the user's edits and printing with the event that ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/com/axhost.h"
#include "platform/com/cocreate.h"
#include "platform/com/comptr.h"
#include "platform/gdi/gdi.h"
#include "platform/grid/gridcontrol.h"
#include "platform/grid/griddraw.h"
#include "platform/mfc/oledisp.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/useragent.h"
#include "tests/support/modulecall.h"

namespace {

namespace fs = std::filesystem;
using namespace orvplat::grid;

// The result of RunCommand is dropped, so a failed command shows only through its text: the
// printing test takes an empty answer to "command -v pdftotext" as a missing tool.
std::string Output(const std::string& command)
{
    std::string out;
    orvtest::RunCommand(command, &out);
    return out;
}

// Given to CreateControlSite as the child id and named again in the event sink map; the two must
// agree, or the grid's event does not reach OnPrintDone.
constexpr int kGridId = 1003;

// Makes the folder on demand, so a test can save a picture without preparing anything.
std::string PicturePath(const std::string& name)
{
    fs::create_directories(ORV_PICTURES_DIR);
    return (fs::path(ORV_PICTURES_DIR) / name).string();
}

// The window that holds the grid, with the event sink map a page has.
class GridHolder : public CWnd {
public:
    // Outcomes pile up in the order the events arrive, which lets the printing test compare the
    // whole sequence of its three runs.
    std::vector<LONG> outcomes;
    int seenGrids = 0;

protected:
    // The parameters have to match VTS_I4 VTS_DISPATCH in the sink map below. The grid pointer is
    // merely compared with null, neither kept nor released.
    void OnPrintDone(LONG outcome, IDispatch* grid)
    {
        outcomes.push_back(outcome);
        seenGrids += grid != nullptr;
    }
    DECLARE_EVENTSINK_MAP()
};

// Ties the event to a handler by control id and event id; the VTS list says how the event's
// arguments are unpacked for it.
BEGIN_EVENTSINK_MAP(GridHolder, CWnd)
    ON_EVENT(GridHolder, kGridId, kGridEventPrintDone, &GridHolder::OnPrintDone, VTS_I4 VTS_DISPATCH)
END_EVENTSINK_MAP()

// Answers every print dialog with "cancel".
class CancellingAgent : public orvplat::UserAgent {
public:
    // A value-initialised choice is what the grid takes as "cancel"; the printing test expects
    // gridPrintCancelled from it.
    orvplat::PrinterChoice PrintDialog(const orvplat::PrintDialogRequest&) override { return {}; }
};

// Builds a fresh folder, a visible holder window, a grid site inside it and a late-bound driver
// for each test. The helpers go through that driver by member id, while State and Picture look at
// the same grid from outside, through its site window.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep the folders of tests apart, also when several test
        // processes run at once.
        m_dir = fs::temp_directory_path() / ("orv_grid_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // An empty registry: nothing installs the grid.
        ::setenv("ORVPLAT_REGISTRY", (m_dir / "registry.reg").c_str(), 1);
        orvplat::SetPrinterOutput((m_dir / "job-%d.pdf").string());
        // Print job records live outside the fixture; without clearing them the count of one job
        // in the printing test would include jobs of earlier tests.
        orvplat::ClearPrintJobs();
        // MFC needs its control container support switched on before a window can host a control.
        AfxEnableControlContainer();
        ASSERT_TRUE(holder.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        HRESULT hr = E_FAIL;
        site = orvplat::CreateControlSite(CLSID_Grid, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, holder.m_hWnd,
                                          kGridId, &hr);
        ASSERT_TRUE(site) << orvplat::HResultText(hr);
        CComPtr<IDispatch> dispatch;
        // QueryInterface adds a reference that the smart pointer owns until Detach passes it on.
        orvplat::ControlOfSite(site)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        ASSERT_TRUE(dispatch);
        // Detach gives up the reference without releasing it, so the driver becomes its one owner
        // and ReleaseDispatch in TearDown drops it once.
        grid.AttachDispatch(dispatch.Detach());
    }
    void TearDown() override
    {
        // The driver lets go of the control before the window that hosts it is destroyed.
        grid.ReleaseDispatch();
        // TearDown also runs after a failed ASSERT in SetUp, when there may be no window yet.
        if (holder.m_hWnd)
            holder.DestroyWindow();
        // The refusal is a setting outside the fixture, turned on by the printing test; left on,
        // it would make later print jobs fail.
        orvplat::SetPrinterRefusesJobs(false);
        ::unsetenv("ORVPLAT_REGISTRY");
        fs::remove_all(m_dir);
    }

    // ---- the grid's members, as a page's wrapper calls them
    void Call(DISPID id) { grid.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE)); }
    // Counts travel as doubles. InvokeHelper reads its variable arguments by the VTS string, so n
    // must really be a double: an int passed there would be misread.
    void Count(DISPID id, double n)
    {
        grid.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_R8), n);
    }
    // Starts at -1, so a call that writes no answer cannot pass for a count of 0.
    double GetCount(DISPID id)
    {
        double n = -1;
        grid.InvokeHelper(id, DISPATCH_METHOD, VT_R8, &n, reinterpret_cast<const BYTE*>(VTS_NONE));
        return n;
    }
    void SetText(double row, double column, const char* text)
    {
        grid.InvokeHelper(kGridSetCellText, DISPATCH_METHOD, VT_EMPTY, nullptr,
                          reinterpret_cast<const BYTE*>(VTS_R8 VTS_R8 VTS_BSTR), row, column, text);
    }
    // A cell outside the table reads as an empty string, just like an empty cell inside it, so
    // this cannot tell the two apart.
    CString Text(double row, double column)
    {
        CString text;
        grid.InvokeHelper(kGridGetCellText, DISPATCH_METHOD, VT_BSTR, &text,
                          reinterpret_cast<const BYTE*>(VTS_R8 VTS_R8), row, column);
        return text;
    }
    // Serves the members that take two doubles, a long by reference and a get flag. For the
    // colours the doubles are row and column; for kGridColumnWidth they are the first and last
    // column. With get TRUE the result is what the grid wrote into value; with get FALSE it is the
    // value passed in, unless the grid changes it.
    LONG Long(DISPID id, double a, double b, LONG value, BOOL get)
    {
        grid.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr,
                          reinterpret_cast<const BYTE*>(VTS_R8 VTS_R8 VTS_PI4 VTS_BOOL), a, b, &value, get);
        return value;
    }
    // Same pattern as Long, with a BOOL by reference: pass the opposite of the expected answer
    // when reading, so that an untouched value cannot look right.
    BOOL Locked(double row, double column, BOOL value, BOOL get)
    {
        grid.InvokeHelper(kGridCellLocked, DISPATCH_METHOD, VT_EMPTY, nullptr,
                          reinterpret_cast<const BYTE*>(VTS_R8 VTS_R8 VTS_PBOOL VTS_BOOL), row, column, &value, get);
        return value;
    }
    BOOL Switch(BOOL on)
    {
        // -1 is neither TRUE nor FALSE, so a missing answer fails whichever state a test expects.
        BOOL previous = -1;
        grid.InvokeHelper(kGridSetUpdateSwitch, DISPATCH_METHOD, VT_BOOL, &previous,
                          reinterpret_cast<const BYTE*>(VTS_BOOL), on);
        return previous;
    }
    CComPtr<IDispatch> Object(DISPID id)
    {
        CComPtr<IDispatch> object;
        // The returned reference is written straight into the smart pointer's member, which then
        // owns it; no further AddRef is needed.
        grid.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &object.p, reinterpret_cast<const BYTE*>(VTS_NONE));
        return object;
    }
    // Nothing checks the arguments against kinds, so callers must pass exactly the types it names.
    // That is why they write 0.0 and i + 1.0 for VTS_R8 and cast a marker code to ULONG for
    // VTS_UI4.
    void StyleCall(IDispatch* object, DISPID id, const char* kinds, ...)
    {
        IDispatch* answer = nullptr;
        va_list ap;
        va_start(ap, kinds);
        orvplat::InvokeHelperV(object, id, DISPATCH_METHOD, VT_DISPATCH, &answer, reinterpret_cast<const BYTE*>(kinds), ap);
        va_end(ap);
        // A failure here leaves StyleCall alone; the calling test carries on.
        ASSERT_EQ(answer, object);  // each member answers the object itself
        // The answer comes with a reference of its own, given back here; the caller's smart
        // pointer still holds the object.
        answer->Release();
    }
    // The range goes first and the style second. The grid answers FALSE instead of raising an
    // error when they are swapped, as the marker test shows.
    BOOL Apply(IDispatch* range, IDispatch* style)
    {
        BOOL done = FALSE;
        grid.InvokeHelper(kGridApplyStyle, DISPATCH_METHOD, VT_BOOL, &done,
                          reinterpret_cast<const BYTE*>(VTS_DISPATCH VTS_DISPATCH VTS_I2), range, style, 2);
        return done;
    }
    // Reads the state through the site window, not through the dispatch interface. Ask again after
    // a change: a GridState taken earlier is used as the state of that moment.
    GridState State()
    {
        GridState s;
        EXPECT_TRUE(GetGridState(site, s));
        return s;
    }
    // The picture of the grid's window, and a pixel of it.
    struct Picture {
        HBITMAP bitmap = nullptr;
        HDC dc = nullptr;
        HGDIOBJ old = nullptr;
        // Takes over the bitmap that RenderWindow returns and selects it into a memory DC, because
        // GetPixel reads from a DC and not from a bitmap. The picture shows the window at
        // construction; later changes need a new Picture.
        explicit Picture(HWND window) : bitmap(orvplat::RenderWindow(window)), dc(CreateCompatibleDC(nullptr))
        {
            old = SelectObject(dc, bitmap);
        }
        ~Picture()
        {
            // GDI does not delete a bitmap that is selected into a DC, so the old one goes back
            // first.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
        // The colours within a rectangle.
        std::set<COLORREF> Colours(const RECT& r) const
        {
            // Right and bottom are exclusive, as usual for a RECT: {0, 0, 100, 30} covers x 0 to
            // 99 and y 0 to 29.
            std::set<COLORREF> colours;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    colours.insert(At(x, y));
            return colours;
        }
    };

    fs::path m_dir;
    GridHolder holder;
    // A child of the holder window, so destroying the holder takes it along.
    HWND site = nullptr;
    COleDispatchDriver grid;
};

TEST_F(GridTest, MadeByClassIdWithoutInstallationWithStyleAndRangeObjectsOfTheirOwnInterfaces)
{
    CComPtr<IDispatch> direct;
    // Goes past the control site, to show that the class id alone is enough to make the grid.
    EXPECT_EQ(CoCreateInstance(CLSID_Grid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&direct)), S_OK);
    CComPtr<IDispatch> style = Object(kGridGetStyleObject);
    CComPtr<IDispatch> range = Object(kGridGetRangeObject);
    ASSERT_TRUE(style && range);
    CComPtr<IDispatch> asStyle, asRange, wrong;
    EXPECT_EQ(style->QueryInterface(IID_GridStyle, reinterpret_cast<void**>(&asStyle)), S_OK);
    EXPECT_EQ(range->QueryInterface(IID_GridRange, reinterpret_cast<void**>(&asRange)), S_OK);
    // The two interface ids must not cross over. The marker test depends on the grid telling a
    // style from a range when it gets them in the wrong places.
    EXPECT_EQ(style->QueryInterface(IID_GridRange, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    EXPECT_EQ(range->QueryInterface(IID_GridStyle, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
}

// A row count of 2 gives rows 0 to 2, the header in row 0 and data in rows 1 and 2, while 3
// columns are numbered 0 to 2. Writes beyond that are dropped without an error.
TEST_F(GridTest, DataRowsUnderAHeaderRowAndNothingOutsideTheTable)
{
    Call(kGridReset);
    Count(kGridSetColumnCount, 3);
    Count(kGridSetRowCount, 2);
    EXPECT_EQ(GetCount(kGridGetRowCount), 2);
    EXPECT_EQ(GetCount(kGridGetColumnCount), 3);
    SetText(0, 0, "Name");
    SetText(2, 2, "last");
    // One row past the last, then one column past the last, then a row before the header.
    SetText(3, 0, "below");
    SetText(1, 3, "right");
    SetText(-1, 0, "above");
    EXPECT_EQ(Text(0, 0), "Name");
    EXPECT_EQ(Text(2, 2), "last");
    EXPECT_EQ(Text(3, 0), "");
    EXPECT_EQ(Text(1, 3), "");
    EXPECT_EQ(Long(kGridCellBackColour, 2, 2, RGB(1, 2, 3), FALSE), RGB(1, 2, 3));
    EXPECT_EQ(Long(kGridCellBackColour, 2, 2, 0, TRUE), static_cast<LONG>(RGB(1, 2, 3)));
    EXPECT_EQ(Long(kGridCellTextColour, 2, 2, RGB(9, 8, 7), FALSE), RGB(9, 8, 7));
    EXPECT_EQ(Long(kGridCellTextColour, 2, 2, 0, TRUE), static_cast<LONG>(RGB(9, 8, 7)));
    EXPECT_EQ(Locked(1, 1, FALSE, TRUE), FALSE);
    Locked(1, 1, TRUE, FALSE);
    EXPECT_EQ(Locked(1, 1, FALSE, TRUE), 1);  // true reads as 1
    // Passes TRUE in, so the FALSE can only have come from the grid: a cell outside the table
    // reads as unlocked.
    EXPECT_EQ(Locked(5, 5, TRUE, TRUE), FALSE);

    // Fewer rows keep the cells that remain; the reset empties the table.
    Count(kGridSetRowCount, 1);
    // A row count of 1 leaves rows 0 and 1, so the header text survives and cell 2, 2 is gone.
    EXPECT_EQ(Text(0, 0), "Name");
    EXPECT_EQ(Text(2, 2), "");
    Count(kGridSetRowCount, -1);
    EXPECT_EQ(GetCount(kGridGetRowCount), 1) << "a negative count changes nothing";
    Call(kGridReset);
    EXPECT_EQ(GetCount(kGridGetRowCount), 0);
    EXPECT_EQ(Text(0, 0), "");
}

// Calls Invoke directly to see the bare HRESULT, since InvokeHelper turns a failure into an
// exception.
TEST_F(GridTest, CallsWithWrongArgumentsAreRefused)
{
    Count(kGridSetColumnCount, 2);
    VARIANT args[1];
    VariantInit(&args[0]);
    // The count of arguments is 0 although an array is supplied; it is the count that has to be
    // refused.
    DISPPARAMS none{args, nullptr, 0, 0};
    // Constructing from a raw pointer adds a reference, so the driver's own one stays untouched
    // when d goes.
    CComPtr<IDispatch> d(grid.m_lpDispatch);
    EXPECT_EQ(d->Invoke(kGridSetRowCount, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    args[0].vt = VT_R8;
    // NaN has the right type but converts to no row count, hence an overflow and not a type error.
    args[0].dblVal = std::nan("");
    DISPPARAMS one{args, nullptr, 1, 0};
    EXPECT_EQ(d->Invoke(kGridSetRowCount, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
              DISP_E_OVERFLOW);
    EXPECT_EQ(d->Invoke(12345, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    // A get flag on a value that is not passed by reference has nowhere to answer.
    VARIANT cells[4];
    for (VARIANT& v : cells)
        VariantInit(&v);
    // Invoke takes arguments last to first: cells[3] is the row, cells[2] the column, cells[1] the
    // colour and cells[0] the get flag.
    cells[3].vt = cells[2].vt = VT_R8;
    // A plain VT_I4 without VT_BYREF, which is what makes the call fail.
    cells[1].vt = VT_I4;
    cells[0].vt = VT_BOOL;
    cells[0].boolVal = VARIANT_TRUE;
    DISPPARAMS get{cells, nullptr, 4, 0};
    EXPECT_EQ(d->Invoke(kGridCellBackColour, IID_NULL, 0, DISPATCH_METHOD, &get, nullptr, nullptr, nullptr),
              DISP_E_TYPEMISMATCH);
}

// Three columns 50 wide start at x 0, 50 and 100. With column 1 at width 0, column 2 moves up to x
// 50, so the sample at x 60 must show its blue and not the green of column 1.
TEST_F(GridTest, WidthZeroHidesAColumn)
{
    Count(kGridSetColumnCount, 3);
    Count(kGridSetRowCount, 1);
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int c = 0; c < 3; ++c) {
        Long(kGridColumnWidth, c, c, 50, FALSE);
        // Header and data row get the same colour, so the samples at y 8 do not depend on which
        // row they hit.
        for (int r = 0; r <= 1; ++r)
            Long(kGridCellBackColour, r, c, colours[c], FALSE);
    }
    Long(kGridColumnWidth, 1, 1, 0, FALSE);
    // -1 goes in, so the 0 must be the grid's answer.
    EXPECT_EQ(Long(kGridColumnWidth, 1, 1, -1, TRUE), 0);
    Picture picture(site);
    EXPECT_EQ(picture.At(10, 8), colours[0]);
    EXPECT_EQ(picture.At(60, 8), colours[2]) << "column 2 follows column 0 directly";
    EXPECT_EQ(picture.Colours(RECT{0, 0, 100, 30}).count(colours[1]), 0u);
}

TEST_F(GridTest, UpdateSwitchHoldsThePaintingUntilTheKeptStateReturns)
{
    Count(kGridSetColumnCount, 2);
    Count(kGridSetRowCount, 2);
    // Lets the paints still pending from the setup happen first; otherwise one of them could be
    // counted as painting under the switch.
    orvplat::PumpUntilIdle();
    const int painted = State().paints;
    EXPECT_EQ(Switch(TRUE), FALSE);
    // The switch answers its previous state, which is how a caller can save it and put it back.
    EXPECT_EQ(Switch(TRUE), TRUE);
    // Both a changed cell and an explicit invalidation have to stay unpainted while the switch is
    // on.
    SetText(1, 1, "held");
    ::InvalidateRect(site, nullptr, TRUE);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(State().paints, painted);
    EXPECT_TRUE(State().updateSwitch);
    // No new invalidation follows: turning the switch off must itself bring the held painting
    // back.
    EXPECT_EQ(Switch(FALSE), TRUE);
    orvplat::PumpUntilIdle();
    EXPECT_GT(State().paints, painted);
    EXPECT_FALSE(State().updateSwitch);
}

// Typed characters are added to the text already there, so "5" becomes "50". A locked cell refuses
// them and keeps its text, although SetText could fill that same cell from code.
TEST_F(GridTest, TheUserEditsUnlockedCellsOnly)
{
    Count(kGridSetColumnCount, 2);
    Count(kGridSetRowCount, 2);
    Long(kGridColumnWidth, 0, 1, 80, FALSE);
    SetText(1, 0, "5");
    SetText(1, 1, "7");
    // Locked after its text was set, so the test does not say whether code may write to a locked
    // cell.
    Locked(1, 1, TRUE, FALSE);
    EXPECT_TRUE(TypeIntoCell(site, 1, 0, "0"));
    EXPECT_EQ(Text(1, 0), "50");
    EXPECT_FALSE(TypeIntoCell(site, 1, 1, "0"));
    EXPECT_EQ(Text(1, 1), "7");
    EXPECT_FALSE(TypeIntoCell(site, 3, 0, "0")) << "no such cell";
}

// Styles and ranges are separate objects, filled by StyleCall and brought together by Apply. The
// test checks the outcome in the model first, then in the painted picture, and last fits the row
// heights to a long text.
TEST_F(GridTest, ThreeMarkersLookDifferentAndHeaderStyleAndRowFitting)
{
    Count(kGridSetColumnCount, 4);
    Count(kGridSetRowCount, 3);
    Long(kGridColumnWidth, 0, 3, 40, FALSE);
    const UINT codes[3] = {kMarkerUnlocked, kMarkerLockedByMe, kMarkerLockedByParent};
    for (int i = 0; i < 3; ++i) {
        CComPtr<IDispatch> style = Object(kGridGetStyleObject);
        CComPtr<IDispatch> range = Object(kGridGetRangeObject);
        StyleCall(style, kStyleMarker, VTS_UI4, static_cast<ULONG>(codes[i]));
        // First row and column, then last row and column: for i = 0 this is the single cell 1, 2.
        StyleCall(range, kRangeCells, VTS_R8 VTS_R8 VTS_R8 VTS_R8, i + 1.0, 2.0, i + 1.0, 2.0);
        EXPECT_TRUE(Apply(range, style));
    }
    CComPtr<IDispatch> header = Object(kGridGetStyleObject);
    CComPtr<IDispatch> titles = Object(kGridGetRangeObject);
    StyleCall(header, kStyleHeader, VTS_BOOL, TRUE);
    // Row 0 and a count of cells: 2 covers columns 0 and 1 but not column 2, as the bold checks
    // below confirm.
    StyleCall(titles, kRangeRowCells, VTS_R8 VTS_R8, 0.0, 2.0);
    EXPECT_TRUE(Apply(titles, header));
    EXPECT_FALSE(Apply(header, titles)) << "a style is no range";

    // Taken before the long text and the row fitting below, so its layout still matches the
    // picture that CellRect is used on.
    const GridState s = State();
    EXPECT_TRUE(s.model.At(0, 0)->bold && s.model.At(0, 1)->bold);
    EXPECT_FALSE(s.model.At(0, 2)->bold);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.model.At(i + 1, 2)->marker, codes[i]);

    // Each marker's cell shows colours the others' do not.
    Picture picture(site);
    // Saved for people to look at; the test does not read it back.
    orvplat::SaveBitmapPng(picture.bitmap, PicturePath("grid_markers.png"));
    std::vector<std::set<COLORREF>> seen;
    for (int i = 0; i < 3; ++i) {
        RECT cell{};
        ASSERT_TRUE(CellRect(picture.dc, s.model, RECT{0, 0, 400, 300}, i + 1, 2, cell));
        seen.push_back(picture.Colours(cell));
    }
    // Unequal sets are enough, so one colour more or less counts as different. Positions are not
    // compared: two markers of the same colours but different shape would fail here.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i != j) {
                EXPECT_NE(seen[i], seen[j]) << "markers " << codes[i] << " and " << codes[j];
            }
        }
    }

    // The rows of a range fit their texts.
    Long(kGridColumnWidth, 3, 3, 40, FALSE);
    SetText(2, 3, "a text far too long for one line of a narrow column");
    CComPtr<IDispatch> rows = Object(kGridGetRangeObject);
    // First and last row, the header included.
    StyleCall(rows, kRangeRows, VTS_R8 VTS_R8, 0.0, 3.0);
    BOOL done = FALSE;
    grid.InvokeHelper(kGridRangeOperation, DISPATCH_METHOD, VT_BOOL, &done, reinterpret_cast<const BYTE*>(VTS_DISPATCH),
                      rows.p);
    EXPECT_TRUE(done);
    // Row 2 has to wrap in its 40 wide column, while row 1, without text there, stays at one line.
    EXPECT_GT(State().model.Lines(2), 1);
    EXPECT_EQ(State().model.Lines(1), 1);
}

TEST_F(GridTest, PrintingRaisesItsEventHoweverTheJobEnds)
{
    // Stops early with a hint; without the tool the text searches below would fail for a reason
    // hard to see.
    ASSERT_NE(Output("command -v pdftotext"), "") << "pdftotext comes from poppler-utils (scripts/setup)";
    Count(kGridSetColumnCount, 3);
    Count(kGridSetRowCount, 120);
    SetText(0, 0, "Name");
    SetText(0, 1, "Value");
    // Column 2 is given no width in this test, and its texts are expected to stay off the paper.
    SetText(0, 2, "Hidden");
    for (int r = 1; r <= 120; ++r) {
        SetText(r, 0, ("row" + std::to_string(r)).c_str());
        // Three times the row number, so the last row holds 360, which is searched for below.
        SetText(r, 1, std::to_string(r * 3).c_str());
        SetText(r, 2, "unseen");
    }
    Long(kGridColumnWidth, 0, 0, 90, FALSE);
    Long(kGridColumnWidth, 1, 1, 20, FALSE);  // narrower than its words: widened on paper

    Call(kGridPrintGrid);
    // Checked straight after the call with no message pumping: the event arrives before
    // kGridPrintGrid returns.
    ASSERT_EQ(holder.outcomes, std::vector<LONG>{gridPrinted});
    EXPECT_EQ(holder.seenGrids, 1);
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(jobs[0].completed);
    EXPECT_GT(jobs[0].pages, 1) << "every row, on as many pages as they need";
    const std::string text = Output("pdftotext -layout '" + jobs[0].path + "' - 2>/dev/null");
    // The trailing blank tells row1 from row10 and row100.
    EXPECT_NE(text.find("row1 "), std::string::npos);
    EXPECT_NE(text.find("row120"), std::string::npos);
    EXPECT_NE(text.find("360"), std::string::npos);
    EXPECT_EQ(text.find("unseen"), std::string::npos) << "a column of width 0 is not printed";

    {
        // Declared before the scope object, so the agent outlives its registration; the cancelling
        // ends with this block.
        CancellingAgent agent;
        orvplat::ScopedUserAgent scoped(agent);
        Call(kGridPrintGrid);
    }
    orvplat::SetPrinterRefusesJobs(true);
    Call(kGridPrintGrid);
    EXPECT_EQ(holder.outcomes, (std::vector<LONG>{gridPrinted, gridPrintCancelled, gridPrintFailed}));
    // The grid counts all three attempts, whereas the printer's records hold just the job that
    // really started.
    EXPECT_EQ(State().printJobs, 3);
    EXPECT_EQ(orvplat::PrintJobs().size(), 1u) << "neither the cancelled nor the refused job started";
}

}  // namespace
