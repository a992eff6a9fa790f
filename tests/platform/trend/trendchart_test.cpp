// The trend chart stand-in: made without installation, driven by member id like the outside
// chart, its samples shared by position, the shown time range following new stamps, the
// picture it paints, and no painting while updating is locked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/axhost.h"
#include "platform/com/cocreate.h"
#include "platform/gdi/orvgdi.h"
#include "platform/mfc/oledisp.h"
#include "platform/trend/trendchart.h"
#include "platform/trend/trenddraw.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"

namespace {

using namespace orvplat::trend;

// Marks a missing sample. NaN compares unequal even to itself, so tests check for it with
// std::isnan or as "nan" through Text, never with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Stamps are OLE dates, days counted from 1899-12-30: 1970-01-01 is day 25569, and the 20454 days
// from there to 2026 give 46023.
constexpr double kJan1 = 46023.0;  // 2026-01-01 00:00 UTC
// A day is 1.0, so sixty of these make one minute. Doubles near 46023 lie less than a microsecond
// apart, fine enough for stamps in seconds.
constexpr double kSecond = 1.0 / 86400.0;

// One object of the chart, called as the outside chart's wrappers call it.
class Part : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    // A member that answers an object: without an index, or with one.
    Part Object(DISPID id) const
    {
        // Stays null when the call fails, and the returned Part then holds no object. The index
        // test tells success from failure by exactly that.
        LPDISPATCH d = nullptr;
        const_cast<Part*>(this)->InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, nullptr);
        return Part(d);
    }
    Part Object(DISPID id, int index) const
    {
        LPDISPATCH d = nullptr;
        // VTS_I2 names a 16-bit argument, yet the plain int is right here: a short passed through
        // variable arguments is widened to int anyway.
        const_cast<Part*>(this)->InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &d,
                                              reinterpret_cast<const BYTE*>(VTS_I2), index);
        return Part(d);
    }
    // The double parameter matters: it turns a caller's plain 4 into 4.0 before the value enters
    // the variable arguments, where VT_R8 makes the receiver read a double.
    void Put(DISPID id, double v) { SetProperty(id, VT_R8, v); }
    void PutLong(DISPID id, LONG v) { SetProperty(id, VT_I4, v); }
    void PutText(DISPID id, const char* v) { SetProperty(id, VT_BSTR, v); }
    double Number(DISPID id) const
    {
        double v = 0;
        GetProperty(id, VT_R8, &v);
        return v;
    }
    LONG Long(DISPID id) const
    {
        LONG v = 0;
        GetProperty(id, VT_I4, &v);
        return v;
    }
    void Call(DISPID id)
    {
        InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
    }
    void Add(DISPID id, double v)
    {
        InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_R8), v);
    }
    // Reads 'count' samples from position 0 as a vector. The chart hands them over in a VARIANT
    // holding an array of doubles; any other type of answer gives an empty vector.
    std::vector<double> Doubles(DISPID id, LONG count)
    {
        VARIANT out, unused;
        VariantInit(&out);
        VariantInit(&unused);
        // The two members differ in their parameter lists: stamps take start, target and count,
        // while values take a second target and one more number. The numbers must be LONG to match
        // VTS_I4.
        if (id == kDataGetXData)
            InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr,
                         reinterpret_cast<const BYTE*>(VTS_I4 VTS_PVARIANT VTS_I4), LONG(0), &out, count);
        else
            InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr,
                         reinterpret_cast<const BYTE*>(VTS_I4 VTS_PVARIANT VTS_PVARIANT VTS_I4 VTS_I4), LONG(0), &out,
                         &unused, LONG(0), count);
        std::vector<double> v;
        if (out.vt == (VT_ARRAY | VT_R8)) {
            double* data = nullptr;
            SafeArrayAccessData(out.parray, reinterpret_cast<void**>(&data));
            // The length comes from the array and not from 'count', so a test sees when the chart
            // answers more or fewer samples than asked. The copy must be made before the array is
            // unlocked.
            v.assign(data, data + out.parray->rgsabound[0].cElements);
            SafeArrayUnaccessData(out.parray);
        }
        // Frees the array along with the VARIANT, which is why the values were copied out first.
        VariantClear(&out);
        return v;
    }
};

// Makes a chart without any window, enough for tests of members and data. It uses EXPECT because
// ASSERT returns without a value and so cannot stand in a function that answers one.
Part NewChart()
{
    IDispatch* chart = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TrendViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&chart)),
              S_OK);
    return Part(chart);
}

