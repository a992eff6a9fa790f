// Plain drawing of the built-in controls: fields, button faces, check marks, texts and rows
// of items. Readable rather than themed: 3-D edges in the system colours and the DC's font.
#include <algorithm>

#include "platform/win32/window_internal.h"

namespace orvplat::detail {

// Returns the area left for content. BF_ADJUST shrinks inner by the edge, so the fill does not
// paint over it.
RECT PaintField(HDC dc, const RECT& r, HBRUSH fill, bool frame)
{
    RECT inner = r;
    if (frame) {
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    FillRect(dc, &inner, fill);
    return inner;
}

// Returns the area for the caption. The default button's frame takes the outer pixel: 0, 0, 75, 23
// becomes 3, 3, 72, 20 for a default button.
RECT PaintButtonFace(HDC dc, const RECT& r, bool pushed, bool isDefault)
{
    RECT face = r;
    if (isDefault) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    InflateRect(&face, -2, -2);
    return face;
}

// The rectangle is a copy, so changes DrawText makes to it do not reach the caller.
void PaintText(HDC dc, const std::string& text, RECT r, UINT format)
{
    if (!text.empty())
        DrawText(dc, text.c_str(), -1, &r, format);
}

int TextRowHeight(HDC dc)
{
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The zeroed structure makes the height 8 if the metrics cannot be read.
    return std::max<int>(tm.tmHeight + 2, 8);
}

void PaintRows(HDC dc, const RECT& area, int rowHeight, const std::vector<int>& columnWidths,
               const std::vector<PaintRow>& rows)
{
    // Saving and restoring the DC undoes both the clip region and the text colours set for the
    // rows.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int y = area.top;
    for (const PaintRow& row : rows) {
        if (y >= area.bottom)
            break;
        const RECT line{area.left, y, area.right, y + rowHeight};
        // A row without its own background keeps what is already painted there.
        if (row.selected || row.bk != CLR_INVALID) {
            RECT fill = line;
            fill.left += row.indent;
            HBRUSH b = CreateSolidBrush(row.selected ? GetSysColor(COLOR_HIGHLIGHT) : row.bk);
            FillRect(dc, &fill, b);
            DeleteObject(b);
        }
        SetTextColor(dc, row.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : row.text);
        int x = area.left + row.indent;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            // A cell without a column width takes the rest of the line. With an area from 0 to
            // 300, indent 16 and one width of 100, the first cell spans 16 to 116 and the second
            // 116 to 300.
            const int width = c < columnWidths.size() ? columnWidths[c] : area.right - x;
            RECT cell{x + 2, y, x + width - 2, y + rowHeight};
            PaintText(dc, row.cells[c], cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += width;
        }
        y += rowHeight;
    }
    RestoreDC(dc, saved);
}

void PaintBitmap(HDC dc, HBITMAP bitmap, const RECT& r, bool center)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Centres without scaling: 32 pixels in 0 to 100 start at 34.
    const int x = center ? (r.left + r.right - bm.bmWidth) / 2 : r.left;
    const int y = center ? (r.top + r.bottom - bm.bmHeight) / 2 : r.top;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap must be selected out before the memory DC is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void PaintIconPlaceholder(HDC dc, const RECT& r)
{
    // Icons are not decoded; a framed square of icon size marks where one shows.
    const int side = std::min({32, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)});
    // Sits at the top left and shrinks to fit: a space of 20 by 40 gives a square of 20.
    RECT box{r.left, r.top, r.left + side, r.top + side};
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
}

}  // namespace orvplat::detail
