/*
 * Paints the grid's rows on a device context and measures them with the same fonts, padding and
 * column widths, so that layout and drawing agree. GridPainter makes a regular and a bold font at
 * its scale and takes from the regular one the line height on which row heights rest. A row's line
 * count is passed in: FitLines works one out from the texts, and DrawRow draws with whatever count
 * it is given. DrawGrid and CellRect both walk the model from row 0 at scale 1, so a change to one
 * walk has to be made in the other.
 */
#include "platform/grid/griddraw.h"

#include <algorithm>
#include <cmath>

namespace orvplat::grid {

namespace {

constexpr COLORREF kLineColour = RGB(192, 192, 192);
constexpr int kPaddingPixels = 3;

// Selects an object for the length of a scope and then puts the former one back. A null object
// selects nothing and leaves nothing to restore. Copying is barred because a copy would restore a
// second time.
struct Selected {
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace

GridPainter::GridPainter(HDC dc, double scale) : m_dc(dc), m_scale(scale > 0 ? scale : 1)
{
    LOGFONT lf{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // Scaling keeps the sign, which tells GDI whether the height means the character or the whole
    // cell: -11 at scale 2 becomes -22.
    lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * m_scale));
    // Zero lets GDI choose the width that suits the new height.
    lf.lfWidth = 0;
    m_font = CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_bold = CreateFontIndirect(&lf);
    Selected font(m_dc, m_font);
    TEXTMETRIC tm{};
    // A height of zero is refused because FitLines divides by the line height.
    if (GetTextMetrics(m_dc, &tm) && tm.tmHeight > 0)
        m_lineHeight = tm.tmHeight;
    else
        m_lineHeight = Scaled(13);
    m_padding = Scaled(kPaddingPixels);
}

GridPainter::~GridPainter()
{
    // No font is still selected here, since each method that selects one restores the former font
    // before it returns.
    if (m_font)
        DeleteObject(m_font);
    if (m_bold)
        DeleteObject(m_bold);
}

int GridPainter::Scaled(LONG pixels) const { return static_cast<int>(std::lround(pixels * m_scale)); }

int GridPainter::RowHeight(int lines) const { return std::max(1, lines) * m_lineHeight + 2 * m_padding; }

int GridPainter::ColumnWidth(const GridModel& model, int column) const
{
    // Widths held in m_widths are returned as they stand, without scaling; other columns take the
    // model's width, scaled.
    if (column >= 0 && static_cast<size_t>(column) < m_widths.size())
        return m_widths[static_cast<size_t>(column)];
    return Scaled(model.Width(column));
}

// The narrowest column width that holds each word of the column, header included, unbroken. A word
// 40 pixels wide with a padding of 3 needs 40 + 6 + 1 = 47.
int GridPainter::WidestWord(const GridModel& model, int column) const
{
    int widest = 0;
    for (int row = 0; row <= model.RowCount(); ++row) {
        const Cell* cell = model.At(row, column);
        if (!cell)
            continue;
        Selected font(m_dc, cell->bold ? m_bold : m_font);
        size_t start = 0;
        while (start < cell->text.size()) {
            size_t end = cell->text.find_first_of(" \t\n", start);
            if (end == std::string::npos)
                end = cell->text.size();
            SIZE size{};
            // Separators in a row give an empty word (end equals start), which is passed over.
            if (end > start && GetTextExtentPoint32(m_dc, cell->text.c_str() + start, static_cast<int>(end - start), &size))
                widest = std::max(widest, static_cast<int>(size.cx) + 2 * m_padding + 1);
            start = end + 1;
        }
    }
    return widest;
}

int GridPainter::TableWidth(const GridModel& model) const
{
    int width = 0;
    for (int c = 0; c < model.ColumnCount(); ++c)
        width += ColumnWidth(model, c);
    return width;
}

void GridPainter::DrawRow(const GridModel& model, int row, int lines, int x, int y) const
{
    const int height = RowHeight(lines);
    HPEN pen = CreatePen(PS_SOLID, std::max(1, Scaled(1)), kLineColour);
    Selected linePen(m_dc, pen);
    // Keeps the text from painting a background box over the cell's colour and marker.
    const int oldMode = SetBkMode(m_dc, TRANSPARENT);
    for (int c = 0; c < model.ColumnCount(); ++c) {
        const int width = ColumnWidth(model, c);
        if (width <= 0)
            continue;
        const Cell* cell = model.At(row, c);
        RECT r{x, y, x + width, y + height};
        HBRUSH back = CreateSolidBrush(cell->back);
        FillRect(m_dc, &r, back);
        DeleteObject(back);
        MoveToEx(m_dc, r.right - 1, r.top, nullptr);
        LineTo(m_dc, r.right - 1, r.bottom - 1);
        // LineTo leaves out its end point, so stopping at left - 1 still colours the pixel at
        // left. Only the right and bottom edges are drawn, so neighbouring cells don't double
        // their lines.
        LineTo(m_dc, r.left - 1, r.bottom - 1);
        if (cell->marker)
            DrawMarker(cell->marker, r);
        if (!cell->text.empty()) {
            Selected font(m_dc, cell->bold ? m_bold : m_font);
            SetTextColor(m_dc, cell->textColour);
            RECT text{r.left + m_padding, r.top + m_padding, r.right - m_padding, r.bottom - m_padding};
            UINT format = DT_LEFT | DT_NOPREFIX;
            // Text wraps only in a row of several lines; in a single line it is centred vertically
            // and cut with an ellipsis.
            format |= lines > 1 ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
            DrawText(m_dc, cell->text.c_str(), -1, &text, format);
        }
        x += width;
    }
    SetBkMode(m_dc, oldMode);
    DeleteObject(pen);
}

int GridPainter::FitLines(const GridModel& model, int row) const
{
    int lines = 1;
    for (int c = 0; c < model.ColumnCount(); ++c) {
        const Cell* cell = model.At(row, c);
        const int width = ColumnWidth(model, c);
        if (!cell || cell->text.empty() || width <= 0)
            continue;
        Selected font(m_dc, cell->bold ? m_bold : m_font);
        // The width has to match the text rectangle in DrawRow, or the lines counted here would
        // differ from those drawn.
        RECT r{0, 0, std::max(1, width - 2 * m_padding), 0};
        const int height =
            DrawText(m_dc, cell->text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
        // Rounds up to whole lines: with a line height of 13, a text 27 high gives (27 + 12) / 13
        // = 3 lines, and one 26 high gives 2.
        lines = std::max(lines, (height + m_lineHeight - 1) / m_lineHeight);
    }
    return lines;
}

// Three padlocks told apart by shape and colour: open and green, closed and blue, closed
// and red under a bar.
void GridPainter::DrawMarker(UINT marker, const RECT& cell) const
{
    COLORREF colour;
    switch (marker) {
    case kMarkerUnlocked: colour = RGB(0, 150, 0); break;
    case kMarkerLockedByMe: colour = RGB(0, 80, 200); break;
    case kMarkerLockedByParent: colour = RGB(190, 0, 0); break;
    default: return;
    }
    // The marker shrinks with the cell: one of 100 by 19 at scale 1 gives min(100, 19, 14) - 4 =
    // 10. Below 4 pixels nothing is drawn.
    const int side = std::min({cell.right - cell.left, cell.bottom - cell.top, Scaled(14)}) - Scaled(4);
    if (side < 4)
        return;
    const int left = cell.left + (cell.right - cell.left - side) / 2;
    const int top = cell.top + (cell.bottom - cell.top - side) / 2;
    const int bodyTop = top + side * 9 / 20;
    HBRUSH fill = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, std::max(1, side / 7), colour);
    {
        // The inner block ends both selections before the pen is deleted, as GDI must not delete a
        // pen in use. The null brush keeps the shackle hollow.
        Selected p(m_dc, pen);
        Selected b(m_dc, GetStockObject(NULL_BRUSH));
        // The shackle: over the body, or lifted and to the side when open.
        const int shackleLeft = left + side / 5 + (marker == kMarkerUnlocked ? side / 4 : 0);
        const int shackleTop = top - (marker == kMarkerUnlocked ? side / 6 : 0);
        Rectangle(m_dc, shackleLeft, shackleTop, shackleLeft + side * 3 / 5, bodyTop + side / 6);
        if (marker == kMarkerLockedByParent) {
            MoveToEx(m_dc, left, top + side - 1, nullptr);
            LineTo(m_dc, left + side, top + side - 1);
        }
    }
    // The body is shortened to leave a gap above the bar: with a side of 10 it ends at top + 8 and
    // the bar runs at top + 9. It is filled after the shackle to cover the shackle's lower edge.
    const int bodyBottom = marker == kMarkerLockedByParent ? top + side - side / 5 : top + side;
    RECT body{left, bodyTop, left + side, bodyBottom};
    FillRect(m_dc, &body, fill);
    DeleteObject(pen);
    DeleteObject(fill);
}

void DrawGrid(HDC dc, const GridModel& model, const RECT& bounds)
{
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &bounds, white);
    DeleteObject(white);
    const int saved = SaveDC(dc);
    // Cuts off rows and columns that reach past the bounds; RestoreDC lifts the clip again.
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    GridPainter painter(dc, 1.0);
    int y = bounds.top;
    for (int row = 0; row <= model.RowCount() && y < bounds.bottom; ++row) {
        painter.DrawRow(model, row, model.Lines(row), bounds.left, y);
        y += painter.RowHeight(model.Lines(row));
    }
    RestoreDC(dc, saved);
}

// Finds where DrawGrid puts a cell, by adding up the rows above and the columns before it. With
// single-line rows 19 pixels high, row 2 starts 38 below the top of the bounds. The rectangle
// isn't clipped, and it is filled in even when the answer is false because the cell starts beyond
// the right or bottom edge; for a cell outside the table or in a column without width, it is left
// untouched.
bool CellRect(HDC dc, const GridModel& model, const RECT& bounds, int row, int column, RECT& out)
{
    if (!model.Contains(row, column) || model.Width(column) <= 0)
        return false;
    GridPainter painter(dc, 1.0);
    int y = bounds.top;
    for (int r = 0; r < row; ++r)
        y += painter.RowHeight(model.Lines(r));
    int x = bounds.left;
    for (int c = 0; c < column; ++c)
        x += painter.ColumnWidth(model, c);
    out = RECT{x, y, x + painter.ColumnWidth(model, column), y + painter.RowHeight(model.Lines(row))};
    return out.top < bounds.bottom && out.left < bounds.right;
}

}  // namespace orvplat::grid
