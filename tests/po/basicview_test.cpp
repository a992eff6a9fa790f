// The drawing view base: the test view on a document connected to the simulated transmitter,
// the geometry and clipping of the primitives, tool tips, status colours and the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "po_fixture.h"
#include "testviews.h"

namespace {

using OrvFDT::DTMPOBasicView;
using OrvFDT::DTMPODrawnItem;
using potest::CPrimitivesView;

// Asks the simulator directly, so the expected value does not pass through the document under
// test. A missing name or a value that is neither double nor integer gives NAN, which does not
// print as a number.
double DeviceFloat(devsim::Devsim& sim, const char* name)
{
    const std::optional<devsim::Value> v = sim.Get(name);
    if (!v)
        return NAN;
    if (const double* d = std::get_if<double>(&*v))
        return *d;
    if (const int64_t* i = std::get_if<int64_t>(&*v))
        return static_cast<double>(*i);
    return NAN;
}

// Two decimals, as the boxes are expected to show them: 7.5 becomes "7.50".
CString Shown(double value)
{
    CString text;
    text.Format("%.2f", value);
    return text;
}

// Gives the first match in drawing order, or null. Painting renews the list, so look an item up
// again after each Paint instead of keeping the pointer.
const DTMPODrawnItem* Find(const DTMPOBasicView& view, const char* kind, const char* label)
{
    for (const DTMPODrawnItem& item : view.GetDrawnItems())
        if (item.kind == kind && item.label == label)
            return &item;
    return nullptr;
}

// A view of the tests standing alone: the canvas only, no window.
class CCanvasView : public DTMPOBasicView {
public:
    CCanvasView() : DTMPOBasicView(nullptr) {}
    void OnDraw(CDC*) override {}
};

bool IsWhite(CDC* dc, int x, int y) { return dc->GetPixel(x, y) == RGB(255, 255, 255); }

// Hosts the primitives view in a real window on a connected document. A test calls Read to bring
// device values into the document, then Paint to draw them and fill the list of drawn items.
// Members are destroyed in reverse order, so the host window goes before the document the view was
// built on.
class DrawingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new CPrimitivesView(&dev.doc);  // deletes itself with its window
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                 CRect(0, 0, CPrimitivesView::kWidth, CPrimitivesView::kHeight), &host.window, 1060));
    }
    void TearDown() override
    {
        if (::IsWindow(view->m_hWnd))
            view->DestroyWindow();
    }
    // What the framework's cyclic read does for the shown view.
    void Read()
    {
        CStringArray names;
        for (const CString& name : view->GetCyclicParameters())
            names.Add(name);
        ASSERT_TRUE(dev.doc.LoadDeviceParameters(names)) << dev.doc.GetCommErrorMessage().GetString();
    }
    void Paint(const char* picture)
    {
        std::string error;
        // Rendering the host draws the view as its child, so this both writes the picture and
        // renews the drawn items.
        ASSERT_TRUE(orvplat::RenderWindowPng(host.window.m_hWnd, potest::PicturePath(picture), &error)) << error;
    }

    commtest::Connected dev{devsim::Bus::Hart};
    potest::PageHost host{CPrimitivesView::kWidth, CPrimitivesView::kHeight};
    CPrimitivesView* view = nullptr;
};