// The values as text, "nan" for a gap.
std::string Text(const std::vector<double>& v)
{
    // Values are cut to whole numbers, so 10.9 would read "10"; the tests use whole levels. NaN is
    // sorted out before the cast, since converting it to int is undefined.
    std::string s;
    for (double d : v)
        s += (s.empty() ? "" : " ") + (std::isnan(d) ? std::string("nan") : std::to_string(static_cast<int>(d)));
    return s;
}

TEST(TrendChart, AnswersItsMembersForTenCurvesAndFailsOtherIndexes)
{
    Part chart = NewChart();
    // Must be a 16-bit variable to match VT_I2. The member answers the highest index and not the
    // number of curves: 9 for ten.
    short highest = 0;
    chart.GetProperty(kChartGetCurves, VT_I2, &highest);
    EXPECT_EQ(highest, 9);
    for (DISPID object : {kChartGetCurve, kChartGetXScale, kChartGetYScale}) {
        for (int index : {0, 9})
            EXPECT_TRUE(chart.Object(object, index).m_lpDispatch) << object << " " << index;
        // The first index past the end and a negative one. Each has to give both a null object and
        // the bad index result, which is read straight after the call.
        for (int index : {10, -1}) {
            EXPECT_FALSE(chart.Object(object, index).m_lpDispatch) << object << " " << index;
            EXPECT_EQ(orvplat::LastInvokeResult(), DISP_E_BADINDEX);
        }
    }
    // What is set is what is read back, on every kind of object.
    Part scale = chart.Object(kChartGetYScale, 3);
    scale.PutText(kScaleText, "Level [m]");
    CString label;
    scale.GetProperty(kScaleText, VT_BSTR, &label);
    EXPECT_EQ(label, "Level [m]");
    Part range = scale.Object(kScaleGetRange);
    range.Put(kRangeActualMin, 4);
    range.Put(kRangeActualMax, 20);
    EXPECT_EQ(range.Number(kRangeActualMin), 4);
    // Fetches scale and range anew by index instead of using 'range'. The 20 is found only if the
    // chart itself keeps it and not the object that was handed out before.
    EXPECT_EQ(chart.Object(kChartGetYScale, 3).Object(kScaleGetRange).Number(kRangeActualMax), 20);
    Part curve = chart.Object(kChartGetCurve, 3);
    curve.PutLong(kCurveVisible, 0);
    EXPECT_EQ(curve.Long(kCurveVisible), 0);
    // One time axis for every index: the curves share their stamps.
    chart.Object(kChartGetXScale, 0).Object(kAxisGetRange).Put(kRangeActualMax, kJan1);
    // Written through index 0 and read through index 7, so both have to lead to the same range.
    EXPECT_EQ(chart.Object(kChartGetXScale, 7).Object(kAxisGetRange).Number(kRangeActualMax), kJan1);
    // Members the chart does not have fail.
    chart.Put(77, 1);
    EXPECT_EQ(orvplat::LastInvokeResult(), DISP_E_MEMBERNOTFOUND);
    curve.PutText(kCurveGetData, "x");
    // This member exists on a curve, so the answer is a wrong parameter count and not an unknown
    // member as for 77 above.
    EXPECT_EQ(orvplat::LastInvokeResult(), DISP_E_BADPARAMCOUNT);
}

TEST(TrendChart, ValuesPairWithTheStampsOfCurveZeroByPosition)
{
    Part chart = NewChart();
    Part first = chart.Object(kChartGetCurve, 0).Object(kCurveGetData);
    Part second = chart.Object(kChartGetCurve, 1).Object(kCurveGetData);
    for (int k = 0; k < 3; ++k) {
        first.Add(kDataSetXValue, kJan1 + k * kSecond);
        first.Add(kDataSetYValue, 10 + k);
    }
    // Curve 1 gets values but no stamps: its first value belongs to curve 0's first stamp, its
    // second to the second. The third stamp has no value of its own.
    second.Add(kDataSetYValue, 20);
    second.Add(kDataSetYValue, kNaN);  // a gap at the second stamp
    // Three although curve 1 holds two values: the count is that of the shared stamps.
    EXPECT_EQ(second.Long(kDataGetXDataCount), 3);
    const std::vector<double> stamps = second.Doubles(kDataGetXData, 3);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_DOUBLE_EQ(stamps[2], kJan1 + 2 * kSecond);
    EXPECT_EQ(Text(first.Doubles(kDataGetYData, 3)), "10 11 12");
    // Exactly the count asked for: NaN past the values held.
    EXPECT_EQ(Text(second.Doubles(kDataGetYData, 4)), "20 nan nan nan");
    // Asking for nothing is allowed and gives no samples.
    EXPECT_EQ(Text(first.Doubles(kDataGetXData, 0)), "");

    // Another curve's samples go alone; curve 0's take the stamps along.
    second.Call(kDataDeleteData);
    // The 20 is gone and its place reads as a gap, while the next check finds all three stamps
    // still there.
    EXPECT_EQ(Text(second.Doubles(kDataGetYData, 1)), "nan");
    EXPECT_EQ(first.Long(kDataGetXDataCount), 3);
    first.Call(kDataDeleteData);
    EXPECT_EQ(first.Long(kDataGetXDataCount), 0);
}

