// The drawing primitives of the view base. Each draws on the canvas made last, leaves the
// canvas's pen, brush, font and text settings as it found them, keeps its texts inside its
// own box (clipped, never over a neighbour) and records what it drew.
#include <algorithm>
#include <cmath>

#include "framework/po/dtmpobasicview.h"
#include "framework/resources/tildelist.h"

namespace OrvFDT {

namespace {

// Font numbers for BoxText, GetTextFont and LineHeight. A text has to be measured and drawn with
// the same number, because the boxes below take their heights and clip strips from LineHeight of
// that font.
constexpr int kLabelFont = 2;
constexpr int kValueFont = 1;
constexpr int kValueWidth = 65;   // value part of a value-and-status box
constexpr int kStatusWidth = 55;  // status part
// Even on purpose of the centring in ValueStatusBox: half of it, 12, goes above the connector's y
// and half below.
constexpr int kPairHeight = 24;
constexpr int kLeadIn = 10;       // lead-in of an output box from its connector, contacts of a switch
constexpr int kPad = 4;

// Selects a pen and a brush for one shape and puts the previous ones back.
class Tools {
public:
    // A null fill selects the hollow brush, so closed shapes keep what is behind them. A width
    // below 1 is raised to 1; BlockBox relies on this when it passes its style as the pen width.
    Tools(CDC* dc, COLORREF line, int width, const COLORREF* fill, int penStyle = PS_SOLID)
        : m_dc(dc), m_pen(penStyle, std::max(1, width), line)
    {
        if (fill)
            m_brush.CreateSolidBrush(*fill);
        else
            m_brush.CreateStockObject(NULL_BRUSH);
        // The previous pen and brush are kept because GDI objects must not be deleted while they
        // are selected into a device context.
        m_oldPen = dc->SelectObject(&m_pen);
        m_oldBrush = dc->SelectObject(&m_brush);
    }
    // This body runs before the members are destroyed, so the pen and brush are already out of the
    // canvas when their own destructors delete them. The object must therefore not outlive the
    // canvas.
    ~Tools()
    {
        m_dc->SelectObject(m_oldPen);
        m_dc->SelectObject(m_oldBrush);
        if (m_brush.m_hObject && ::GetStockObject(NULL_BRUSH) == m_brush.m_hObject)
            m_brush.Detach();  // stock objects are not ours to delete
    }
    // A copy would put the previous tools back a second time, possibly in the middle of another
    // shape.
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
};

// The smallest rectangle through the points, seeded with the first one, so the list must not be
// empty. Right and bottom are the largest coordinates themselves, not one past them: (10,20) and
// (50,20) give a rectangle of width 40 and height 0.
CRect Bounds(std::initializer_list<POINT> points)
{
    CRect r(points.begin()->x, points.begin()->y, points.begin()->x, points.begin()->y);
    for (const POINT& p : points)
        r = CRect(std::min<int>(r.left, p.x), std::min<int>(r.top, p.y), std::max<int>(r.right, p.x),
                  std::max<int>(r.bottom, p.y));
    return r;
}

// The unit vector of a direction code: 0 left, 3 up, 4 down, anything else right.
void DirectionVector(int direction, double& ux, double& uy)
{
    // Vertical codes leave no horizontal part; y grows downwards on the canvas, so up is -1 and
    // down is 1. For example, code 3 gives (0,-1) and code 1 gives (1,0).
    ux = direction == 0 ? -1 : direction == 3 || direction == 4 ? 0 : 1;
    uy = direction == 3 ? -1 : direction == 4 ? 1 : 0;
}

// A filled head with its tip at (tx, ty), pointing along (ux, uy).
void Head(CDC* dc, double tx, double ty, double ux, double uy, int length, int width)
{
    // The base centre lies length behind the tip, and the two corners lie half a width to either
    // side along the perpendicular (-uy, ux). Tip (50,20), direction (1,0), length 8 and width 6
    // give the corners (42,23) and (42,17). The direction must have length 1, or the head is
    // scaled with it.
    const double bx = tx - ux * length, by = ty - uy * length;
    const double half = width / 2.0;
    POINT pts[3] = {
        {static_cast<LONG>(std::lround(tx)), static_cast<LONG>(std::lround(ty))},
        {static_cast<LONG>(std::lround(bx - uy * half)), static_cast<LONG>(std::lround(by + ux * half))},
        {static_cast<LONG>(std::lround(bx + uy * half)), static_cast<LONG>(std::lround(by - ux * half))},
    };
    // Polygon closes the triangle and uses whatever pen and brush are selected, so the caller
    // needs a Tools object in scope.
    dc->Polygon(pts, 3);
}

CString Lines(const CString& tildeList, CStringArray& out)
{
    // The entries go to out for drawing, and the return value is the same entries joined again
    // with tildes, which the callers hand to Record.
    ParseTildeString(tildeList, out);
    CString joined;
    for (INT_PTR i = 0; i < out.GetSize(); ++i)
        joined += (i ? "~" : "") + out[i];
    return joined;
}

}  // namespace

// ---------------------------------------------------------------- boxes

CRect DTMPOBasicView::BlockBox(int style, int x, int y, int width, int height, const CString& title, COLORREF fg,
                               COLORREF bg, CBitmap* bitmap)
{
    CDC* dc = DC();
    const CRect frame(x, y, x + width, y + height);
    // With a line height of 13 the title band is 17 pixels high. In a block lower than that, the
    // band ends at the block's bottom edge.
    const int band = LineHeight(kValueFont) + kPad;
    const CRect titleBand(x, y, x + width, y + std::min(band, height));
    {
        // The inner scope puts the previous pen and brush back before the picture and title are
        // drawn. The style serves as the outline's width.
        Tools tools(dc, fg, style, &bg);
        dc->Rectangle(frame);
        dc->MoveTo(x, titleBand.bottom);
        dc->LineTo(x + width, titleBand.bottom);
    }
    // Where the title starts without a picture; it moves right below once a picture has been
    // drawn.
    int textX = x + 2 * kPad;
    BITMAP bm{};
    if (bitmap && bitmap->m_hObject && bitmap->GetBitmap(&bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
        // The block's picture in the title band, scaled down to fit it.
        const int room = titleBand.Height() - 2;
        // The picture is shrunk but not enlarged, and its width follows in proportion: 64 by 32
        // pixels with room for 15 becomes 30 by 15. The test above has ruled out a zero bitmap
        // height, which is the divisor here.
        const int h = std::min<int>(bm.bmHeight, room);
        const int w = static_cast<int>(static_cast<LONGLONG>(bm.bmWidth) * h / bm.bmHeight);
        // A picture that would take half the block's width or more is left out, and the title
        // keeps its normal start.
        if (h > 0 && w > 0 && w < width / 2) {
            CDC source;
            source.CreateCompatibleDC(dc);
            // A bitmap can be selected into one device context at a time, so it is taken out again
            // below; the caller's bitmap stays usable and the memory context is destroyed without
            // it.
            HGDIOBJ old = source.SelectObject(bitmap->m_hObject);
            const int oldMode = dc->SetStretchBltMode(HALFTONE);
            dc->StretchBlt(x + kPad, titleBand.top + (titleBand.Height() - h) / 2, w, h, &source, 0, 0, bm.bmWidth,
                           bm.bmHeight, SRCCOPY);
            dc->SetStretchBltMode(oldMode);
            source.SelectObject(old);
            textX = x + kPad + w + kPad;
        }
    }
    CRect textBox = titleBand;
    textBox.DeflateRect(kPad, 1);
    CFont* oldFont = dc->SelectObject(GetTextFont(kValueFont));
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(fg);
    // The clip box is the title band less its padding, so a long title is cut off at the block's
    // right edge. The settings changed for it are put back afterwards in reverse order.
    dc->ExtTextOut(textX, titleBand.top + kPad / 2, ETO_CLIPPED, &textBox, title, nullptr);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldFont);
    Record("BlockBox", frame, {style, x, y, width, height, static_cast<int>(fg), static_cast<int>(bg)}, fg, title);
    // The caller gets the title band, while Record gets the whole frame.
    return titleBand;
}

CRect DTMPOBasicView::VariableBox(int x, int y, int width, const CString& caption, const CString& labels)
{
    CDC* dc = DC();
    CStringArray lines;
    const CString joined = Lines(labels, lines);
    const int captionBand = LineHeight(kValueFont) + kPad;
    const int line = LineHeight(kLabelFont) + 2;
    // An empty label list still reserves one line, so the box keeps a body under its caption.
    const int count = std::max<int>(1, static_cast<int>(lines.GetSize()));
    // The height follows from the contents and is not a parameter. With line heights of 13 for the
    // caption and 11 for the labels, the band is 17 and a row 13, so three labels give 17 + 39 + 2
    // + 4 = 62.
    const CRect box(x, y, x + width, y + captionBand + count * line + 2 + kPad);
    {
        const COLORREF white = RGB(255, 255, 255);
        Tools tools(dc, RGB(0, 0, 0), 1, &white);
        dc->Rectangle(box);
        dc->MoveTo(x, y + captionBand);
        dc->LineTo(x + width, y + captionBand);
    }
    CRect inner = box;
    inner.DeflateRect(2, 1);
    BoxText(CRect(inner.left, y + 1, inner.right, y + captionBand), x + width / 2, y + kPad / 2, TA_CENTER | TA_TOP,
            caption, kValueFont);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        // The extra 2 keeps the first row clear of the rule under the caption and is counted in
        // the box height above; change both together.
        const int top = y + captionBand + 2 + static_cast<int>(i) * line;
        BoxText(CRect(inner.left, top, inner.right, std::min<int>(top + line, inner.bottom)), x + kPad + 2, top,
                TA_LEFT | TA_TOP, lines[i], kLabelFont);
    }
    Record("VariableBox", box, {x, y, width}, RGB(0, 0, 0), caption, joined);
    return box;
}

