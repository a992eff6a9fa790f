// The table behind the grid control: data rows under a header row 0, columns from 0, each
// cell with its text, colours, lock and style, the column widths and the row heights. A new
// column has width 0, so it shows once it is given a width.
// Positions outside the table are no cells: writes to them change nothing, reads give
// nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace orvplat::grid {

struct Cell {
    std::string text;
    COLORREF back = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    bool locked = false;
    bool bold = false;  // header style
    UINT marker = 0;    // marker code (kMarker...), 0 none
};

// Cells from the first to the last row and column, both inclusive; it may reach beyond the
// table, whose cells within it are meant.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = -1;
    int lastColumn = -1;
};

// What a style object carries to the cells it is applied to.
struct CellStyle {
    bool setsHeader = false;
    bool header = false;
    bool setsMarker = false;
    UINT marker = 0;
};

class GridModel {
public:
    static constexpr int kMaxRows = 100000;
    static constexpr int kMaxColumns = 256;
    static constexpr LONG kDefaultWidth = 0;
    static constexpr LONG kMaxWidth = 10000;

    GridModel() = default;

    // No rows, no columns, default widths and heights.
    void Reset();
    // False, changing nothing, for a count outside 0 to the maximum. Cells within both the
    // old and the new size keep what they hold.
    bool SetRowCount(int dataRows);
    bool SetColumnCount(int columns);
    int RowCount() const { return m_rows; }  // data rows; the header row is not counted
    int ColumnCount() const { return m_columns; }

    bool Contains(int row, int column) const { return row >= 0 && row <= m_rows && column >= 0 && column < m_columns; }
    Cell* At(int row, int column);
    const Cell* At(int row, int column) const;

    // Widths of the columns of the range that exist; a negative width or one beyond the
    // maximum changes nothing.
    void SetWidth(int firstColumn, int lastColumn, LONG width);
    // 0 for a column that does not exist.
    LONG Width(int column) const;

    // Lines of text the row shows (1 unless fitted to its text).
    int Lines(int row) const;
    void SetLines(int row, int lines);

    void Apply(const CellRange& range, const CellStyle& style);

private:
    void Resize();

    int m_rows = 0;
    int m_columns = 0;
    std::vector<std::vector<Cell>> m_cells;  // [row][column], rows 0 to m_rows
    std::vector<LONG> m_widths;
    std::vector<int> m_lines;
};

// Marker codes of the style objects' operation 28, and what they show.
inline constexpr UINT kMarkerUnlocked = 2009;        // an open padlock
inline constexpr UINT kMarkerLockedByMe = 2003;      // a closed padlock
inline constexpr UINT kMarkerLockedByParent = 2007;  // a closed padlock under a bar

}  // namespace orvplat::grid