TEST_F(DrawingViewTest, ShowsTheDeviceValuesAndAChangedValueAfterTheNextRead)
{
    Read();
    Paint("basicview_primitives.png");

    std::set<std::string> kinds;
    for (const DTMPODrawnItem& item : view->GetDrawnItems())
        kinds.insert(item.kind.GetString());
    // Each kind must occur at least once; further kinds in the set do no harm.
    for (const char* kind :
         {"BlockBox", "VariableBox", "GVariableBox", "ValueBox", "ValueStatusBox", "Line", "ArrowLine", "Arrow",
          "ControlElement", "SwitchElement", "Limiter", "Converter", "HalfCircle", "Intersection", "Text"})
        EXPECT_TRUE(kinds.count(kind)) << kind;

    // Run before and after the device moves, so it asks for the expected values at each call. The
    // ASSERT leaves the lambda alone, which keeps the null pointers from being used but lets the
    // test go on.
    auto expectDeviceValues = [&] {
        const DTMPODrawnItem* pv = Find(*view, "ValueBox", "PV");
        const DTMPODrawnItem* current = Find(*view, "ValueStatusBox", "Loop current");
        const DTMPODrawnItem* force = Find(*view, "ValueBox", "Force Equiv.");
        ASSERT_TRUE(pv && current && force);
        EXPECT_EQ(pv->value, Shown(DeviceFloat(*dev.sim, "MEAS1")));
        EXPECT_EQ(pv->unit, "%");
        EXPECT_EQ(current->value, Shown(DeviceFloat(*dev.sim, "PV_MA")));
        EXPECT_EQ(current->status, "Good");
        EXPECT_EQ(force->value, Shown(DeviceFloat(*dev.sim, "FORCE_EQ")));
        EXPECT_EQ(view->GetToolTipText(1002), Shown(DeviceFloat(*dev.sim, "PV_MA")) + " mA");
        // The box shows the short "Good", while its tool tip keeps the full status.
        EXPECT_EQ(view->GetToolTipText(1006), "Good_NonCascade");
    };
    expectDeviceValues();
    // A copy of the text, because the later paints replace the item it comes from.
    const CString before = Find(*view, "ValueBox", "PV")->value;
    EXPECT_EQ(Find(*view, "ValueBox", "PV")->Describe(), "ValueBox PV: " + before + " %");
    // The window says what it shows, one drawn item a line; a frame finds it by its class.
    CString text;
    view->GetWindowText(text);
    EXPECT_EQ(text, view->DescribeDrawnItems());
    EXPECT_NE(text.Find("ValueBox PV: " + before + " %\n"), -1);
    EXPECT_NE(text.Find("ValueStatusBox Loop current: "), -1);
    EXPECT_EQ(text.Find("Line"), -1);  // drawings without a text say nothing
    char cls[32] = {};
    ::GetClassName(view->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, OrvFDT::DTMPOScrollView::kWindowClass);

    // The device moves; the view shows it once the values were read again.
    dev.sim->SetLevel(0.85);
    // Painting without a read must repeat the old value: the view draws from the document and does
    // not ask the device itself.
    Paint("basicview_primitives.png");
    EXPECT_EQ(Find(*view, "ValueBox", "PV")->value, before);
    Read();
    Paint("basicview_primitives.png");
    EXPECT_NE(Find(*view, "ValueBox", "PV")->value, before);
    expectDeviceValues();
    EXPECT_EQ(view->_GetAppInfo()->GetErrorInstance()->DisplayCount(), 0);
}

TEST_F(DrawingViewTest, DrawsAndRecordsNothingWhileNotConnected)
{
    Read();
    Paint("basicview_primitives.png");
    // Makes sure there was something to lose, so that the empty list below is the effect of
    // disconnecting.
    ASSERT_FALSE(view->GetDrawnItems().empty());
    dev.comm().Disconnect();
    ASSERT_FALSE(dev.doc.ConnectedToXmtr());
    HBITMAP picture = orvplat::RenderWindow(host.window.m_hWnd);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(view->GetDrawnItems().empty());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(picture);
    // The corner lies outside the drawing and serves as the reference, so the test needs no fixed
    // background colour.
    const COLORREF background = dc.GetPixel(2, 2);
    for (POINT p : {POINT{25, 25}, POINT{350, 80}, POINT{600, 300}})  // frame, value box, inside
        EXPECT_EQ(dc.GetPixel(p.x, p.y), background);
    // A bitmap still selected into a device context cannot be deleted, so the old object goes back
    // first.
    dc.SelectObject(old);
    ::DeleteObject(picture);
}