CRect DTMPOBasicView::GVariableBox(int x, int y, int width, int height, int labelX, int labelY, const CString& label,
                                   int flag)
{
    CDC* dc = DC();
    const CRect box(x, y, x + width, y + height);
    {
        const COLORREF white = RGB(255, 255, 255);
        Tools tools(dc, RGB(0, 0, 0), 1, &white);
        dc->Rectangle(box);
    }
    CStringArray lines;
    const CString joined = Lines(label, lines);
    CRect inner = box;
    inner.DeflateRect(2, 2);
    const int line = LineHeight(kValueFont);
    // labelX and labelY are canvas coordinates, not offsets from the box. The box does not grow
    // with the number of lines; what falls outside the inner rectangle is clipped.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        BoxText(inner, labelX, labelY + static_cast<int>(i) * line, TA_LEFT | TA_TOP, lines[i], kValueFont);
    Record("GVariableBox", box, {x, y, width, height, labelX, labelY, flag}, RGB(0, 0, 0), joined);
    return box;
}

CRect DTMPOBasicView::ValueBox(int x, int y, int width, int height, const CString& label, const CString& value,
                               const CString& unit, COLORREF fill, int layout, int flag)
{
    CDC* dc = DC();
    const CRect box(x, y, x + width, y + height);
    {
        Tools tools(dc, RGB(0, 0, 0), 1, &fill);
        dc->Rectangle(box);
    }
    CRect inner = box;
    inner.DeflateRect(2, 1);
    const int middle = y + (height - LineHeight(kValueFont)) / 2;
    // Layout 2 with neither value nor unit is a plain labelled box with the label centred inside.
    // Once there is a value or a unit, layout 2 is drawn like the centred default, with the label
    // above.
    if (layout == 2 && value.IsEmpty() && unit.IsEmpty()) {
        BoxText(inner, x + width / 2, y + (height - LineHeight(kLabelFont)) / 2, TA_CENTER | TA_TOP, label,
                kLabelFont);
    } else {
        const int line = LineHeight(kLabelFont);
        // The label stands in a strip of its own above the box, one pixel clear of it, so the
        // returned rectangle does not include it.
        BoxText(CRect(x, y - line - 1, x + width, y - 1), x, y - line - 1, TA_LEFT | TA_TOP, label, kLabelFont);
        // The separating space appears only when both parts are there: "12.5" and "mA" give "12.5
        // mA", and a unit alone stands without a leading space.
        const CString shown = unit.IsEmpty() ? value : value.IsEmpty() ? unit : value + " " + unit;
        if (layout == 1)
            BoxText(inner, inner.right - 1, middle, TA_RIGHT | TA_TOP, shown, kValueFont);
        else
            BoxText(inner, x + width / 2, middle, TA_CENTER | TA_TOP, shown, kValueFont);
    }
    Record("ValueBox", box, {x, y, width, height, static_cast<int>(fill), layout, flag}, fill, label, value, unit);
    return box;
}

