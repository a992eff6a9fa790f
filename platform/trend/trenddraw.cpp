/*
 * Paints a trend model with GDI and reports where its plot area lies. Both entry points build a
 * short-lived Painter, whose constructor makes the scaled font and then fixes the layout; drawing
 * only reads that layout, so the area reported for given inputs matches the area painted. Painting
 * runs from background through time grid, scales, curves and frame to the legend, later parts
 * lying over earlier ones. Values and dates become pixels through two linear mappings that need a
 * range with finite ends and a positive span, which is checked before they are used.
 */
#include "platform/trend/trenddraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/datetime.h"

namespace orvplat::trend {

namespace {

constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(128, 128, 128);
constexpr COLORREF kGrid = RGB(224, 224, 224);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr int kGap = 6;
constexpr int kTickLength = 4;
constexpr double kSecondsPerDay = 86400.0;

// Selects a GDI object for one scope and puts the previous one back at its end. A pen must leave
// the device context before DeleteObject, so the scope has to close first; hence the inner braces
// in the drawing code.
struct Selected {
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(m_dc, m_old); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

std::string Number(double v)
{
    char text[32];
    // Values this close to zero are rounding left over from adding tick steps; printing them as 0
    // avoids labels such as 1e-17 or -0.
    std::snprintf(text, sizeof text, "%.6g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

// A step of 1, 2 or 5 times a power of ten near span / parts.
double NiceStep(double span, int parts)
{
    // The span must be positive for the logarithm. With span 100 and 8 parts, raw is 12.5, power
    // 10 and f 1.25, so the step is 20: rounding goes up, which never gives more intervals than
    // asked for.
    const double raw = span / std::max(parts, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

// The first tick at or above 'from'.
double FirstTick(double from, double step) { return std::ceil(from / step - 1e-9) * step; }

// Steps of the time axis in seconds.
constexpr double kTimeSteps[] = {1,    2,    5,     10,    15,    30,    60,     120,    300,    600,
                                 900,  1800, 3600,  7200,  10800, 21600, 43200,  86400,  172800, 604800};

std::string TimeText(double date, bool withDate)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return "?";
    char text[32];
    if (withDate)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
    return text;
}

// Keeps a reference to the model, so the model must outlive it. The device context is borrowed,
// while the font is owned and deleted in the destructor, after each Selected has taken it out
// again.
class Painter {
public:
    Painter(HDC dc, const TrendModel& model, const RECT& bounds) : m_dc(dc), m(model), m_bounds(bounds)
    {
        LOGFONT lf{};
        GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        // Zero, negative and NaN factors fall back to 1, and the next line caps the factor at 4. A
        // height of -11 at factor 1.5 becomes -17; the sign is kept because GDI reads negative
        // heights as character height.
        const double scale = model.settings.fontScaleFactor > 0 ? model.settings.fontScaleFactor : 1.0;
        lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * std::min(scale, 4.0)));
        lf.lfWidth = 0;
        m_font = CreateFontIndirect(&lf);
        Selected font(m_dc, m_font);
        TEXTMETRIC tm{};
        // Must stay above zero, since DrawScale divides by it; 12 stands in when the metrics can't
        // be read.
        m_line = GetTextMetrics(m_dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 12;
        Layout();
    }
    ~Painter() { DeleteObject(m_font); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    const RECT& Plot() const { return m_plot; }
    void Draw();

private:
    // Where one value scale stands; curve indexes both the model's scales and its curves.
    struct Column {
        int curve;
        int right;  // x of the scale's axis line
        int width;
    };

    int TextWidth(const std::string& s) const
    {
        SIZE size{};
        GetTextExtentPoint32(m_dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    }
    void Text(int x, int y, const std::string& s, UINT align, COLORREF colour) const
    {
        SetTextAlign(m_dc, align);
        SetTextColor(m_dc, colour);
        TextOut(m_dc, x, y, s.c_str(), static_cast<int>(s.size()));
    }
    void Layout();
    std::string Fit(const std::string& text, int width) const;
    void DrawTimeAxis();
    void DrawTimeTicks(const Range& r, double step);
    void DrawScale(const Column& c);
    void DrawCurve(int curve);
    void DrawLegend();
    int YOf(double v, const Range& r) const
    {
        // Pixel rows grow downwards, so the value is measured up from the bottom: in a range of 0
        // to 100 with the plot from 30 to 330, 25 lands on row 255. The clamp keeps far-off values
        // within what an int can hold.
        const double f = (v - r.actualMin) / (r.actualMax - r.actualMin);
        return static_cast<int>(std::lround(std::clamp(m_plot.bottom - f * (m_plot.bottom - m_plot.top), -1e6, 1e6)));
    }
    int XOf(double t) const
    {
        const Range& r = m.axis.range;
        const double f = (t - r.actualMin) / (r.actualMax - r.actualMin);
        return static_cast<int>(std::lround(std::clamp(m_plot.left + f * (m_plot.right - m_plot.left), -1e6, 1e6)));
    }
    // Rejects NaN and infinite ends as well as empty or reversed ranges, which would break the
    // divisions in XOf and YOf and the logarithm in NiceStep.
    static bool Usable(const Range& r)
    {
        return std::isfinite(r.actualMin) && std::isfinite(r.actualMax) && r.actualMax > r.actualMin;
    }

    HDC m_dc;
    const TrendModel& m;
    RECT m_bounds;
    HFONT m_font = nullptr;
    int m_line = 12;
    std::vector<Column> m_columns;
    // An empty rectangle means there is no room for a plot.
    RECT m_plot{0, 0, 0, 0};
};

void Painter::Layout()
{
    Selected font(m_dc, m_font);
    // One column a shown scale, as wide as its tick texts and as much of its label as a fair
    // share of half the chart's width allows; scales beyond that half are left out.
    std::vector<int> shown;
    // Visibility is not asked here, so hiding a curve keeps its scale and leaves the plot where it
    // is.
    for (int i = 0; i < kCurveCount; ++i)
        if (m.Shown(i))
            shown.push_back(i);
    const int half = (m_bounds.right - m_bounds.left) / 2;
    // With 600 pixels and three scales, half is 300 and the share 94. The share limits only the
    // label; tick texts may make a column wider.
    const int share = shown.empty() ? half : std::max(40, half / static_cast<int>(shown.size()) - kGap);
    int x = m_bounds.left + kGap;
    for (int i : shown) {
        const Range& r = m.scales[i].range;
        int ticks = 0;
        for (double v : {r.actualMin, r.actualMax, (r.actualMin + r.actualMax) / 2})
            ticks = std::max(ticks, TextWidth(Number(v)) + kTickLength + 2);
        const int width = std::max(ticks, std::min(TextWidth(m.scales[i].text), share));
        // The first column that doesn't fit ends the row, even if a later one is narrower. Its
        // curve can still be drawn, since DrawCurve reads the range from the model and not from
        // the columns.
        if (x + width + kGap > m_bounds.left + half)
            break;
        x += width;
        m_columns.push_back(Column{i, x, width});
        x += kGap;
    }
    // Leaves one text line above for scale labels and legend, and two below for the tick labels
    // and the axis caption.
    m_plot = RECT{x, m_bounds.top + m_line + 2 * kGap, m_bounds.right - kGap, m_bounds.bottom - 2 * m_line - 2 * kGap};
    if (m_plot.right - m_plot.left < 20 || m_plot.bottom - m_plot.top < 20)
        m_plot = RECT{0, 0, 0, 0};
}

// As much of a text as fits the width, "..." marking what is left out.
std::string Painter::Fit(const std::string& text, int width) const
{
    if (TextWidth(text) <= width)
        return text;
    std::string s = text;
    while (!s.empty()) {
        // Drop one character, not one byte of it.
        size_t end = s.size() - 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its lead
        // byte: for C3 A9 both bytes go.
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
            --end;
        s.erase(end);
        if (TextWidth(s + "...") <= width)
            return s + "...";
    }
    // Reached when not even "..." alone fits, so the result is empty.
    return s;
}

void Painter::Draw()
{
    HBRUSH back = CreateSolidBrush(kBack);
    FillRect(m_dc, &m_bounds, back);
    DeleteObject(back);
    if (IsRectEmpty(&m_plot))
        return;
    Selected font(m_dc, m_font);
    SetBkMode(m_dc, TRANSPARENT);
    DrawTimeAxis();
    for (const Column& c : m_columns)
        DrawScale(c);
    for (int i = 0; i < kCurveCount; ++i)
        if (m.curves[i].enabled && m.curves[i].visible)
            DrawCurve(i);
    HPEN frame = CreatePen(PS_SOLID, 1, kFrame);
    {
        Selected pen(m_dc, frame);
        Selected hollow(m_dc, GetStockObject(NULL_BRUSH));
        // Rectangle leaves out its right and bottom edges, hence the extra pixel; the hollow brush
        // keeps it from painting over the curves.
        Rectangle(m_dc, m_plot.left, m_plot.top, m_plot.right + 1, m_plot.bottom + 1);
    }
    DeleteObject(frame);
    if (m.settings.curveButtons)
        DrawLegend();
}

void Painter::DrawTimeAxis()
{
    const Range& r = m.axis.range;
    const int width = m_plot.right - m_plot.left;
    std::string caption = m.axis.text.empty() ? std::string("(UTC") : m.axis.text + " (UTC";
    if (Usable(r)) {
        const double seconds = (r.actualMax - r.actualMin) * kSecondsPerDay;
        const int room = std::max(1, width / (TextWidth("00:00:00") + 2 * kGap));
        double step = kTimeSteps[std::size(kTimeSteps) - 1];
        // Takes the smallest step whose labels fit. With room for 10 labels, an hour gives 12
        // intervals at 300 seconds and 6 at 600, so 600 is chosen.
        for (double s : kTimeSteps) {
            if (seconds / s <= room) {
                step = s;
                break;
            }
        }
        // A span beyond the largest step gets no ticks rather than a crowd of them.
        if (seconds / step <= 2.0 * room)
            DrawTimeTicks(r, step);
        // The tick labels may show only the time of day, so the caption names the day on which the
        // shown part starts.
        caption += ", " + TimeText(r.actualMin, true);
    }
    Text((m_plot.left + m_plot.right) / 2, m_plot.bottom + kTickLength + m_line + 2, caption + ")",
         TA_CENTER | TA_TOP, kText);
}

void Painter::DrawTimeTicks(const Range& r, double step)
{
    const bool days = step >= kSecondsPerDay;
    HPEN grid = CreatePen(PS_DOT, 1, kGrid);
    HPEN tick = CreatePen(PS_SOLID, 1, kFrame);
    // Ticks are multiples of the step counted from the midnight where OLE dates begin, so they
    // fall on round clock times and travel with the data when the axis scrolls.
    const double first = FirstTick(r.actualMin * kSecondsPerDay, step);
    for (double s = first; s <= r.actualMax * kSecondsPerDay + 1e-6; s += step) {
        const double date = s / kSecondsPerDay;
        const int x = XOf(date);
        {
            Selected pen(m_dc, grid);
            MoveToEx(m_dc, x, m_plot.top + 1, nullptr);
            LineTo(m_dc, x, m_plot.bottom);
        }
        {
            Selected pen(m_dc, tick);
            MoveToEx(m_dc, x, m_plot.bottom, nullptr);
            LineTo(m_dc, x, m_plot.bottom + kTickLength);
        }
        // A label at either end stays inside the chart.
        const std::string label = TimeText(date, days);
        const int half = TextWidth(label) / 2;
        const int at = std::clamp(x, m_bounds.left + half + 1, m_bounds.right - half - 1);
        Text(at, m_plot.bottom + kTickLength + 1, label, TA_CENTER | TA_TOP, kText);
    }
    DeleteObject(grid);
    DeleteObject(tick);
}

void Painter::DrawScale(const Column& c)
{
    const ValueScale& scale = m.scales[c.curve];
    const COLORREF colour = scale.foreColor & 0xFFFFFF;
    Text(c.right, m_bounds.top + kGap, Fit(scale.text, c.width), TA_RIGHT | TA_TOP, colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    {
        Selected selected(m_dc, pen);
        MoveToEx(m_dc, c.right, m_plot.top, nullptr);
        LineTo(m_dc, c.right, m_plot.bottom + 1);
        const Range& r = scale.range;
        if (Usable(r)) {
            // Allows about three text lines for each interval and at most 8 intervals: a plot 360
            // high with 15-pixel lines gives 8, so a range of 0 to 100 is ticked every 20.
            const int parts = std::max(1, (m_plot.bottom - m_plot.top) / (3 * m_line));
            const double step = NiceStep(r.actualMax - r.actualMin, std::min(parts, 8));
            // The small slack keeps the tick at the upper end when repeated adding overshoots it
            // slightly.
            for (double v = FirstTick(r.actualMin, step); v <= r.actualMax + step * 1e-9; v += step) {
                const int y = YOf(v, r);
                MoveToEx(m_dc, c.right - kTickLength, y, nullptr);
                LineTo(m_dc, c.right, y);
                Text(c.right - kTickLength - 2, y - m_line / 2, Number(v), TA_RIGHT | TA_TOP, colour);
            }
        }
    }
    DeleteObject(pen);
}

void Painter::DrawCurve(int curve)
{
    const Curve& c = m.curves[curve];
    const Range& r = m.scales[curve].range;
    if (!Usable(r) || !Usable(m.axis.range))
        return;
    // RestoreDC brings back both the clip region and the former pen, so it has to run before the
    // pen is deleted.
    const int saved = SaveDC(m_dc);
    // Clips to the inside of the frame; points outside still take part, so lines to them run up to
    // the edge.
    IntersectClipRect(m_dc, m_plot.left + 1, m_plot.top + 1, m_plot.right, m_plot.bottom);
    HPEN pen = CreatePen(PS_SOLID, 1, c.lineColor & 0xFFFFFF);
    SelectObject(m_dc, pen);
    // Value k pairs with stamp k, so whatever extends past the shorter list is ignored.
    const size_t n = std::min(c.values.size(), m.stamps.size());
    bool open = false;  // a line is being drawn
    POINT last{0, 0};
    for (size_t k = 0; k < n; ++k) {
        const double v = c.values[k];
        const double t = m.stamps[k];
        if (!std::isfinite(v) || !std::isfinite(t)) {
            open = false;
            continue;
        }
        const POINT p{XOf(t), YOf(v, r)};
        if (!open) {
            // A value alone between gaps still shows as a dot.
            MoveToEx(m_dc, p.x, p.y, nullptr);
            const bool alone = k + 1 >= n || !std::isfinite(c.values[k + 1]) || !std::isfinite(m.stamps[k + 1]);
            // LineTo doesn't paint its end point, so one pixel to the right yields exactly one
            // dot.
            if (alone)
                LineTo(m_dc, p.x + 1, p.y);
            open = true;
        } else if (p.x != last.x || p.y != last.y) {
            LineTo(m_dc, p.x, p.y);
        }
        last = p;
    }
    RestoreDC(m_dc, saved);
    DeleteObject(pen);
}

// The curve buttons: the text of each enabled curve in its colour, right-aligned above the plot.
void Painter::DrawLegend()
{
    int x = m_plot.right;
    // Placed from the right starting with the highest index, so the texts read in index order;
    // when space runs out, the lowest indexes are the ones dropped.
    for (int i = kCurveCount - 1; i >= 0; --i) {
        const Curve& c = m.curves[i];
        if (!c.enabled || c.text.empty())
            continue;
        const int w = TextWidth(c.text);
        if (x - w < m_plot.left)
            break;
        // A hidden curve keeps its text but in the frame's grey.
        Text(x, m_bounds.top + kGap, c.text, TA_RIGHT | TA_TOP, c.visible ? c.lineColor & 0xFFFFFF : kFrame);
        x -= w + 2 * kGap;
    }
}

}  // namespace

void DrawTrend(HDC dc, const TrendModel& model, const RECT& bounds)
{
    Painter painter(dc, model, bounds);
    painter.Draw();
}

RECT TrendPlotArea(HDC dc, const TrendModel& model, const RECT& bounds)
{
    // Construction alone settles the layout; the device context is needed to measure text, and
    // nothing is painted.
    Painter painter(dc, model, bounds);
    return painter.Plot();
}

}  // namespace orvplat::trend
