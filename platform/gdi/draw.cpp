// Lines, shapes, fills, pixels and text. Geometry is converted to device pixels first, as
// on the original, and drawn with the pixel rules of the original: a rectangle covers
// [left, right) x [top, bottom), a line leaves its end point out, one-pixel lines are
// exact on the pixel grid.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/internal.h"

namespace orvplat::gdi {
namespace {

// Holds the selected pen with its width already in device pixels. The defaults matter: null starts
// true, so a DC whose pen handle finds nothing is drawn without an outline instead of with a stray
// black line.
struct PenInfo {
    bool null = true;
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// Takes a fresh snapshot for each drawing call. Every helper below works from this copy, so the
// width must be converted here through DeviceWidth and must not be scaled a second time.
PenInfo CurrentPen(DC& dc)
{
    PenInfo p;
    if (Pen* pen = FindPen(ToHandle(dc.st.pen))) {
        p.style = pen->lp.lopnStyle;
        p.null = p.style == PS_NULL;
        p.width = DeviceWidth(dc, pen->lp.lopnWidth.x);
        p.color = pen->lp.lopnColor;
    }
    return p;
}

// A false result means there is no fill, either because the brush was not found or because it is
// BS_NULL. In that case color is left untouched, so callers must test the result before they read
// it.
bool BrushColor(DC& dc, COLORREF& color)
{
    Brush* b = FindBrush(ToHandle(dc.st.brush));
    if (!b || b->lb.lbStyle == BS_NULL)
        return false;
    color = b->lb.lbColor;
    return true;
}

// A brush handle, or a system colour index + 1 as the original accepts.
bool ColorOfBrush(HBRUSH brush, COLORREF& color)
{
    uintptr_t v = IdOf(brush);
    // Ids 1 to 31 stand for system colours 0 to 30, so COLOR_WINDOW + 1 = 6 gives index 5. This
    // range is tested before the handle lookup, so a real brush with an id in it would never be
    // reached. Id 0 falls through to FindBrush.
    if (v >= 1 && v <= 31) {
        color = GetSysColor(static_cast<int>(v - 1));
        return true;
    }
    Brush* b = FindBrush(brush);
    if (!b || b->lb.lbStyle == BS_NULL)
        return false;
    color = b->lb.lbColor;
    return true;
}

// Lengths alternate on, off, on, off, and an empty list means a solid line. Each list has an even
// number of entries, so the on/off parity holds when the pattern repeats. The lengths are for a
// pen of width 1; wide pens multiply them.
std::vector<double> DashOf(UINT style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Tells whether the pixel at this distance along the line is drawn. For {18, 6} and phase 20, the
// total is 24, position 20 passes the first 18 and leaves 2, which lies in entry 1, an odd one, so
// the pixel is a gap. The list must not be empty, or fmod would divide by zero.
bool DashOn(const std::vector<double>& dash, long phase)
{
    double total = 0;
    for (double d : dash)
        total += d;
    double pos = std::fmod(static_cast<double>(phase), total);
    for (size_t i = 0; i < dash.size(); ++i) {
        if (pos < dash[i])
            return i % 2 == 0;
        pos -= dash[i];
    }
    return true;
}

// One-pixel segment from a towards b, b itself left out.
void CosmeticSegment(Target& t, POINT a, POINT b, const std::vector<double>& dash, long& phase)
{
    int dx = b.x - a.x, dy = b.y - a.y;
    if (!dx && !dy)
        return;
    cairo_t* cr = t.cr;
    // Horizontal and vertical runs are filled as whole-pixel rectangles instead of being stroked,
    // which keeps their edges on the pixel grid.
    if (dx == 0 || dy == 0) {
        int n = std::max(std::abs(dx), std::abs(dy));
        int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        if (dash.empty()) {
            // A rectangle needs its low corner, so a run towards smaller coordinates starts one
            // past b. From x = 10 to x = 4, n is 6 and x0 is 5, which covers 5 to 10: a is
            // included and b is not.
            int x0 = sx < 0 ? b.x + 1 : a.x, y0 = sy < 0 ? b.y + 1 : a.y;
            cairo_rectangle(cr, x0, y0, dx ? n : 1, dy ? n : 1);
            phase += n;
        } else {
            // The phase advances for gap pixels too; otherwise the pattern would never get past
            // its first gap.
            for (int i = 0; i < n; ++i, ++phase) {
                if (DashOn(dash, phase))
                    cairo_rectangle(cr, a.x + i * sx, a.y + i * sy, 1, 1);
            }
        }
        // One fill paints all the dashes gathered in the path and also clears the path for the
        // next segment.
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (!dash.empty())
        cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), static_cast<double>(phase));
    // Adding 0.5 moves the ends from pixel corners to pixel centres, so the slanted line runs
    // through the pixels that a and b name.
    cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
    cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    cairo_stroke(cr);
    // Dashes stay set on the cairo context until they are changed, so they are removed here to
    // keep later strokes solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Length is counted along the longer axis, one step per pixel, in keeping with the count used
    // for straight runs.
    phase += std::max(std::abs(dx), std::abs(dy));
}

// Draws a line through device points, each of which names a pixel. With a thin pen every segment
// omits its end and the next one starts there, so an inner corner is painted once. When closed,
// the last segment stops short of the first point, which the first segment has already painted.
void StrokePoints(Target& t, const PenInfo& pen, const std::vector<POINT>& pts, bool closed)
{
    if (pen.null || pts.size() < 2)
        return;
    SetSource(t.cr, pen.color);
    std::vector<double> dash = DashOf(pen.style);
    if (pen.width <= 1) {
        long phase = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            CosmeticSegment(t, pts[i], pts[i + 1], dash, phase);
        if (closed)
            CosmeticSegment(t, pts.back(), pts.front(), dash, phase);
        return;
    }
    // Centres the stroke on whole pixels. Width 3 at x = 10 runs from 10.5 - 1.5 to 10.5 + 1.5,
    // covering pixels 9 to 11; width 2 needs no shift and covers 9 and 10. Without the shift, odd
    // widths would end halfway across a pixel.
    double off = (pen.width % 2) * 0.5;
    cairo_move_to(t.cr, pts[0].x + off, pts[0].y + off);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(t.cr, pts[i].x + off, pts[i].y + off);
    if (closed)
        cairo_close_path(t.cr);
    cairo_set_line_width(t.cr, pen.width);
    cairo_set_line_cap(t.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(t.cr, CAIRO_LINE_JOIN_ROUND);
    if (!dash.empty()) {
        // Dashes grow with the pen so that their proportions stay the same: PS_DASH at width 2
        // becomes 36 on and 12 off.
        for (double& d : dash)
            d *= pen.width;
        cairo_set_dash(t.cr, dash.data(), static_cast<int>(dash.size()), 0);
    }
    cairo_stroke(t.cr);
    cairo_set_dash(t.cr, nullptr, 0, 0);
}

// Fills then outlines the current path (device coordinates); the path is consumed.
void FillAndStroke(Target& t, DC& dc, const PenInfo& pen)
{
    COLORREF fill;
    if (BrushColor(dc, fill)) {
        SetSource(t.cr, fill);
        cairo_set_fill_rule(t.cr, dc.st.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        // The preserving form keeps the path, since the stroke below still needs it.
        cairo_fill_preserve(t.cr);
    }
    if (!pen.null) {
        SetSource(t.cr, pen.color);
        cairo_set_line_width(t.cr, pen.width);
        cairo_set_line_join(t.cr, pen.width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        std::vector<double> dash = DashOf(pen.style);
        for (double& d : dash)
            d *= pen.width;
        if (!dash.empty())
            cairo_set_dash(t.cr, dash.data(), static_cast<int>(dash.size()), 0);
        cairo_stroke(t.cr);
        cairo_set_dash(t.cr, nullptr, 0, 0);
    }
    // The stroke clears the path by itself, but with a null pen only the fill has run and the path
    // is still there. Left in place, it would become part of the next shape drawn on this context.
    cairo_new_path(t.cr);
}

// The outline path of a shape: through the centres of its outermost pixels, or inside
// the frame for PS_INSIDEFRAME.
struct ShapeBox {
    double l, t, r, b;
};
ShapeBox OutlineBox(const RECT& d, const PenInfo& pen)
{
    // A wide inside-frame pen moves in by half its width. With left 10, right 20 and width 3, the
    // path runs from 11.5 to 18.5 and the stroke covers exactly 10 to 20.
    if (!pen.null && pen.style == PS_INSIDEFRAME && pen.width > 1) {
        double h = pen.width / 2.0;
        return ShapeBox{d.left + h, d.top + h, d.right - h, d.bottom - h};
    }
    // The last pixel covered is right - 1, so the far edges step back by one. With left 10, right
    // 20 and width 1, the path runs from 10.5 to 19.5, the centres of pixels 10 and 19.
    double off = pen.width % 2 ? 0.5 : 0.0;
    return ShapeBox{d.left + off, d.top + off, d.right - 1 + off, d.bottom - 1 + off};
}

// Adds an ellipse to the path by drawing a unit circle under a scaled matrix. The matrix is
// restored before anyone strokes, so the pen keeps an even width. The context should have no
// current point, because cairo_arc would join it to the ellipse with a line. A box without width
// or height adds nothing.
void EllipsePath(cairo_t* cr, const ShapeBox& s)
{
    double rx = (s.r - s.l) / 2, ry = (s.b - s.t) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, s.l + rx, s.t + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, const ShapeBox& s, double rx, double ry)
{
    // Each radius is limited to half the side, so opposite corners can meet but not overlap. A
    // radius of zero or less gives a plain rectangle.
    rx = std::min(rx, (s.r - s.l) / 2);
    ry = std::min(ry, (s.b - s.t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, s.l, s.t, s.r - s.l, s.b - s.t);
        return;
    }
    // Each corner is a quarter of a unit circle scaled to rx by ry. The four calls must stay in
    // clockwise order, starting at the top right, because cairo_arc draws the straight side from
    // the end of one corner to the start of the next.
    auto corner = [&](double cx, double cy, double a0, double a1) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
    };
    // Drops any current point, so that no line leads from an earlier figure to the first corner.
    cairo_new_sub_path(cr);
    corner(s.r - rx, s.t + ry, -M_PI / 2, 0);
    corner(s.r - rx, s.b - ry, 0, M_PI / 2);
    corner(s.l + rx, s.b - ry, M_PI / 2, M_PI);
    corner(s.l + rx, s.t + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void FillSolid(Target& t, const RECT& r, COLORREF c)
{
    // Empty and reversed rectangles are dropped here. Callers rely on this when they subtract a
    // pixel from an edge, and cairo would otherwise paint a negative size as a rectangle on the
    // other side.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    SetSource(t.cr, c);
    cairo_rectangle(t.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(t.cr);
}

// Raster pixels of a target inside its clip, in device coordinates.
template <class F>
void ForPixels(Target& t, const RECT& device, F f)
{
    if (!t.raster)
        return;
    // The clip is in device coordinates like the rectangle, so both are intersected before the
    // origin is added. If they do not overlap, the loops simply do not run.
    RECT r{std::max(device.left, t.clip.left), std::max(device.top, t.clip.top),
           std::min(device.right, t.clip.right), std::min(device.bottom, t.clip.bottom)};
    // Cairo may still hold unfinished drawing. It must be flushed before the memory is touched,
    // and the surface marked dirty afterwards, or cairo could work from stale pixels.
    cairo_surface_flush(t.surface);
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    int stride = cairo_image_surface_get_stride(t.surface);
    int sw = cairo_image_surface_get_width(t.surface), sh = cairo_image_surface_get_height(t.surface);
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = y + t.origin.y;
        // The clip alone does not bound the memory access. Rows and columns are checked again in
        // surface coordinates, after the origin has been added.
        if (sy < 0 || sy >= sh)
            continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(sy) * stride);
        for (int x = r.left; x < r.right; ++x) {
            int sx = x + t.origin.x;
            if (sx >= 0 && sx < sw)
                f(x, y, row[sx]);
        }
    }
    cairo_surface_mark_dirty(t.surface);
}

// Reserves n entries up front, so n must not be negative; Polyline and Polygon reject counts below
// 2 before they call it.
std::vector<POINT> DevicePoints(DC& dc, const POINT* pts, int n)
{
    std::vector<POINT> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(ToDevice(dc, pts[i].x, pts[i].y));
    return out;
}

// Writes x and y in turn, the flat form that Record takes: two points become four numbers. These
// are the caller's logical coordinates, not device pixels.
std::vector<int64_t> Flatten(const POINT* pts, int n)
{
    std::vector<int64_t> a;
    for (int i = 0; i < n; ++i) {
        a.push_back(pts[i].x);
        a.push_back(pts[i].y);
    }
    return a;
}

// Code points of a UTF-8 text.
std::vector<std::string> Chars(const std::string& s)
{
    std::vector<std::string> out;
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end) {
        const char* n = g_utf8_next_char(p);
        out.emplace_back(p, n);
        p = n;
    }
    return out;
}

std::string Join(const std::vector<std::string>& chars, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to && i < chars.size(); ++i)
        s += chars[i];
    return s;
}

// The result is in device pixels. Callers that lay out in logical units divide it by the absolute
// horizontal scale. A missing font or empty text measures 0.
double DeviceTextWidth(DC& dc, const std::string& text)
{
    Font* f = FindFont(ToHandle(dc.st.font));
    if (!f || text.empty())
        return 0;
    PangoLayout* layout = NewLayout(*f, DeviceEm(*f, XformOf(dc).sy), text);
    double w = LayoutWidth(layout);
    // NewLayout hands over a reference that has to be released here, or each measurement would
    // leak a layout.
    g_object_unref(layout);
    return w;
}

FontMetrics DeviceMetrics(DC& dc)
{
    Font* f = FindFont(ToHandle(dc.st.font));
    return f ? MetricsAt(*f, DeviceEm(*f, XformOf(dc).sy)) : FontMetrics{};
}

}  // namespace

void FillDeviceRect(Target& t, const RECT& r, COLORREF c) { FillSolid(t, r, c); }

// The point x, y is in device pixels, and the result is the text width in the same unit. With a
// null target the text is only measured, which lets TextOut move the current position even when
// there is nothing to draw on.
double DrawTextAt(DC& dc, Target* t, double x, double y, UINT align, const std::string& text, bool opaqueBox)
{
    Font* f = FindFont(ToHandle(dc.st.font));
    if (!f)
        return 0;
    double em = DeviceEm(*f, XformOf(dc).sy);
    FontMetrics m = MetricsAt(*f, em);
    PangoLayout* layout = NewLayout(*f, em, text);
    double w = text.empty() ? 0 : LayoutWidth(layout);
    if (t) {
        // TA_CENTER contains the TA_RIGHT bit, so it has to be tested first and by equality.
        // TA_BASELINE contains TA_BOTTOM in the same way on the next line.
        double dx = (align & TA_CENTER) == TA_CENTER ? -w / 2 : (align & TA_RIGHT) ? -w : 0;
        // This is the distance from the reference point down to the baseline: the ascent when y is
        // the top of the text, minus the descent when y is its bottom, and 0 when y is the
        // baseline itself.
        double baseline = (align & TA_BASELINE) == TA_BASELINE ? 0 : (align & TA_BOTTOM) ? -m.descent : m.ascent;
        cairo_t* cr = t->cr;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Escapement is in tenths of a degree, counterclockwise, while cairo turns clockwise with
        // y down, hence the minus sign: 900 becomes -M_PI / 2. The origin was moved to the
        // reference point first, so the text turns about that point.
        if (f->lf.lfEscapement)
            cairo_rotate(cr, -f->lf.lfEscapement * M_PI / 1800.0);
        dx = std::round(dx);
        if (opaqueBox && w > 0) {
            SetSource(cr, dc.st.bkColor);
            cairo_rectangle(cr, dx, baseline - m.ascent, std::round(w), m.ascent + m.descent);
            cairo_fill(cr);
        }
        if (!text.empty()) {
            SetSource(cr, dc.st.textColor);
            // Pango places a layout by its top edge, so the layout's own baseline, given in Pango
            // units, is subtracted to make it land on the wanted one.
            cairo_move_to(cr, dx, baseline - pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE));
            pango_cairo_show_layout(cr, layout);
        }
        cairo_restore(cr);
    }
    g_object_unref(layout);
    return w;
}

void FillSolidRectImpl(HDC hdc, const RECT& r, COLORREF color)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return;
    // The colour is stored before the target is opened, so the DC state changes even when nothing
    // can be drawn.
    dc->st.bkColor = color & 0x00FFFFFF;  // as the original, the background colour stays changed
    Record(*dc, "FillSolidRect", {r.left, r.top, r.right, r.bottom, color});
    Target t;
    if (OpenTarget(*dc, t))
        FillSolid(t, ToDeviceRect(*dc, r), color & 0x00FFFFFF);
}

void Draw3dRectImpl(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return;
    Record(*dc, "Draw3dRect", {r.left, r.top, r.right, r.bottom, topLeft, bottomRight});
    // The background colour ends up as the bottom-right colour, the last one painted, in line with
    // FillSolidRectImpl.
    dc->st.bkColor = bottomRight & 0x00FFFFFF;
    Target t;
    if (!OpenTarget(*dc, t))
        return;
    RECT d = ToDeviceRect(*dc, r);
    // The top and left strips stop one pixel short of the far corners, so the top-right and
    // bottom-left pixels belong to the bottom-right colour.
    FillSolid(t, RECT{d.left, d.top, d.right - 1, d.top + 1}, topLeft);
    FillSolid(t, RECT{d.left, d.top, d.left + 1, d.bottom - 1}, topLeft);
    FillSolid(t, RECT{d.right - 1, d.top, d.right, d.bottom}, bottomRight);
    FillSolid(t, RECT{d.left, d.bottom - 1, d.right, d.bottom}, bottomRight);
}

}  // namespace orvplat::gdi