void DTMPOBasicView::ValueStatusBox(int x, int y, CRect& valueRect, CRect& statusRect, const CString& label,
                                    const CString& value, const CString& unit, const CString& status, COLORREF color,
                                    int side, int flag)
{
    CDC* dc = DC();
    // For side 0, y is the top edge; for other sides it is the height of the connector, on which
    // the pair is centred. With y = 100 the top is then 88.
    const int top = side == 0 ? y : y - kPairHeight / 2;
    // Both rectangles are results for the caller. The status part begins where the value part
    // ends: x = 20 gives 20 to 85 for the value and 85 to 140 for the status.
    valueRect = CRect(x, top, x + kValueWidth, top + kPairHeight);
    statusRect = CRect(valueRect.right, top, valueRect.right + kStatusWidth, top + kPairHeight);
    {
        Tools tools(dc, RGB(0, 0, 0), 1, &color);
        dc->Rectangle(valueRect);
        dc->Rectangle(statusRect);
        // Only side 1 draws the lead-in, which meets the value box at half its height because top
        // was centred on y.
        if (side == 1) {
            dc->MoveTo(x - kLeadIn, y);
            dc->LineTo(x, y);
        }
    }
    const int middle = top + (kPairHeight - LineHeight(kValueFont)) / 2;
    CRect inner = valueRect;
    inner.DeflateRect(2, 1);
    const CString shown = unit.IsEmpty() ? value : value + " " + unit;
    BoxText(inner, inner.right - 1, middle, TA_RIGHT | TA_TOP, shown, kValueFont);
    inner = statusRect;
    inner.DeflateRect(2, 1);
    BoxText(inner, statusRect.left + statusRect.Width() / 2, top + (kPairHeight - LineHeight(kLabelFont)) / 2,
            TA_CENTER | TA_TOP, status, kLabelFont);
    const int line = LineHeight(kLabelFont);
    BoxText(CRect(x, top + kPairHeight + 1, statusRect.right, top + kPairHeight + 1 + line), x, top + kPairHeight + 1,
            TA_LEFT | TA_TOP, label, kLabelFont);
    // The recorded rectangle reaches down over the label strip below the pair, beyond the two
    // rectangles handed back.
    Record("ValueStatusBox", CRect(valueRect.left, top, statusRect.right, top + kPairHeight + 1 + line),
           {x, y, static_cast<int>(color), side, flag}, color, label, value, unit, status);
}