TEST(TrendChart, TheShownTimeFollowsOnlyAStampPastItsEnd)
{
    // The shown range is one minute, seconds 0 to 60. The stamps that follow lie at 90, 30 and 75,
    // each testing a different reason to stay or to move.
    Part chart = NewChart();
    Part axis = chart.Object(kChartGetXScale, 0);
    Part range = axis.Object(kAxisGetRange);
    Part data = chart.Object(kChartGetCurve, 0).Object(kCurveGetData);
    range.Put(kRangeActualMin, kJan1);
    range.Put(kRangeActualMax, kJan1 + 60 * kSecond);
    data.Add(kDataSetXValue, kJan1 + 90 * kSecond);  // not following yet
    EXPECT_DOUBLE_EQ(range.Number(kRangeActualMax), kJan1 + 60 * kSecond);
    axis.PutLong(kAxisAutoFollowMode, 1);
    // Also shows that switching the mode on does not catch up with the stamp at 90 already held:
    // the range still starts at second 0.
    data.Add(kDataSetXValue, kJan1 + 30 * kSecond);  // inside: stays
    EXPECT_DOUBLE_EQ(range.Number(kRangeActualMin), kJan1);
    data.Add(kDataSetXValue, kJan1 + 75 * kSecond);  // past the end: moved on, one minute wide
    // The width of 60 seconds is kept and the end moves to the new stamp: 75 - 60 = 15. The
    // tolerance of 1e-9 days is under a tenth of a millisecond.
    EXPECT_NEAR(range.Number(kRangeActualMin), kJan1 + 15 * kSecond, 1e-9);
    EXPECT_NEAR(range.Number(kRangeActualMax), kJan1 + 75 * kSecond, 1e-9);
}

TEST(TrendChart, WithdrawnItIsAClassThatIsNotInstalled)
{
    // The switch outlasts this test, so it has to be turned back below, or later tests could not
    // create their charts.
    WithdrawTrendChart(true);
    IUnknown* chart = nullptr;
    // EXPECT and not ASSERT: leaving the test here would skip the line that makes the class
    // available again.
    EXPECT_EQ(CoCreateInstance(CLSID_TrendViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&chart)),
              REGDB_E_CLASSNOTREG);
    WithdrawTrendChart(false);
    ASSERT_EQ(CoCreateInstance(CLSID_TrendViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&chart)),
              S_OK);
    // No Part holds this pointer, so the reference from CoCreateInstance is given back by hand.
    chart->Release();
}

