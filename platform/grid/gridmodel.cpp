/*
 * Holds a table as a grid of cells plus one width for each column and one line count for each row.
 * The two counts are the reference for the sizes: Reset and the count setters change them and then
 * call Resize, which brings the three vectors into step. The other methods check or clamp
 * positions against the counts before they index.
 */
#include "platform/grid/gridmodel.h"

#include <algorithm>

namespace orvplat::grid {

void GridModel::Reset()
{
    m_rows = 0;
    m_columns = 0;
    m_cells.clear();
    m_widths.clear();
    m_lines.clear();
    Resize();
}

void GridModel::Resize()
{
    // The header takes index 0, so 5 data rows need 6 entries. Growing fills in default cells,
    // shrinking drops those beyond the new size.
    m_cells.resize(static_cast<size_t>(m_rows) + 1);
    for (std::vector<Cell>& row : m_cells)
        row.resize(static_cast<size_t>(m_columns));
    m_widths.resize(static_cast<size_t>(m_columns), kDefaultWidth);
    m_lines.resize(static_cast<size_t>(m_rows) + 1, 1);
}

bool GridModel::SetRowCount(int dataRows)
{
    // Tested before anything is assigned, so a refused count leaves the table as it was.
    if (dataRows < 0 || dataRows > kMaxRows)
        return false;
    m_rows = dataRows;
    Resize();
    return true;
}

bool GridModel::SetColumnCount(int columns)
{
    if (columns < 0 || columns > kMaxColumns)
        return false;
    m_columns = columns;
    Resize();
    return true;
}

Cell* GridModel::At(int row, int column)
{
    return Contains(row, column) ? &m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] : nullptr;
}

const Cell* GridModel::At(int row, int column) const
{
    return Contains(row, column) ? &m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] : nullptr;
}

void GridModel::SetWidth(int firstColumn, int lastColumn, LONG width)
{
    if (width < 0 || width > kMaxWidth)
        return;
    // Clamping keeps the part of the range that exists: columns -2 to 300 of a 4-column table set
    // columns 0 to 3.
    for (int c = std::max(firstColumn, 0); c <= lastColumn && c < m_columns; ++c)
        m_widths[static_cast<size_t>(c)] = width;
}

LONG GridModel::Width(int column) const
{
    return column >= 0 && column < m_columns ? m_widths[static_cast<size_t>(column)] : 0;
}

int GridModel::Lines(int row) const { return row >= 0 && row <= m_rows ? m_lines[static_cast<size_t>(row)] : 0; }

void GridModel::SetLines(int row, int lines)
{
    if (row >= 0 && row <= m_rows)
        m_lines[static_cast<size_t>(row)] = std::max(1, lines);
}

void GridModel::Apply(const CellRange& range, const CellStyle& style)
{
    // Rows run up to and including m_rows because of the header row; a default CellRange ends at
    // -1 and touches no cell.
    for (int r = std::max(range.firstRow, 0); r <= range.lastRow && r <= m_rows; ++r) {
        for (int c = std::max(range.firstColumn, 0); c <= range.lastColumn && c < m_columns; ++c) {
            Cell& cell = m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // The flag tells "leave alone" from "turn off": setsHeader with header false clears
            // bold.
            if (style.setsHeader)
                cell.bold = style.header;
            if (style.setsMarker)
                cell.marker = style.marker;
        }
    }
}

}  // namespace orvplat::grid