// ---------------------------------------------------------------- lines and arrows

void DTMPOBasicView::Line(int x1, int y1, int x2, int y2, int bend, int routing, COLORREF color)
{
    CDC* dc = DC();
    POINT pts[4];
    int count = 4;
    // The bend is an x coordinate for routing 5 and a y coordinate for routing 6. From (10,20) to
    // (90,60) with bend 50, routing 5 runs through (50,20) and (50,60), while routing 6 runs
    // through (10,50) and (90,50).
    if (routing == 5) {
        pts[0] = {x1, y1}, pts[1] = {bend, y1}, pts[2] = {bend, y2}, pts[3] = {x2, y2};
    } else if (routing == 6) {
        pts[0] = {x1, y1}, pts[1] = {x1, bend}, pts[2] = {x2, bend}, pts[3] = {x2, y2};
    } else {
        // Any other routing is a straight line; the bend is then recorded but has no effect on the
        // drawing.
        pts[0] = {x1, y1}, pts[1] = {x2, y2};
        count = 2;
    }
    Tools tools(dc, color, 1, nullptr);
    dc->Polyline(pts, count);
    // A straight line fills just the first two points, so the other two must not be read here.
    CRect r = count == 4 ? Bounds({pts[0], pts[1], pts[2], pts[3]}) : Bounds({pts[0], pts[1]});
    Record("Line", r, {x1, y1, x2, y2, bend, routing, static_cast<int>(color)}, color);
}