TEST_F(DrawingViewTest, ToolTipsReachTheWindowsToolTipControlAndAnswerAtAPoint)
{
    Read();
    Paint("basicview_primitives.png");
    const DTMPODrawnItem* pv = Find(*view, "ValueBox", "PV");
    ASSERT_TRUE(pv);
    // The rectangles of the drawn items are in the same coordinates that ToolTipAt takes, so the
    // centre of the box must answer with its field.
    EXPECT_EQ(view->ToolTipAt(pv->rect.CenterPoint()), 1001);
    EXPECT_EQ(view->GetToolTipLabel(1001), "PV");
    EXPECT_EQ(view->ToolTipAt(CPoint(5, 5)), 0);  // outside every field
    const DTMPODrawnItem* current = Find(*view, "ValueStatusBox", "Loop current");
    ASSERT_TRUE(current);
    // One box carries two fields: 1002 for the value and 1006 for the status. Five pixels in from
    // the right edge lies in the status part.
    EXPECT_EQ(view->ToolTipAt(CPoint(current->rect.right - 5, current->rect.top + 5)), 1006);

    // Looks at the tools of the native control as well, since the view could answer correctly by
    // itself and still never have registered them.
    const std::vector<orvplat::ToolTipTool> tools = orvplat::GetToolTipTools(view->GetToolTips()->m_hWnd);
    ASSERT_FALSE(tools.empty());
    bool found = false;
    for (const orvplat::ToolTipTool& t : tools)
        found |= t.id == 1002 && t.text == view->GetToolTipText(1002).GetString();
    EXPECT_TRUE(found);
}

TEST(DrawingPrimitives, LinesFollowTheirRoutingAndArrowHeadsPointTheWayTheLineRuns)
{
    CCanvasView view;
    CDC* dc = view.CreateMemoryDC(CSize(300, 300));
    // Recording has to be on before the first primitive, as the checks read the coordinates of the
    // GDI calls and not pixels.
    orvplat::SetDCRecording(dc->m_hDC, true);
    // Searches from the newest call backwards, because the recording grows over the whole test. A
    // name never called gives an empty vector, which fails the comparisons that follow.
    auto lastCall = [&](const char* name) {
        const std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(dc->m_hDC);
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return it->args;
        return std::vector<int64_t>{};
    };

    struct Route {
        int routing;
        std::vector<int64_t> points;
    };
    // The points are x, y pairs. Routing 5 runs across to x = 50, then down, then across; routing
    // 6 runs down to y = 50, then across, then down; routing 0 is the straight line.
    const Route routes[] = {
        {5, {10, 20, 50, 20, 50, 80, 90, 80}},
        {6, {10, 20, 10, 50, 90, 50, 90, 80}},
        {0, {10, 20, 90, 80}},
    };
    for (const Route& r : routes) {
        view.Line(10, 20, 90, 80, 50, r.routing, 0);
        EXPECT_EQ(lastCall("Polyline"), r.points) << "routing " << r.routing;
        EXPECT_EQ(view.GetDrawnItems().back().rect, CRect(10, 20, 90, 80));
    }

    // Head tip at the end point, its base 13 behind, whatever the direction code says.
    struct Case {
        int x1, y1, x2, y2, direction;
        int ux, uy;
    };
    const Case cases[] = {
        {20, 100, 80, 100, 0, 1, 0},    // right, code "left"
        {80, 100, 20, 100, 2, -1, 0},   // left, code "right"
        {50, 150, 50, 110, 2, 0, -1},   // up
        {50, 110, 50, 150, 0, 0, 1},    // down
        {150, 150, 150, 150, 4, 0, 1},  // no length: the code says down
        {150, 150, 150, 150, 3, 0, -1},
        {150, 150, 150, 150, 0, -1, 0},
    };
    for (const Case& c : cases) {
        view.ArrowLine(c.x1, c.y1, c.x2, c.y2, 13, 10, c.direction, 0, 0, 0);
        const std::vector<int64_t> p = lastCall("Polygon");
        // Three corners with two coordinates each, the tip first and then the two ends of the
        // base.
        ASSERT_EQ(p.size(), 6u);
        EXPECT_EQ(p[0], c.x2);
        EXPECT_EQ(p[1], c.y2);
        // The mean of the base corners is the middle of the base. For the first case it lies at x
        // = 80 - 13 = 67, y = 100; the tolerance takes up rounding to whole pixels.
        EXPECT_NEAR((p[2] + p[4]) / 2.0, c.x2 - 13.0 * c.ux, 1.0) << c.x1 << "," << c.y1;
        EXPECT_NEAR((p[3] + p[5]) / 2.0, c.y2 - 13.0 * c.uy, 1.0) << c.x1 << "," << c.y1;
        EXPECT_NEAR(std::hypot(p[2] - p[4], p[3] - p[5]), 10.0, 1.5);
    }
    // A level pointer's base sits at (x, y); it points right with direction 2.
    view.Arrow(100, 200, 15, 8, 0, 2, RGB(102, 204, 204), 0);
    const std::vector<int64_t> p = lastCall("Polygon");
    ASSERT_EQ(p.size(), 6u);
    // The tip lies the length of 15 beyond the base: 100 + 15.
    EXPECT_EQ(p[0], 115);
    EXPECT_EQ(p[1], 200);
}