using namespace orvplat::gdi;

// Declares dc and leaves the calling function with FALSE if the handle is unknown. It expands to
// several statements, so it must stand on its own and not as the body of an unbraced if. Functions
// that report failure with another value, such as CLR_INVALID, spell these steps out instead.
#define ORV_DRAW_DC(dc, hdc)  \
    ORV_GDI_LOCK;             \
    DC* dc = FindDC(hdc);     \
    if (!dc)                  \
        return FALSE;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous)
{
    ORV_DRAW_DC(dc, hdc);
    // The old position is handed out before it is overwritten. It is kept in logical units and
    // converted only when a line is drawn, so a mapping change in between affects where the line
    // starts.
    if (previous)
        *previous = dc->st.cur;
    dc->st.cur = POINT{x, y};
    Record(*dc, "MoveTo", {x, y});
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos)
{
    ORV_DRAW_DC(dc, hdc);
    if (pos)
        *pos = dc->st.cur;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    ORV_DRAW_DC(dc, hdc);
    Record(*dc, "LineTo", {x, y});
    POINT from = dc->st.cur;
    // The position moves before the target is opened, so a chain of LineTo calls stays in step
    // even on a DC that cannot be drawn on.
    dc->st.cur = POINT{x, y};
    Target t;
    if (OpenTarget(*dc, t))
        StrokePoints(t, CurrentPen(*dc), {ToDevice(*dc, from.x, from.y), ToDevice(*dc, x, y)}, false);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    ORV_DRAW_DC(dc, hdc);
    if (!points || count < 2)
        return FALSE;
    Record(*dc, "Polyline", Flatten(points, count));
    Target t;
    if (OpenTarget(*dc, t))
        StrokePoints(t, CurrentPen(*dc), DevicePoints(*dc, points, count), false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    ORV_DRAW_DC(dc, hdc);
    if (!points || count < 2)
        return FALSE;
    Record(*dc, "Polygon", Flatten(points, count));
    Target t;
    // Having no target is not an error: the call has been recorded, so it still reports success.
    // The other shape functions do the same.
    if (!OpenTarget(*dc, t))
        return TRUE;
    std::vector<POINT> pts = DevicePoints(*dc, points, count);
    PenInfo pen = CurrentPen(*dc);
    COLORREF fill;
    if (BrushColor(*dc, fill)) {
        SetSource(t.cr, fill);
        // The fill runs through pixel centres, the same points that a thin outline uses, so the
        // outline drawn afterwards covers its border.
        cairo_move_to(t.cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (size_t i = 1; i < pts.size(); ++i)
            cairo_line_to(t.cr, pts[i].x + 0.5, pts[i].y + 0.5);
        cairo_close_path(t.cr);
        cairo_set_fill_rule(t.cr, dc->st.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(t.cr);
    }
    StrokePoints(t, pen, pts, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    ORV_DRAW_DC(dc, hdc);
    Record(*dc, "Rectangle", {left, top, right, bottom});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    PenInfo pen = CurrentPen(*dc);
    COLORREF fill;
    bool filled = BrushColor(*dc, fill);
    if (pen.null) {
        // Without a pen the original fills one pixel less to the right and bottom.
        if (filled)
            FillSolid(t, RECT{d.left, d.top, d.right - 1, d.bottom - 1}, fill);
        return TRUE;
    }
    // The fill covers the whole rectangle, including the border pixels, and the outline is then
    // painted over them.
    if (filled)
        FillSolid(t, d, fill);
    if (pen.width <= 1) {
        // StrokePoints takes pixels, not edges, so the far corners are right - 1 and bottom - 1. A
        // rectangle from 0 to 10 is outlined through pixels 0 and 9.
        StrokePoints(t, pen, {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}},
                     true);
        return TRUE;
    }
    ShapeBox s = OutlineBox(d, pen);
    cairo_rectangle(t.cr, s.l, s.t, s.r - s.l, s.b - s.t);
    SetSource(t.cr, pen.color);
    cairo_set_line_width(t.cr, pen.width);
    cairo_set_line_join(t.cr, pen.style == PS_INSIDEFRAME ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(t.cr);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh)
{
    ORV_DRAW_DC(dc, hdc);
    Record(*dc, "RoundRect", {left, top, right, bottom, ew, eh});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    PenInfo pen = CurrentPen(*dc);
    Xform x = XformOf(*dc);
    // ew and eh are the full width and height of the corner ellipse, so they are halved into radii
    // after scaling. The absolute value is needed because a mapping with a flipped axis has a
    // negative scale.
    RoundRectPath(t.cr, OutlineBox(d, pen), std::fabs(ew * x.sx) / 2, std::fabs(eh * x.sy) / 2);
    FillAndStroke(t, *dc, pen);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    ORV_DRAW_DC(dc, hdc);
    Record(*dc, "Ellipse", {left, top, right, bottom});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    PenInfo pen = CurrentPen(*dc);
    EllipsePath(t.cr, OutlineBox(d, pen));
    FillAndStroke(t, *dc, pen);
    return TRUE;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    ORV_DRAW_DC(dc, hdc);
    Record(*dc, "Arc", {left, top, right, bottom, xs, ys, xe, ye});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    PenInfo pen = CurrentPen(*dc);
    // An arc has no interior to fill, so without a pen there is nothing left to do.
    if (pen.null)
        return TRUE;
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    ShapeBox s = OutlineBox(d, pen);
    double rx = (s.r - s.l) / 2, ry = (s.b - s.t) / 2;
    if (rx <= 0 || ry <= 0)
        return TRUE;
    double cx = s.l + rx, cy = s.t + ry;
    POINT ps = ToDevice(*dc, xs, ys), pe = ToDevice(*dc, xe, ye);
    // The offsets are divided by the radii, which turns the ellipse into a unit circle. Only then
    // does atan2 give the angle that the scaled arc below uses. The two points need not lie on the
    // ellipse; only their direction from the centre counts.
    double a0 = std::atan2((ps.y + 0.5 - cy) / ry, (ps.x + 0.5 - cx) / rx);
    double a1 = std::atan2((pe.y + 0.5 - cy) / ry, (pe.x + 0.5 - cx) / rx);
    // With a start at 0 (right) and an end at M_PI / 2 (bottom), the end becomes -3 * M_PI / 2 and
    // the arc passes over the top and the left. Equal angles also get the full turn, so identical
    // points draw the whole ellipse.
    if (a1 >= a0)
        a1 -= 2 * M_PI;  // counterclockwise on the screen is decreasing angle with y down
    cairo_save(t.cr);
    cairo_translate(t.cr, cx, cy);
    cairo_scale(t.cr, rx, ry);
    cairo_arc_negative(t.cr, 0, 0, 1, a0, a1);
    // Restored before the stroke, so the pen width is in pixels and not stretched by the radii.
    cairo_restore(t.cr);
    SetSource(t.cr, pen.color);
    cairo_set_line_width(t.cr, pen.width);
    std::vector<double> dash = DashOf(pen.style);
    if (!dash.empty())
        cairo_set_dash(t.cr, dash.data(), static_cast<int>(dash.size()), 0);
    cairo_stroke(t.cr);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    ORV_DRAW_DC(dc, hdc);
    COLORREF c;
    // The brush is resolved before the call is recorded, so a null rectangle or a brush without a
    // colour fails and leaves no entry in the record.
    if (!rect || !ColorOfBrush(brush, c))
        return FALSE;
    Record(*dc, "FillRect", {rect->left, rect->top, rect->right, rect->bottom, c});
    Target t;
    if (OpenTarget(*dc, t))
        FillSolid(t, ToDeviceRect(*dc, *rect), c);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    ORV_DRAW_DC(dc, hdc);
    COLORREF c;
    if (!rect || !ColorOfBrush(brush, c))
        return FALSE;
    Record(*dc, "FrameRect", {rect->left, rect->top, rect->right, rect->bottom, c});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    RECT d = ToDeviceRect(*dc, *rect);
    // The frame is one device pixel thick at any mapping scale, and it comes from the brush; the
    // selected pen plays no part.
    FillSolid(t, RECT{d.left, d.top, d.right, d.top + 1}, c);
    FillSolid(t, RECT{d.left, d.bottom - 1, d.right, d.bottom}, c);
    FillSolid(t, RECT{d.left, d.top, d.left + 1, d.bottom}, c);
    FillSolid(t, RECT{d.right - 1, d.top, d.right, d.bottom}, c);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    ORV_DRAW_DC(dc, hdc);
    if (!rect)
        return FALSE;
    Record(*dc, "InvertRect", {rect->left, rect->top, rect->right, rect->bottom});
    Target t;
    // XOR flips the three colour bytes and leaves the top byte alone. A second call on the same
    // rectangle restores the old pixels.
    if (OpenTarget(*dc, t))
        ForPixels(t, ToDeviceRect(*dc, *rect), [](int, int, uint32_t& p) { p ^= 0xFFFFFF; });
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    ORV_DRAW_DC(dc, hdc);
    if (!rect)
        return FALSE;
    Record(*dc, "DrawFocusRect", {rect->left, rect->top, rect->right, rect->bottom});
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    RECT d = ToDeviceRect(*dc, *rect);
    ForPixels(t, d, [&](int x, int y, uint32_t& p) {
        // Edges are compared with the unclipped rectangle. ForPixels only visits the visible part,
        // so a partly hidden frame keeps its true sides instead of gaining new ones along the clip
        // border.
        bool edge = x == d.left || x == d.right - 1 || y == d.top || y == d.bottom - 1;
        // Every second pixel is inverted, chosen by absolute device position, so a second call
        // with the same rectangle hits the same pixels and removes the frame.
        if (edge && (x + y) % 2 == 0)
            p ^= 0xFFFFFF;
    });
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    ORV_DRAW_DC(dc, hdc);
    if (!rect)
        return FALSE;
    Record(*dc, "DrawEdge", {rect->left, rect->top, rect->right, rect->bottom, edge, flags});
    Target t;
    bool draw = OpenTarget(*dc, t);
    RECT d = ToDeviceRect(*dc, *rect);
    // One ring of the edge, one pixel thick: the flags that select its raised or sunken form and,
    // for each form, the colour indexes for top-left and bottom-right.
    struct Band {
        UINT raised, sunken;
        int tlRaised, brRaised, tlSunken, brSunken;
    };
    // The outer ring must come first, because each ring that is drawn shrinks d and the next one
    // goes inside it. EDGE_RAISED selects the raised form of both rings.
    const Band bands[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    int used = 0;
    for (const Band& b : bands) {
        if (!(edge & (b.raised | b.sunken)))
            continue;
        COLORREF tl, br;
        // BF_MONO wins over BF_FLAT, and either replaces the light and shadow pair with a single
        // colour. If both raised and sunken are asked for in one ring, raised wins.
        if (flags & BF_MONO)
            tl = br = GetSysColor(COLOR_WINDOWFRAME);
        else if (flags & BF_FLAT)
            tl = br = GetSysColor(COLOR_BTNSHADOW);
        else if (edge & b.raised) {
            tl = GetSysColor(b.tlRaised);
            br = GetSysColor(b.brRaised);
        } else {
            tl = GetSysColor(b.tlSunken);
            br = GetSysColor(b.brSunken);
        }
        if (draw) {
            if (flags & BF_TOP)
                FillSolid(t, RECT{d.left, d.top, d.right, d.top + 1}, tl);
            if (flags & BF_LEFT)
                FillSolid(t, RECT{d.left, d.top, d.left + 1, d.bottom}, tl);
            // Bottom and right are painted after top and left, so the shared top-right and
            // bottom-left pixels take the bottom-right colour.
            if (flags & BF_BOTTOM)
                FillSolid(t, RECT{d.left, d.bottom - 1, d.right, d.bottom}, br);
            if (flags & BF_RIGHT)
                FillSolid(t, RECT{d.right - 1, d.top, d.right, d.bottom}, br);
        }
        // Only the sides that were requested move in. With BF_TOP alone, the next ring lies one
        // pixel lower but keeps the full width.
        d.left += (flags & BF_LEFT) ? 1 : 0;
        d.top += (flags & BF_TOP) ? 1 : 0;
        d.right -= (flags & BF_RIGHT) ? 1 : 0;
        d.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
        ++used;
    }
    // By now d has shrunk past the rings, so the middle does not paint over them.
    if (draw && (flags & BF_MIDDLE))
        FillSolid(t, d, GetSysColor((flags & (BF_FLAT | BF_MONO)) ? COLOR_WINDOW : COLOR_BTNFACE));
    // Hands the remaining inner area back to the caller: with both rings and BF_RECT, each side
    // moves in by 2. This does not depend on draw, so layout gets the same answer without a
    // target.
    if (flags & BF_ADJUST) {
        int n = used;
        rect->left += (flags & BF_LEFT) ? n : 0;
        rect->top += (flags & BF_TOP) ? n : 0;
        rect->right -= (flags & BF_RIGHT) ? n : 0;
        rect->bottom -= (flags & BF_BOTTOM) ? n : 0;
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    ORV_DRAW_DC(dc, hdc);
    if (!rect)
        return FALSE;
    Record(*dc, "DrawFrameControl", {rect->left, rect->top, rect->right, rect->bottom, type, state});
    bool saved = dc->recording;
    // DrawEdge would otherwise add entries of its own. The old value is put back at the end, so no
    // path between here and there may return early. DrawEdge also takes the GDI lock again, so
    // that lock has to allow re-entry by the same thread.
    dc->recording = false;  // the parts below belong to this call
    RECT r = *rect;
    bool inactive = state & DFCS_INACTIVE;
    COLORREF ink = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    Target t;
    bool draw = OpenTarget(*dc, t);
    RECT d = ToDeviceRect(*dc, r);
    int side = std::min(d.right - d.left, d.bottom - d.top);
    // A square as large as the shorter side, at the left and centred vertically. An area 13 wide
    // and 21 high gives side 13 and top offset (21 - 13) / 2 = 4, so the box covers rows 4 to 16.
    RECT box{d.left, d.top + (d.bottom - d.top - side) / 2, d.left + side, d.top + (d.bottom - d.top - side) / 2 + side};
    // The low five bits hold the kind of button. Flags such as DFCS_PUSHED and DFCS_INACTIVE lie
    // above them and must be masked off before the comparison.
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
        UINT edge = (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED;
        DrawEdge(hdc, &r, edge, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    } else if (type == DFC_BUTTON && (state & DFCS_BUTTONRADIO)) {
        if (draw) {
            ShapeBox s{box.left + 0.5, box.top + 0.5, box.right - 0.5, box.bottom - 0.5};
            EllipsePath(t.cr, s);
            SetSource(t.cr, GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
            cairo_fill_preserve(t.cr);
            SetSource(t.cr, GetSysColor(COLOR_BTNSHADOW));
            cairo_set_line_width(t.cr, 1);
            cairo_stroke(t.cr);
            if (state & DFCS_CHECKED) {
                // The dot is inset by a third of the side all round: a side of 12 gives an inset
                // of 4 and a dot 4 pixels wide.
                double in = side / 3.0;
                EllipsePath(t.cr, ShapeBox{box.left + in, box.top + in, box.right - in, box.bottom - in});
                SetSource(t.cr, ink);
                cairo_fill(t.cr);
            }
        }
    } else if (type == DFC_BUTTON) {
        RECT b = box;
        if (draw) {
            FillSolid(t, b, GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
            StrokePoints(t, PenInfo{false, PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)},
                         {{b.left, b.top}, {b.right - 1, b.top}, {b.right - 1, b.bottom - 1}, {b.left, b.bottom - 1}},
                         true);
            if (state & DFCS_CHECKED) {
                double u = side / 13.0;
                cairo_move_to(t.cr, b.left + 3 * u, b.top + 6.5 * u);
                cairo_line_to(t.cr, b.left + 5.5 * u, b.top + 9 * u);
                cairo_line_to(t.cr, b.left + 10 * u, b.top + 3.5 * u);
                SetSource(t.cr, ink);
                cairo_set_line_width(t.cr, std::max(1.5, 2 * u));
                cairo_stroke(t.cr);
            }
        }
    } else if (type == DFC_SCROLL) {
        DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (draw) {
            double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
            // The arrow is 2a across and a deep, with a being a quarter of the shorter side but at
            // least 2. A 16-pixel button gives a = 4, so an arrow 8 across and 4 deep, centred on
            // the button.
            double a = std::max(2.0, std::min(d.right - d.left, d.bottom - d.top) / 4.0);
            UINT dir = state & 0x1F;
            if (dir == DFCS_SCROLLCOMBOBOX)
                dir = DFCS_SCROLLDOWN;
            double pts[3][2];
            switch (dir) {
            case DFCS_SCROLLUP: pts[0][0] = cx - a; pts[0][1] = cy + a / 2; pts[1][0] = cx + a; pts[1][1] = cy + a / 2; pts[2][0] = cx; pts[2][1] = cy - a / 2; break;
            case DFCS_SCROLLLEFT: pts[0][0] = cx + a / 2; pts[0][1] = cy - a; pts[1][0] = cx + a / 2; pts[1][1] = cy + a; pts[2][0] = cx - a / 2; pts[2][1] = cy; break;
            case DFCS_SCROLLRIGHT: pts[0][0] = cx - a / 2; pts[0][1] = cy - a; pts[1][0] = cx - a / 2; pts[1][1] = cy + a; pts[2][0] = cx + a / 2; pts[2][1] = cy; break;
            default: pts[0][0] = cx - a; pts[0][1] = cy - a / 2; pts[1][0] = cx + a; pts[1][1] = cy - a / 2; pts[2][0] = cx; pts[2][1] = cy + a / 2; break;
            }
            cairo_move_to(t.cr, pts[0][0], pts[0][1]);
            cairo_line_to(t.cr, pts[1][0], pts[1][1]);
            cairo_line_to(t.cr, pts[2][0], pts[2][1]);
            cairo_close_path(t.cr);
            SetSource(t.cr, ink);
            cairo_fill(t.cr);
        }
    }
    dc->recording = saved;
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    Record(*dc, "SetPixel", {x, y, color});
    Target t;
    if (!OpenTarget(*dc, t) || !t.raster)
        return CLR_INVALID;
    POINT p = ToDevice(*dc, x, y);
    // Set only from inside the callback, so it stays false when the pixel is outside the clip or
    // the surface. The caller then gets CLR_INVALID instead of a colour that was never written.
    bool done = false;
    ForPixels(t, RECT{p.x, p.y, p.x + 1, p.y + 1}, [&](int, int, uint32_t& px) {
        px = ToPixel(color);
        done = true;
    });
    return done ? (color & 0x00FFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    // Reading changes nothing, so unlike SetPixel this call is not recorded. A pixel that
    // ForPixels does not visit leaves the result at CLR_INVALID.
    Target t;
    if (!OpenTarget(*dc, t) || !t.raster)
        return CLR_INVALID;
    POINT p = ToDevice(*dc, x, y);
    COLORREF c = CLR_INVALID;
    ForPixels(t, RECT{p.x, p.y, p.x + 1, p.y + 1}, [&](int, int, uint32_t& px) { c = ToColorRef(px); });
    return c;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    ORV_DRAW_DC(dc, hdc);
    if (!text || count < 0)
        return FALSE;
    std::string s = ValidUtf8(text, count);
    Record(*dc, "TextOut", {x, y}, s);
    bool updateCp = dc->st.textAlign & TA_UPDATECP;
    // With TA_UPDATECP the text starts at the current position and the x and y arguments are
    // ignored, although they are still recorded.
    POINT ref = updateCp ? dc->st.cur : POINT{x, y};
    POINT d = ToDevice(*dc, ref.x, ref.y);
    Target t;
    bool draw = OpenTarget(*dc, t);
    double w = DrawTextAt(*dc, draw ? &t : nullptr, d.x, d.y, dc->st.textAlign, s, dc->st.bkMode == OPAQUE);
    // The width comes back in device pixels and is turned into logical units for the stored
    // position. TA_CENTER shares a bit with TA_RIGHT, so centred text leaves the position alone as
    // well.
    if (updateCp && !(dc->st.textAlign & TA_RIGHT))
        dc->st.cur.x += static_cast<LONG>(std::lround(w / std::fabs(XformOf(*dc).sx)));
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT*)
{
    ORV_DRAW_DC(dc, hdc);
    std::string s = text ? ValidUtf8(text, static_cast<int>(count)) : std::string();
    // The rectangle is added only when there is one, so a record holds either three or seven
    // numbers.
    std::vector<int64_t> args{x, y, options};
    if (rect)
        args.insert(args.end(), {rect->left, rect->top, rect->right, rect->bottom});
    Record(*dc, "ExtTextOut", args, s);
    Target t;
    if (!OpenTarget(*dc, t))
        return TRUE;
    if (rect) {
        RECT d = ToDeviceRect(*dc, *rect);
        // The background has to be filled before the text is drawn, and it is painted even when
        // the text is empty. Both options do nothing without a rectangle.
        if (options & ETO_OPAQUE)
            FillSolid(t, d, dc->st.bkColor);
        if (options & ETO_CLIPPED) {
            cairo_rectangle(t.cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
            cairo_clip(t.cr);
        }
    }
    if (!s.empty()) {
        POINT d = ToDevice(*dc, x, y);
        DrawTextAt(*dc, &t, d.x, d.y, dc->st.textAlign, s, dc->st.bkMode == OPAQUE);
    }
    return TRUE;
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !text || !rect)
        return 0;
    std::string raw = ValidUtf8(text, count);
    Record(*dc, "DrawText", {rect->left, rect->top, rect->right, rect->bottom, format}, raw);

    // Prefix characters: "&x" underlines x, "&&" is one "&".
    std::vector<std::string> chars;
    // Holds indexes into chars, not into the raw text, because dropped prefixes and expanded tabs
    // shift the positions. Any step that removes entries from chars must renumber these too.
    std::vector<size_t> underlined;
    {
        std::vector<std::string> in = Chars(raw);
        for (size_t i = 0; i < in.size(); ++i) {
            if (!(format & DT_NOPREFIX) && in[i] == "&") {
                // A single "&" at the very end has nothing to mark and is dropped. For "a&bc",
                // chars becomes a, b, c and underlined holds 1.
                if (i + 1 < in.size()) {
                    ++i;
                    if (in[i] != "&" && !(format & DT_HIDEPREFIX))
                        underlined.push_back(chars.size());
                    chars.push_back(in[i]);
                }
                continue;
            }
            if ((format & DT_EXPANDTABS) && in[i] == "\t") {
                // Pads with spaces to the next multiple of 8 entries and always adds at least one.
                // After "ab" a tab adds 6 spaces; after 8 characters it adds 8.
                do
                    chars.push_back(" ");
                while (chars.size() % 8);
                continue;
            }
            chars.push_back(in[i]);
        }
    }

    Xform x = XformOf(*dc);
    // Each call lays the text out again, so the wrapping and ellipsis loops below pay for every
    // width they try.
    auto logicalWidth = [&](size_t from, size_t to) { return DeviceTextWidth(*dc, Join(chars, from, to)) / std::fabs(x.sx); };
    FontMetrics m = DeviceMetrics(*dc);
    int lineHeight = static_cast<int>(std::lround((m.ascent + m.descent) / std::fabs(x.sy)));
    int boxWidth = rect->right - rect->left;

    // Lines as [from, to) ranges of chars.
    std::vector<std::pair<size_t, size_t>> lines;
    auto isBreak = [&](size_t i) { return chars[i] == "\n" || chars[i] == "\r"; };
    // Line breaks are removed, not turned into spaces, and the underline indexes are renumbered to
    // match the shorter list. The result is one range, even for empty text.
    if (format & DT_SINGLELINE) {
        std::vector<std::string> kept;
        std::vector<size_t> keptUnderlined;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (isBreak(i))
                continue;
            if (std::find(underlined.begin(), underlined.end(), i) != underlined.end())
                keptUnderlined.push_back(kept.size());
            kept.push_back(chars[i]);
        }
        chars.swap(kept);
        underlined.swap(keptUnderlined);
        lines.emplace_back(0, chars.size());
    } else {
        size_t start = 0;
        // The loop runs one step past the last character so that text without a final break still
        // yields its last line. The size test must come before isBreak, which would otherwise
        // index past the end.
        for (size_t i = 0; i <= chars.size(); ++i) {
            if (i == chars.size() || isBreak(i)) {
                size_t end = i;
                // A box without positive width cannot guide wrapping, so lines are then split only
                // at hard breaks.
                if ((format & DT_WORDBREAK) && boxWidth > 0) {
                    size_t from = start;
                    while (from < end && logicalWidth(from, end) > boxWidth) {
                        size_t cut = end;
                        // Searches backwards for the last space whose preceding text still fits,
                        // which gives the longest line. If "aa bb cc" has room for five
                        // characters, the cut is at 5, giving the ranges [0, 5) and [6, 8).
                        for (size_t k = end; k > from; --k) {
                            if (chars[k - 1] == " " && logicalWidth(from, k - 1) <= boxWidth) {
                                cut = k - 1;
                                break;
                            }
                        }
                        if (cut == end) {
                            // One word wider than the box: it overflows on a line of its own.
                            size_t k = from;
                            while (k < end && chars[k] != " ")
                                ++k;
                            cut = k;
                            if (cut == end)
                                break;
                        }
                        lines.emplace_back(from, cut);
                        // Skips the space at the cut, so that it neither ends one line nor starts
                        // the next. This also guarantees that from moves forward and the loop
                        // ends.
                        from = cut + 1;
                    }
                    lines.emplace_back(from, end);
                } else {
                    lines.emplace_back(start, end);
                }
                // Treats "\r\n" as a single break; otherwise it would produce an extra empty line.
                if (i + 1 < chars.size() && chars[i] == "\r" && chars[i + 1] == "\n")
                    ++i;
                start = i + 1;
            }
        }
    }

    int total = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    for (auto& [from, to] : lines)
        maxWidth = std::max(maxWidth, static_cast<int>(std::lround(logicalWidth(from, to))));
    // Only measures: right and bottom are moved to fit the text, left and top stay, and nothing is
    // drawn. The wrapping above has already used the old width of the rectangle.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + total;
        return total;
    }

    int y0 = rect->top;
    // Vertical placement applies to single lines only. In a box 30 high with a line height of 16,
    // DT_VCENTER starts 7 below the top, and the function then returns 7 + 16 = 23.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y0 = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y0 = rect->bottom - lineHeight;
    }

    Target t;
    bool draw = OpenTarget(*dc, t);
    if (draw && !(format & DT_NOCLIP)) {
        RECT d = ToDeviceRect(*dc, *rect);
        cairo_rectangle(t.cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
        cairo_clip(t.cr);
    }
    bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    for (size_t li = 0; li < lines.size() && draw; ++li) {
        auto [from, to] = lines[li];
        std::string line = Join(chars, from, to);
        double w = logicalWidth(from, to);
        if (ellipsis && w > boxWidth && !(format & DT_WORDBREAK)) {
            size_t end = to;
            // Drops one character at a time from the end until the rest fits together with the
            // dots. If nothing fits, end reaches from and the dots stand alone, even when they are
            // wider than the box.
            while (end > from && DeviceTextWidth(*dc, Join(chars, from, end) + "...") / std::fabs(x.sx) > boxWidth)
                --end;
            line = Join(chars, from, end) + "...";
            w = DeviceTextWidth(*dc, line) / std::fabs(x.sx);
        }
        int lx = (format & DT_CENTER) ? rect->left + static_cast<int>(std::lround((boxWidth - w) / 2))
                 : (format & DT_RIGHT) ? rect->right - static_cast<int>(std::lround(w))
                                       : rect->left;
        int ly = y0 + static_cast<int>(li) * lineHeight;
        POINT d = ToDevice(*dc, lx, ly);
        // The position already accounts for the format flags, so a fixed top-left alignment is
        // passed; the DC's own text alignment would shift the line a second time.
        DrawTextAt(*dc, &t, d.x, d.y, TA_LEFT | TA_TOP, line, dc->st.bkMode == OPAQUE);
        for (size_t u : underlined) {
            if (u < from || u >= to)
                continue;
            // The offset is the width of the text before the marked character, in device pixels
            // like d, so no mapping is applied here. The mark is one pixel high and sits just
            // below the baseline, at d.y + m.ascent + 1.
            double ux = DeviceTextWidth(*dc, Join(chars, from, u));
            double uw = DeviceTextWidth(*dc, chars[u]);
            RECT ur{static_cast<LONG>(std::lround(d.x + ux)), d.y + m.ascent + 1,
                    static_cast<LONG>(std::lround(d.x + ux + uw)), d.y + m.ascent + 2};
            FillSolid(t, ur, dc->st.textColor);
        }
    }
    if (format & (DT_VCENTER | DT_BOTTOM))
        return y0 - rect->top + total;
    return total;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    ORV_DRAW_DC(dc, hdc);
    if (!size || count < 0)
        return FALSE;
    // Null text counts as empty: the width is 0, but the height is still that of a full line.
    std::string s = text ? ValidUtf8(text, count) : std::string();
    Xform x = XformOf(*dc);
    FontMetrics m = DeviceMetrics(*dc);
    size->cx = static_cast<LONG>(std::lround(DeviceTextWidth(*dc, s) / std::fabs(x.sx)));
    size->cy = static_cast<LONG>(std::lround((m.ascent + m.descent) / std::fabs(x.sy)));
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    ORV_DRAW_DC(dc, hdc);
    Font* f = FindFont(ToHandle(dc->st.font));
    if (!tm || !f)
        return FALSE;
    Xform x = XformOf(*dc);
    FontMetrics m = DeviceMetrics(*dc);
    // Font metrics are measured in device pixels, while callers expect logical units. Heights go
    // through the vertical scale and widths through the horizontal one, since the two can differ.
    auto ly = [&](int v) { return static_cast<LONG>(std::lround(v / std::fabs(x.sy))); };
    auto lx = [&](int v) { return static_cast<LONG>(std::lround(v / std::fabs(x.sx))); };
    *tm = TEXTMETRIC{};
    tm->tmAscent = ly(m.ascent);
    tm->tmDescent = ly(m.descent);
    // Added up from the rounded parts instead of being rounded by itself, so height always equals
    // ascent plus descent.
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = ly(m.internalLeading);
    tm->tmAveCharWidth = lx(m.aveCharWidth);
    tm->tmMaxCharWidth = lx(m.maxCharWidth);
    // A weight of 0 means the font did not ask for one, so it is reported as normal.
    tm->tmWeight = f->lf.lfWeight > 0 ? f->lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = dc->caps.dpiX;
    tm->tmDigitizedAspectY = dc->caps.dpiY;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    bool mono = f->family == "DejaVu Sans Mono";
    tm->tmPitchAndFamily = static_cast<BYTE>(
        (mono ? FF_MODERN : f->family == "DejaVu Serif" ? FF_ROMAN : FF_SWISS) | TMPF_VECTOR | TMPF_TRUETYPE |
        (mono ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = f->lf.lfCharSet;
    return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR face)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Font* f = dc ? FindFont(ToHandle(dc->st.font)) : nullptr;
    if (!f)
        return 0;
    // Prefers the name the font was created with and falls back to the resolved family when none
    // was given.
    std::string name = f->lf.lfFaceName[0] ? f->lf.lfFaceName : f->family;
    // Without a buffer the result is the size needed, including the terminating zero, so a caller
    // can ask first and allocate afterwards.
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (count <= 0)
        return 0;
    // One byte is kept for the terminator: with count 5 and a name of 10 bytes, 4 are copied and 5
    // is returned.
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n) + 1;
}