void DTMPOBasicView::ArrowLine(int x1, int y1, int x2, int y2, int headLength, int headWidth, int direction,
                               int style, COLORREF fill, COLORREF line)
{
    CDC* dc = DC();
    double ux = x2 - x1, uy = y2 - y1;
    const double length = std::hypot(ux, uy);
    // The end points decide where the head points: (0,0) to (30,40) has length 50 and gives (0.6,
    // 0.8). The direction code counts only when both points coincide, which also avoids a division
    // by zero.
    if (length > 0) {
        ux /= length;
        uy /= length;
    } else {
        DirectionVector(direction, ux, uy);
    }
    Tools tools(dc, line, 1, &fill);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    Head(dc, x2, y2, ux, uy, std::max(1, headLength), std::max(1, headWidth));
    CRect r = Bounds({POINT{x1, y1}, POINT{x2, y2}});
    // The head is wider than the shaft, so the recorded rectangle is widened by half the head's
    // width on every side.
    r.InflateRect(headWidth / 2, headWidth / 2);
    Record("ArrowLine", r,
           {x1, y1, x2, y2, headLength, headWidth, direction, style, static_cast<int>(fill), static_cast<int>(line)},
           line);
}

void DTMPOBasicView::Arrow(int x, int y, int length, int width, int style, int direction, COLORREF fill,
                           COLORREF line)
{
    CDC* dc = DC();
    double ux, uy;
    DirectionVector(direction, ux, uy);
    Tools tools(dc, line, 1, &fill);
    const int len = std::max(1, length);
    // Here (x, y) is the middle of the arrow's base, and the tip lies a length further on: from
    // (10,20) with length 8 and direction 3 the tip is at (10,12).
    Head(dc, x + ux * len, y + uy * len, ux, uy, len, std::max(1, width));
    CRect r = Bounds({POINT{x, y}, POINT{static_cast<LONG>(x + ux * len), static_cast<LONG>(y + uy * len)}});
    r.InflateRect(width / 2, width / 2);
    Record("Arrow", r, {x, y, length, width, style, direction, static_cast<int>(fill), static_cast<int>(line)}, line);
}

void DTMPOBasicView::ControlElement(int x, int y, int width, int length, const CString& label, int direction,
                                    int endMark, int last)
{
    CDC* dc = DC();
    const int cx = x + width / 2;
    const bool fromBelow = direction == 3;  // the stage lies above, at y
    // The parameter end, with dot and label, is opposite the stage end. With y = 100 and length
    // 30, direction 3 puts the stage at 100 and the parameter at 130; other directions swap the
    // two.
    const int stageY = fromBelow ? y : y + length;
    const int paramY = fromBelow ? y + length : y;
    {
        const COLORREF black = RGB(0, 0, 0);
        Tools tools(dc, black, 1, &black);
        dc->MoveTo(cx, paramY);
        dc->LineTo(cx, stageY);
        if (endMark)
            Head(dc, cx, stageY, 0, fromBelow ? -1 : 1, 8, 6);
        // Ellipse leaves out the right and bottom edge of its rectangle, so -2 and +3 make a dot
        // of five pixels centred on the line.
        dc->Ellipse(cx - 2, paramY - 2, cx + 3, paramY + 3);
    }
    const int line = LineHeight(kLabelFont);
    const int textTop = fromBelow ? paramY + 3 : paramY - 3 - line;
    // The label is measured in the font it is drawn with, and the previous font is put back at
    // once.
    const CSize extent = [&] {
        CFont* old = dc->SelectObject(GetTextFont(kLabelFont));
        const CSize s = dc->GetTextExtent(label);
        dc->SelectObject(old);
        return s;
    }();
    // The clip box grows with the label, so a label longer than the element's width is shown in
    // full.
    const CRect textBox(x, textTop, x + std::max<int>(extent.cx, width) + 1, textTop + line);
    BoxText(textBox, x, textTop, TA_LEFT | TA_TOP, label, kLabelFont);
    // The text strip is added on the parameter side only. The minima and maxima also cover the dot
    // when the element is narrower than it.
    CRect r(std::min(x, cx - 2), std::min(y, y + length) - (fromBelow ? 0 : line + 3), std::max(x + width, cx + 3),
            std::max(y, y + length) + (fromBelow ? line + 3 : 0));
    if (!label.IsEmpty())
        r.right = std::max<LONG>(r.right, textBox.right);
    Record("ControlElement", r, {x, y, width, length, direction, endMark, last}, RGB(0, 0, 0), label);
}