TEST(DrawingPrimitives, TextsWiderThanTheirBoxStayInsideIt)
{
    CCanvasView view;
    // Nothing here fills the canvas, so the white checks count on it starting out white.
    CDC* dc = view.CreateMemoryDC(CSize(400, 200));
    const CString longText = "A text much wider than any box it is given to show";
    const CRect value = view.ValueBox(10, 30, 60, 24, "Label far too long for its box", longText, "unit",
                                      RGB(200, 255, 200), 0, 1);
    CRect v, s;
    view.ValueStatusBox(10, 100, v, s, "OUT", longText, "%", longText, RGB(200, 255, 200), 0, 1);
    // The tilde separates lines, so both lines of this stage are too wide for it.
    const CRect stage = view.GVariableBox(200, 30, 60, 40, 205, 35, longText + "~" + longText, 0);
    const CRect stage2 = view.VariableBox(300, 30, 60, longText, longText);
    // Nothing right of the boxes (the stub of the value-and-status box aside) or below them.
    for (int y = 0; y < 200; ++y) {
        for (int x : {static_cast<int>(value.right) + 1, static_cast<int>(value.right) + 40}) {
            // The value-and-status box is drawn from y = 100 and may cover these columns, so they
            // are checked above it only.
            if (y < 90) {
                EXPECT_TRUE(IsWhite(dc, x, y)) << x << "," << y;
            }
        }
        // Just the rows around the value-and-status box, 40 pixels past its status part to clear
        // the stub.
        if (y < 80 || y > 125)
            continue;
        EXPECT_TRUE(IsWhite(dc, s.right + 40, y)) << y;
    }
    // The whole gap between the two stages must stay white, which catches text running out of the
    // left one.
    for (int x = stage.right + 1; x < stage2.left; ++x)
        for (int y = 0; y < 200; ++y)
            EXPECT_TRUE(IsWhite(dc, x, y)) << x << "," << y;
    for (int x = stage2.right + 1; x < 400; ++x)
        EXPECT_TRUE(IsWhite(dc, x, 40)) << x;
}

