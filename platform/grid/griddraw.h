// Drawing of the grid's table into a device context, for the control's window and for the
// printed pages: cells on their background with their text and markers, grid lines, the
// header row; columns of width 0 are not drawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/grid/gridmodel.h"

namespace orvplat::grid {

class GridPainter {
public:
    // 'scale' maps the table's pixel widths onto the DC (1 on screen, dots per pixel on a
    // printer); the fonts are made for it.
    GridPainter(HDC dc, double scale);
    ~GridPainter();
    GridPainter(const GridPainter&) = delete;
    GridPainter& operator=(const GridPainter&) = delete;

    // A row's height when it shows that many lines of text.
    int RowHeight(int lines) const;
    // The column's width on the DC: its table width scaled, unless set here.
    int ColumnWidth(const GridModel& model, int column) const;
    void SetColumnWidths(std::vector<int> widths) { m_widths = std::move(widths); }
    // The width the longest word of the column's texts needs, padding included (0 for an
    // empty column).
    int WidestWord(const GridModel& model, int column) const;
    int TableWidth(const GridModel& model) const;
    // Draws the row with its left edge at x and its top at y, its texts wrapped when it
    // shows more than one line.
    void DrawRow(const GridModel& model, int row, int lines, int x, int y) const;
    // The lines the row needs for its texts to wrap within their columns.
    int FitLines(const GridModel& model, int row) const;

private:
    void DrawMarker(UINT marker, const RECT& cell) const;
    int Scaled(LONG pixels) const;

    HDC m_dc;
    double m_scale;
    HFONT m_font = nullptr;
    HFONT m_bold = nullptr;
    int m_lineHeight = 13;
    int m_padding = 3;
    std::vector<int> m_widths;
};

// The table from row 0 down, within the bounds.
void DrawGrid(HDC dc, const GridModel& model, const RECT& bounds);
// Where DrawGrid puts a cell; false for a cell outside the table, hidden or below the bounds.
bool CellRect(HDC dc, const GridModel& model, const RECT& bounds, int row, int column, RECT& out);

}  // namespace orvplat::grid