void DTMPOBasicView::SwitchElement(int x, int y, int width, int height, const CString& list, int flag)
{
    CDC* dc = DC();
    CStringArray items;
    ParseTildeString(list, items);
    // The first entry is the caption and the rest are the switch positions: "Mode~On~Off" gives
    // the caption "Mode" and the positions "On~Off". An empty list gives an empty caption and no
    // positions.
    const CString caption = items.GetSize() > 0 ? items[0] : CString();
    CString positions;
    for (INT_PTR i = 1; i < items.GetSize(); ++i)
        positions += (i > 1 ? "~" : "") + items[i];
    {
        const COLORREF white = RGB(255, 255, 255);
        Tools tools(dc, RGB(0, 0, 0), 1, &white);
        // Here y is the height of the contacts, not the top of the element; the caption goes above
        // it and the positions below.
        dc->MoveTo(x - kLeadIn, y);
        dc->LineTo(x, y);
        dc->MoveTo(x + width, y);
        dc->LineTo(x + width + kLeadIn, y);
        // The lever stands open from the input contact towards the output contact.
        dc->MoveTo(x, y);
        dc->LineTo(x + width - 3, y - height / 2);
        // The contacts come after the lines so that their white fill covers the line ends.
        dc->Ellipse(x - 3, y - 3, x + 4, y + 4);
        dc->Ellipse(x + width - 3, y - 3, x + width + 4, y + 4);
    }
    const int line = LineHeight(kLabelFont);
    const int top = y - height / 2 - line - 1;
    BoxText(CRect(x - kLeadIn, top, x + width + kLeadIn, top + line), x + width / 2, top, TA_CENTER | TA_TOP, caption,
            kLabelFont);
    for (INT_PTR i = 1; i < items.GetSize(); ++i) {
        // The dots reach down to y + 3, so the first position starts just below them at y + 5 and
        // each further one a line lower.
        const int t = y + 5 + static_cast<int>(i - 1) * line;
        BoxText(CRect(x - kLeadIn, t, x + width + kLeadIn, t + line), x + width / 2, t, TA_CENTER | TA_TOP, items[i],
                kLabelFont);
    }
    const int bottom = y + 5 + static_cast<int>(std::max<INT_PTR>(items.GetSize() - 1, 0)) * line;
    Record("SwitchElement", CRect(x - kLeadIn, top, x + width + kLeadIn, std::max(bottom, y + 4)), {x, y, width, height, flag},
           RGB(0, 0, 0), caption, positions);
}

void DTMPOBasicView::Limiter(int x, int y, int width, int height)
{
    CDC* dc = DC();
    const CRect box(x, y, x + width, y + height);
    const COLORREF white = RGB(255, 255, 255);
    Tools tools(dc, RGB(0, 0, 0), 1, &white);
    dc->Rectangle(box);
    // Flat, rising, flat: the characteristic of a limiter.
    const POINT pts[4] = {{x + kPad, y + height * 3 / 4},
                          {x + width / 3, y + height * 3 / 4},
                          {x + width * 2 / 3, y + height / 4},
                          {x + width - kPad, y + height / 4}};
    dc->Polyline(pts, 4);
    Record("Limiter", box, {x, y, width, height}, RGB(0, 0, 0));
}