TEST(DrawingPrimitives, StagesGrowWithTheirLinesAndRecordThem)
{
    CCanvasView view;
    view.CreateMemoryDC(CSize(400, 300));
    // An empty text still takes the height of one line, so stages with and without a text line up.
    const CRect none = view.VariableBox(10, 10, 100, "Output", "");
    const CRect one = view.VariableBox(120, 10, 100, "Damping", "T");
    const CRect three = view.VariableBox(230, 10, 100, "Convert", "L_TYPE~XD_SCALE~OUT_SCALE");
    EXPECT_EQ(none.Height(), one.Height());
    EXPECT_GT(three.Height(), one.Height());
    EXPECT_GT(one.Height(), 30);  // a connector 30 below the top meets the box
    EXPECT_EQ(view.GetDrawnItems().back().value, "L_TYPE~XD_SCALE~OUT_SCALE");
    EXPECT_EQ(view.GetDrawnItems().back().Describe(), "VariableBox Convert: L_TYPE~XD_SCALE~OUT_SCALE");

    CRect v, s;
    // The last argument but one tells input (0) from output (1). The call hands back the two parts
    // in v and s: value and status.
    view.ValueStatusBox(10, 200, v, s, "IN", "1.00", "%", "Good", 0, 0, 1);
    EXPECT_EQ(v.top, 200);  // an input hangs from y
    view.ValueStatusBox(200, 200, v, s, "OUT", "1.00", "%", "Good", 0, 1, 1);
    EXPECT_EQ(v.CenterPoint().y, 200);  // an output is centred on its connector
    // The parts share an edge, with no gap or overlap.
    EXPECT_EQ(v.right, s.left);
}

TEST(DrawingToolTips, TextsAndFieldsMeetInEitherOrder)
{
    CCanvasView view;
    struct Case {
        CString shown;
        CString expected;
        CString tip;
    };
    // Each call stores the tip under its id and returns the short text for the box, and the list
    // runs in order before the loop checks the tips. A leading status is cut out:
    // "Uncertain::Limited" shows "Uncertain". "Badge" merely begins with the same letters and
    // stays whole. For floats the second argument is the number of decimals: 12.345 with 1 gives
    // "12.3", and the unit goes into the tip alone. -0.001 with 2 decimals loses its minus sign,
    // and an empty unit adds no blank.
    const Case cases[] = {
        {view.UpdateTipTextToField(CString(" Good_NonCascade "), 1), "Good", "Good_NonCascade"},
        {view.UpdateTipTextToField(CString("Uncertain::Limited"), 2), "Uncertain", "Uncertain::Limited"},
        {view.UpdateTipTextToField(CString("Bad"), 3), "Bad", "Bad"},
        {view.UpdateTipTextToField(CString("Badge"), 4), "Badge", "Badge"},
        {view.UpdateTipTextToField(CString("Actual Block Mode = Auto"), 5), "Actual Block Mode = Auto",
         "Actual Block Mode = Auto"},
        {view.UpdateTipTextToField(255, 6), "255", "255"},
        {view.UpdateTipTextToField(-1, 7), "-1", "-1"},
        {view.UpdateTipTextToField(12.345f, 1, CString("°C"), 8), "12.3", "12.3 °C"},
        {view.UpdateTipTextToField(-0.001f, 2, CString(""), 9), "0.00", "0.00"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].shown, cases[i].expected) << i;
        // The ids above run from 1, hence the index plus one.
        EXPECT_EQ(view.GetToolTipText(static_cast<int>(i) + 1), cases[i].tip) << i;
    }
    // The text came first; the field keeps it, and a new text keeps the field.
    view.AddToolTipToField("Title", CRect(0, 0, 100, 20), 1);
    EXPECT_EQ(view.GetToolTipText(1), "Good_NonCascade");
    view.UpdateTipTextToField(CString("Bad"), 1);
    EXPECT_EQ(view.ToolTipAt(CPoint(50, 10)), 1);
    EXPECT_EQ(view.GetToolTipText(1), "Bad");
    // Two fields of one box; an id never placed answers nothing.
    view.AddToolTipToField("OUT", CRect(0, 30, 60, 54), CRect(60, 30, 110, 54), 2, 3);
    EXPECT_EQ(view.ToolTipAt(CPoint(10, 40)), 2);
    EXPECT_EQ(view.ToolTipAt(CPoint(100, 40)), 3);
    EXPECT_EQ(view.ToolTipAt(CPoint(200, 40)), 0);
    EXPECT_EQ(view.GetToolTipText(42), "");
}