// The chart embedded in a window, as a page holds it.
class EmbeddedChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chart covers 400 by 240 pixels and starts at 10,10 in the host. A point of the chart
        // is therefore found 10 further right and down in a picture of the host.
        host = CreateWindowEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr, nullptr,
                              nullptr);
        site = orvplat::CreateControlSite(CLSID_TrendViewer, WS_CHILD | WS_VISIBLE, RECT{10, 10, 410, 250}, host,
                                          1001);
        ASSERT_TRUE(site);
        // The Part takes over the reference that ControlDispatch got from QueryInterface; TearDown
        // gives it back.
        chart = Part(ControlDispatch());
        Part axis = chart.Object(kChartGetXScale, 0);
        axis.PutText(kAxisText, "Time");
        Part time = axis.Object(kAxisGetRange);
        time.Put(kRangeActualMin, kJan1);
        time.Put(kRangeActualMax, kJan1 + 60 * kSecond);
        // Only curves 0 and 1 remain, so every other curve and scale stays out of the picture and
        // of the recorded texts.
        for (int i = 2; i < kCurveCount; ++i) {
            chart.Object(kChartGetCurve, i).PutLong(kCurveEnabled, 0);
            chart.Object(kChartGetYScale, i).PutLong(kScaleEnabled, 0);
        }
        // Pure blue and pure red, so that a pixel can be matched by its exact colour. Each scale
        // shares the colour of its curve.
        const COLORREF colours[] = {RGB(0, 0, 255), RGB(255, 0, 0)};
        for (int i = 0; i < 2; ++i) {
            Part scale = chart.Object(kChartGetYScale, i);
            scale.PutText(kScaleText, i ? "Current [mA]" : "Level [m]");
            scale.PutLong(kScaleForeColor, static_cast<LONG>(colours[i]));
            chart.Object(kChartGetCurve, i).Object(kCurveGetLineStyle).PutLong(kLineColor, static_cast<LONG>(colours[i]));
        }
    }
    void TearDown() override
    {
        // Lets go of the control before the host is destroyed, and the site with it as its child.
        chart.ReleaseDispatch();
        DestroyWindow(host);
        orvplat::PumpUntilIdle();
    }
    // Answers a reference the caller has to release, or null when the site holds no control or the
    // control has no IDispatch.
    IDispatch* ControlDispatch() const
    {
        IDispatch* d = nullptr;
        if (IUnknown* control = orvplat::ControlOfSite(site))
            control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        return d;
    }
    // A snapshot: a test that waits for a new paint has to call this again to see the count
    // change.
    ChartState State() const
    {
        ChartState s;
        EXPECT_TRUE(GetChartState(site, s));
        return s;
    }
    // Samples of both curves every second: curve 0 at 'level', curve 1 at 12 with a gap at
    // seconds 20 to 29.
    void Record(int seconds, double level)
    {
        Part first = chart.Object(kChartGetCurve, 0).Object(kCurveGetData);
        Part second = chart.Object(kChartGetCurve, 1).Object(kCurveGetData);
        for (int s = 0; s < seconds; ++s) {
            first.Add(kDataSetXValue, kJan1 + s * kSecond);
            first.Add(kDataSetYValue, level);
            // The gap must be stored as NaN. If the call were skipped instead, the value for
            // second 30 would pair with the stamp of second 20, as values match stamps by
            // position.
            second.Add(kDataSetYValue, s >= 20 && s < 30 ? kNaN : 12.0);
        }
    }
    // Pixels of a colour in the chart's part of a picture of the host, by column.
    std::vector<int> Columns(HBITMAP picture, COLORREF colour, const RECT& plot) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        std::vector<int> columns(plot.right - plot.left, 0);
        // Starts one pixel inside the plot, so its left and top edges are not counted. Results are
        // indexed from plot.left, and entry 0 therefore stays 0.
        for (int x = plot.left + 1; x < plot.right; ++x)
            for (int y = plot.top + 1; y < plot.bottom; ++y)
                columns[x - plot.left] += GetPixel(dc, x + 10, y + 10) == colour ? 1 : 0;
        // A bitmap has to be out of the DC before the caller can delete it, so the old one goes
        // back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        return columns;
    }
    // The area inside the scales and texts, in the chart's own coordinates. The rectangle must
    // have the size of the site, or the columns would not match the painted picture.
    RECT Plot() const
    {
        HDC dc = GetDC(site);
        const RECT r = TrendPlotArea(dc, State().model, RECT{0, 0, 400, 240});
        ReleaseDC(site, dc);
        return r;
    }

    // Owns the site as a child window, so destroying the host is enough to clean up both.
    HWND host = nullptr;
    HWND site = nullptr;
    Part chart;
};