void DTMPOBasicView::Converter(int x, int y, int width, int height, const CString& fromUnit, const CString& toUnit)
{
    CDC* dc = DC();
    const CRect box(x, y, x + width, y + height);
    {
        const COLORREF white = RGB(255, 255, 255);
        Tools tools(dc, RGB(0, 0, 0), 1, &white);
        dc->Rectangle(box);
        // The diagonal runs from bottom left to top right and leaves the upper left corner for the
        // source unit and the lower right for the target unit. The -1 keeps its ends on the
        // border, since Rectangle excludes its right and bottom edge.
        dc->MoveTo(x, y + height - 1);
        dc->LineTo(x + width - 1, y);
    }
    CRect inner = box;
    inner.DeflateRect(2, 2);
    const int line = LineHeight(kLabelFont);
    BoxText(CRect(inner.left, inner.top, inner.left + width / 2, inner.top + line), inner.left + 1, inner.top,
            TA_LEFT | TA_TOP, fromUnit, kLabelFont);
    BoxText(CRect(inner.right - width / 2, inner.bottom - line, inner.right, inner.bottom), inner.right - 1,
            inner.bottom - line, TA_RIGHT | TA_TOP, toUnit, kLabelFont);
    Record("Converter", box, {x, y, width, height}, RGB(0, 0, 0), fromUnit + " > " + toUnit);
}

void DTMPOBasicView::HalfCircle(int x1, int y1, int x2, int y2, int radius, int routing, int flag)
{
    CDC* dc = DC();
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The radius is at least half the distance between the end points, so the arc can span the
    // gap. From (50,40) to (50,60) with radius 5 it becomes 10, and the arc ends exactly on both
    // points.
    const int r = std::max({1, radius, static_cast<int>(std::hypot(x2 - x1, y2 - y1) / 2)});
    const CRect box(cx - r, cy - r, cx + r, cy + r);
    Tools tools(dc, RGB(0, 0, 0), 1, nullptr);
    // A vertical line hops to the right, a horizontal one upwards (arcs run counterclockwise).
    if (x1 == x2)
        dc->Arc(box, CPoint(cx, cy + r), CPoint(cx, cy - r));
    else
        dc->Arc(box, CPoint(cx + r, cy), CPoint(cx - r, cy));
    Record("HalfCircle", box, {x1, y1, x2, y2, radius, routing, flag}, RGB(0, 0, 0));
}

void DTMPOBasicView::Intersection(int x, int y, int radius, COLORREF color)
{
    CDC* dc = DC();
    const int r = std::max(1, radius);
    // The extra 1 makes up for the edge Ellipse leaves out: radius 3 gives a dot seven pixels
    // wide, and the cross reaches 6 pixels from the centre each way.
    const CRect box(x - r, y - r, x + r + 1, y + r + 1);
    Tools tools(dc, color, 2, &color);
    dc->Ellipse(box);
    dc->MoveTo(x - 2 * r, y - 2 * r);
    dc->LineTo(x + 2 * r, y + 2 * r);
    dc->MoveTo(x - 2 * r, y + 2 * r);
    dc->LineTo(x + 2 * r, y - 2 * r);
    Record("Intersection", CRect(x - 2 * r, y - 2 * r, x + 2 * r + 1, y + 2 * r + 1), {x, y, radius, static_cast<int>(color)},
           color);
}

void DTMPOBasicView::Text(int x, int y, const CString& text, int horizontal, int vertical)
{
    CDC* dc = DC();
    CFont* old = dc->SelectObject(GetTextFont(kValueFont));
    const CSize extent = dc->GetTextExtent(text);
    dc->SelectObject(old);
    // The alignment codes are turned into a top left corner, because the text is then drawn left
    // and top aligned. A text 40 wide at x = 100 starts at 100 for code 0, at 80 for 1 and at 60
    // for 2; the vertical codes work the same way.
    const int left = horizontal == 1 ? x - extent.cx / 2 : horizontal == 2 ? x - extent.cx : x;
    const int top = vertical == 1 ? y - extent.cy / 2 : vertical == 2 ? y - extent.cy : y;
    const CRect box(left, top, left + extent.cx + 1, top + extent.cy);
    BoxText(box, left, top, TA_LEFT | TA_TOP, text, kValueFont);
    Record("Text", box, {x, y, horizontal, vertical}, RGB(0, 0, 0), text);
}

}  // namespace OrvFDT
