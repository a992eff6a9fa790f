// The window wrapper of the ActiveX grid control {7F5520CD-8F5D-417A-B764-E087C45D8D3A} the list
// pages host as control 1003, with the wrappers of its cell-style and cell-range objects.
// Every operation is a late-bound method call by member id; rows and columns go as doubles
// (row 0 the header row, data rows from 1). A grid that is not there answers zero, false or
// an empty text.
#pragma once

#include "platform/com/guid.h"
#include "platform/mfc/oledisp.h"
#include "platform/mfc/wnd.h"

// The interfaces the grid's style and range objects answer.
inline constexpr IID IID_IGridCellStyle = {0x82DE0A60, 0x6520, 0x11D0, {0xAA, 0x50, 0xD9, 0xAF, 0x87, 0xC9, 0x95, 0x9B}};
inline constexpr IID IID_IGridCellRange = {0x1E991031, 0x7331, 0x11D0, {0xAA, 0x5D, 0xAD, 0x04, 0x56, 0x0B, 0x9E, 0x9B}};

class CGridCtrl : public CWnd {
public:
    void ResetGrid();
    // Answers the previous state.
    BOOL SetUpdateSwitch(BOOL on);
    void SetColumnCount(double count);
    void SetRowCount(double count);
    double GetRowCount();
    double GetColumnCount();
    void SetCellText(double row, double column, LPCTSTR text);
    CString GetCellText(double row, double column);
    // With get FALSE the value is set; with get TRUE it is read into *value.
    void CellBackColour(double row, double column, LONG* colour, BOOL get);
    void CellTextColour(double row, double column, LONG* colour, BOOL get);
    void CellLocked(double row, double column, BOOL* locked, BOOL get);
    void ColumnWidth(double firstColumn, double lastColumn, LONG* width, BOOL get);
    void SetViewArea(LONG a, LONG b, LONG c, LONG d);
    void SetupOption(double a, double b, BOOL* c, BOOL* d, BOOL get);
    void FinishLayout(double mode);
    void PrintGrid();
    // New objects, which the caller releases; null when the grid gives none.
    LPDISPATCH GetStyleObject();
    LPDISPATCH GetRangeObject();
    BOOL ApplyStyle(LPDISPATCH range, LPDISPATCH style, short mode);
    BOOL RangeOperation(LPDISPATCH range);
};

// A cell style; each operation answers a dispatch object the caller releases.
class CGridCellStyle : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    LPDISPATCH SetHeaderStyle(BOOL header);
    LPDISPATCH SetMarker(ULONG code);
};

// A range of cells; each operation answers a dispatch object the caller releases.
class CGridCellRange : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    LPDISPATCH SetCells(double firstRow, double firstColumn, double lastRow, double lastColumn);
    LPDISPATCH SetRows(double firstRow, double lastRow);
    LPDISPATCH SetRowCells(double row, double columns);
};