TEST_F(EmbeddedChart, DrawsEachShownCurveOnItsScaleWithGapsForMissingValues)
{
    // Only the upper end is set. The height checked below counts on the range starting at 0.
    chart.Object(kChartGetYScale, 0).Object(kScaleGetRange).Put(kRangeActualMax, 100);
    chart.Object(kChartGetYScale, 1).Object(kScaleGetRange).Put(kRangeActualMin, 4);
    chart.Object(kChartGetYScale, 1).Object(kScaleGetRange).Put(kRangeActualMax, 20);
    // Stamps run from second 0 to 49, which leaves the last ten seconds of the shown minute empty.
    Record(50, 25);
    HBITMAP picture = orvplat::RenderWindow(host);
    ASSERT_TRUE(picture);
    const RECT plot = Plot();
    ASSERT_FALSE(IsRectEmpty(&plot));
    const int height = plot.bottom - plot.top;
    // Column of a second within the plot, which spans 60 seconds: in a plot 300 wide, second 10 is
    // column 50.
    const auto xOf = [&](int second) { return static_cast<int>((plot.right - plot.left) * second / 60.0); };

    // Curve 0: level 25 of 0..100, a quarter up, over the 49 seconds recorded.
    const std::vector<int> blue = Columns(picture, RGB(0, 0, 255), plot);
    EXPECT_GT(blue[xOf(10)], 0);
    EXPECT_GT(blue[xOf(45)], 0);
    EXPECT_EQ(blue[xOf(55)], 0);
    // Curve 1: 12 of 4..20, half way up, broken from second 19 to 30.
    const std::vector<int> red = Columns(picture, RGB(255, 0, 0), plot);
    EXPECT_GT(red[xOf(10)], 0);
    // Second 25 lies inside the gap. Red here would mean that the samples at 19 and 30 were joined
    // by a line.
    EXPECT_EQ(red[xOf(25)], 0);
    EXPECT_GT(red[xOf(40)], 0);
    // At their heights, within a pixel of rounding.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    // Looks at second 10, where both curves have samples, and accepts one pixel above or below the
    // expected height.
    const auto near = [&](int y, COLORREF colour) {
        const int x = 10 + plot.left + xOf(10);
        for (int dy = -1; dy <= 1; ++dy)
            if (GetPixel(dc, x, 10 + y + dy) == colour)
                return true;
        return false;
    };
    // Rows count downwards, so heights are taken off the bottom: in a plot 200 high, level 25 of
    // 100 lies 50 rows up. For curve 1, (12 - 4) / 16 gives one half.
    EXPECT_TRUE(near(plot.bottom - height / 4, RGB(0, 0, 255)));
    EXPECT_TRUE(near(plot.bottom - height / 2, RGB(255, 0, 0)));
    SelectObject(dc, old);
    DeleteDC(dc);
    const std::filesystem::path pictures(ORV_PICTURES_DIR);
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(orvplat::SaveBitmapPng(picture, (pictures / "trendchart.png").string()));
    DeleteObject(picture);

    // The texts: each shown scale's label in its colour, the time axis in UTC.
    HDC recording = orvplat::CreateRecordingDC(400, 240);
    // Draws the same model into a recording DC, which keeps the text calls with their colours; a
    // picture would only give pixels.
    DrawTrend(recording, State().model, RECT{0, 0, 400, 240});
    std::vector<std::string> texts;
    for (const orvplat::GdiCall& c : orvplat::RecordedCalls(recording)) {
        if (c.name != "TextOut")
            continue;
        texts.push_back(c.text);
        // The colour checks run only for labels that were drawn. The search further down makes
        // sure both labels are there.
        if (c.text == "Level [m]") {
            EXPECT_EQ(c.textColor, RGB(0, 0, 255));
        }
        if (c.text == "Current [mA]") {
            EXPECT_EQ(c.textColor, RGB(255, 0, 0));
        }
    }
    // The texts were copied into strings, so the recording can go before they are searched.
    DeleteDC(recording);
    for (const char* t : {"Level [m]", "Current [mA]", "00:00:00", "00:00:30", "Time (UTC, 2026-01-01)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), ""), texts.end());  // the disabled scales show nothing
}

TEST_F(EmbeddedChart, LockedUpdatingKeepsThePictureUntilUnlocked)
{
    // Lets the first paint finish, so that the count taken next is a steady starting point.
    orvplat::PumpUntilIdle();
    const int painted = State().renders;
    EXPECT_GT(painted, 0);
    chart.PutLong(kChartLockUpdate, 1);
    Record(40, 50);
    orvplat::PumpUntilIdle();
    HBITMAP locked = orvplat::RenderWindow(host);
    EXPECT_EQ(State().renders, painted);
    // The new samples must not show yet. They cover 39 of 60 seconds, so in a plot wider than
    // about 154 columns, column 100 lies under the line once it is drawn.
    EXPECT_EQ(Columns(locked, RGB(0, 0, 255), Plot())[100], 0);
    DeleteObject(locked);

    chart.PutLong(kChartLockUpdate, 0);
    orvplat::PumpUntilIdle();
    // Unlocking alone brings the held-back paint, and just one for all the samples added
    // meanwhile.
    EXPECT_EQ(State().renders, painted + 1);
    HBITMAP unlocked = orvplat::RenderWindow(host);
    EXPECT_GT(Columns(unlocked, RGB(0, 0, 255), Plot())[100], 0);
    DeleteObject(unlocked);
    // Data calls only mark the picture: one paint for many samples.
    Record(40, 60);
    // Still the old count after 120 more data calls, since no messages have been pumped. It also
    // shows that rendering the host just before added no paint.
    EXPECT_EQ(State().renders, painted + 1);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(State().renders, painted + 2);
}

}  // namespace