TEST(DrawingToolTips, StatusColoursFollowTheStatusDisplayText)
{
    CCanvasView view;
    struct Case {
        const char* text;
        COLORREF color;
    };
    // The beginning of the text decides, whatever its case: "Bad::Sensor failure" has the colour
    // of bad, while "Sensor failure" alone falls to the colour for other texts. Empty, "0" and
    // "****" count as good.
    const Case cases[] = {
        {"Good", RGB(200, 255, 200)},      {"Good_Cascade", RGB(200, 255, 200)}, {"****", RGB(200, 255, 200)},
        {"", RGB(200, 255, 200)},          {"0", RGB(200, 255, 200)},            {"Uncertain", RGB(255, 255, 128)},
        {"bad", RGB(255, 50, 0)},          {"Bad::Sensor failure", RGB(255, 50, 0)},
        {"Out-of-Service", RGB(254, 128, 64)}, {"Sensor failure", RGB(254, 128, 64)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.GetStatusColor(c.text), c.color) << c.text;
}

// A view that makes its canvas in its own creation handler without the base's, as the
// measured-value views do.
class COwnCreateView : public DTMPOBasicView {
public:
    COwnCreateView() : DTMPOBasicView(nullptr) {}
    CDC* m_pMemDC = nullptr;

protected:
    // Runs inside Create, so the canvas exists once Create has returned. Returning 0 lets the
    // creation go on; -1 would end it.
    afx_msg int OnCreate(LPCREATESTRUCT)
    {
        m_pMemDC = CreateMemoryDC(CSize(120, 60));
        return 0;
    }
    void OnDraw(CDC* pDC) override
    {
        CBrush white(RGB(255, 255, 255));
        CRect all(0, 0, 120, 60);
        // The canvas is kept between paints, so each one clears it first.
        m_pMemDC->FillRect(&all, &white);
        // Takes no device context: it draws on the canvas made by CreateMemoryDC, and the BitBlt
        // below brings the result to the window.
        ValueBox(10, 10, 80, 24, "", "7.5", "mA", RGB(255, 50, 0), 2, 1);
        pDC->BitBlt(0, 0, 120, 60, m_pMemDC, 0, 0, SRCCOPY);
    }
    DECLARE_MESSAGE_MAP()
};

// The map of the derived class is searched first, so WM_CREATE ends here and the base's own
// handler does not run.
BEGIN_MESSAGE_MAP(COwnCreateView, DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(DrawingCanvas, WorksWithoutTheBaseCreationAndRefusesWhatThePlatformCannotHold)
{
    potest::PageHost host(140, 80);
    auto* view = new COwnCreateView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 60), &host.window, 1061));
    ASSERT_TRUE(view->m_pMemDC);
    EXPECT_EQ(view->GetCanvasSize(), CSize(120, 60));
    HBITMAP picture = orvplat::RenderWindow(host.window.m_hWnd);
    ASSERT_TRUE(picture);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(picture);
    // The view sits at the host's origin, so canvas and picture coordinates agree. (12, 12) is
    // just inside the box that starts at (10, 10).
    EXPECT_EQ(dc.GetPixel(12, 12), RGB(255, 50, 0));  // the value box's fill reached the window
    dc.SelectObject(old);
    ::DeleteObject(picture);
    ASSERT_EQ(view->GetDrawnItems().size(), 1u);
    // With an empty label, Describe leaves out the label and its colon.
    EXPECT_EQ(view->GetDrawnItems()[0].Describe(), "ValueBox 7.5 mA");
    // The view goes with its window, so no delete follows and its items have to be checked before
    // this.
    view->DestroyWindow();

    CCanvasView huge;
    // At four bytes a pixel this would take 40 GB. The call still returns a device context, so
    // callers can draw without a null check, and the size of 0 by 0 tells them there is no canvas.
    CDC* canvas = huge.CreateMemoryDC(CSize(100000, 100000));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(huge.GetCanvasSize(), CSize(0, 0));
    huge.BlockBox(2, 0, 0, 50000, 50000, "Block", RGB(0, 0, 255), RGB(255, 255, 255), nullptr);
    // Recording an item does not depend on having pixels to draw on.
    EXPECT_EQ(huge.GetDrawnItems().size(), 1u);
}

}  // namespace
