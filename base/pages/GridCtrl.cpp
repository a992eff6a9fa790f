/*
 * Calls on the grid control and on its style and range objects are turned into late-bound dispatch
 * calls. Each wrapper hands InvokeHelper a member id, a result type and a parameter description,
 * followed by the arguments. The id and the description must both match what the control expects,
 * since the compiler checks neither against the arguments. To format cells, a caller takes a style
 * and a range object from the grid, sets them up through their own wrappers and hands both to
 * ApplyStyle.
 */
#include "base/pages/GridCtrl.h"

namespace {

// Member ids as the control defines them; they can't be renumbered here. The kStyle and kRange ids
// at the end are called on the style and range objects, not on the grid.
enum : DISPID {
    kCellBackColour = 50003,
    kCellTextColour = 50004,
    kCellLocked = 50007,
    kSetupOption = 50010,
    kColumnWidth = 50015,
    kSetCellText = 50027,
    kResetGrid = 50028,
    kSetViewArea = 50029,
    kGetRangeObject = 20026,
    kApplyStyle = 65568,
    kGetCellText = 65580,
    kSetRowCount = 65584,
    kSetColumnCount = 65585,
    kGetRowCount = 65586,
    kGetColumnCount = 65587,
    kRangeOperation = 65621,
    kSetUpdateSwitch = 65652,
    kFinishLayout = 65653,
    kPrintGrid = 65700,
    kGetStyleObject = 65708,
    kStyleMarker = 28,
    kStyleHeader = 79,
    kRangeCells = 6,
    kRangeRows = 8,
    kRangeRowCells = 9,
};

// Parameter descriptions for InvokeHelper. The VTS_ macros are string literals, so writing them
// side by side joins them into one list, one entry per argument in call order. An argument of
// another type than its entry is read wrongly from the variable argument list.
const BYTE kNone[] = VTS_NONE;
const BYTE kDouble[] = VTS_R8;
const BYTE kTwoDoubles[] = VTS_R8 VTS_R8;
const BYTE kCellText[] = VTS_R8 VTS_R8 VTS_BSTR;
// The value goes by reference and the get flag by value, so one description serves both reading
// and writing.
const BYTE kTwoDoublesLongRef[] = VTS_R8 VTS_R8 VTS_PI4 VTS_BOOL;
const BYTE kTwoDoublesBoolRef[] = VTS_R8 VTS_R8 VTS_PBOOL VTS_BOOL;
const BYTE kFourLongs[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
const BYTE kOption[] = VTS_R8 VTS_R8 VTS_PBOOL VTS_PBOOL VTS_BOOL;
const BYTE kApply[] = VTS_DISPATCH VTS_DISPATCH VTS_I2;
const BYTE kDispatch[] = VTS_DISPATCH;
const BYTE kBool[] = VTS_BOOL;
const BYTE kLong[] = VTS_UI4;
const BYTE kFourDoubles[] = VTS_R8 VTS_R8 VTS_R8 VTS_R8;

}  // namespace

void CGridCtrl::ResetGrid() { InvokeHelper(kResetGrid, DISPATCH_METHOD, VT_EMPTY, nullptr, kNone); }

// Callers that switch updating for a while keep the returned state and pass it back afterwards, as
// the list pages' UpdateSwitch does.
BOOL CGridCtrl::SetUpdateSwitch(BOOL on)
{
    BOOL previous = FALSE;
    InvokeHelper(kSetUpdateSwitch, DISPATCH_METHOD, VT_BOOL, &previous, kBool, on);
    return previous;
}

void CGridCtrl::SetColumnCount(double count)
{
    InvokeHelper(kSetColumnCount, DISPATCH_METHOD, VT_EMPTY, nullptr, kDouble, count);
}

void CGridCtrl::SetRowCount(double count)
{
    InvokeHelper(kSetRowCount, DISPATCH_METHOD, VT_EMPTY, nullptr, kDouble, count);
}

double CGridCtrl::GetRowCount()
{
    // The zero is what the caller sees when the call stores no result; the other getters preset
    // their results in the same way.
    double count = 0;
    InvokeHelper(kGetRowCount, DISPATCH_METHOD, VT_R8, &count, kNone);
    return count;
}

double CGridCtrl::GetColumnCount()
{
    double count = 0;
    InvokeHelper(kGetColumnCount, DISPATCH_METHOD, VT_R8, &count, kNone);
    return count;
}

void CGridCtrl::SetCellText(double row, double column, LPCTSTR text)
{
    InvokeHelper(kSetCellText, DISPATCH_METHOD, VT_EMPTY, nullptr, kCellText, row, column, text);
}

CString CGridCtrl::GetCellText(double row, double column)
{
    CString text;
    InvokeHelper(kGetCellText, DISPATCH_METHOD, VT_BSTR, &text, kTwoDoubles, row, column);
    return text;
}

// The colour goes through the pointer in both directions, so even for setting the caller needs a
// variable and can't pass a constant.
void CGridCtrl::CellBackColour(double row, double column, LONG* colour, BOOL get)
{
    InvokeHelper(kCellBackColour, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoDoublesLongRef, row, column, colour, get);
}

void CGridCtrl::CellTextColour(double row, double column, LONG* colour, BOOL get)
{
    InvokeHelper(kCellTextColour, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoDoublesLongRef, row, column, colour, get);
}

void CGridCtrl::CellLocked(double row, double column, BOOL* locked, BOOL get)
{
    InvokeHelper(kCellLocked, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoDoublesBoolRef, row, column, locked, get);
}

// One width applies to the whole span of columns; for a single column pass the same number twice.
void CGridCtrl::ColumnWidth(double firstColumn, double lastColumn, LONG* width, BOOL get)
{
    InvokeHelper(kColumnWidth, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoDoublesLongRef, firstColumn, lastColumn, width, get);
}

// The list pages pass 0, height, 0, width here after moving the grid.
void CGridCtrl::SetViewArea(LONG a, LONG b, LONG c, LONG d)
{
    InvokeHelper(kSetViewArea, DISPATCH_METHOD, VT_EMPTY, nullptr, kFourLongs, a, b, c, d);
}

void CGridCtrl::SetupOption(double a, double b, BOOL* c, BOOL* d, BOOL get)
{
    InvokeHelper(kSetupOption, DISPATCH_METHOD, VT_EMPTY, nullptr, kOption, a, b, c, d, get);
}

void CGridCtrl::FinishLayout(double mode)
{
    InvokeHelper(kFinishLayout, DISPATCH_METHOD, VT_EMPTY, nullptr, kDouble, mode);
}

void CGridCtrl::PrintGrid() { InvokeHelper(kPrintGrid, DISPATCH_METHOD, VT_EMPTY, nullptr, kNone); }

// The reference in the result passes to the caller, who must attach it to a smart pointer or
// release it.
LPDISPATCH CGridCtrl::GetStyleObject()
{
    LPDISPATCH style = nullptr;
    InvokeHelper(kGetStyleObject, DISPATCH_METHOD, VT_DISPATCH, &style, kNone);
    return style;
}

LPDISPATCH CGridCtrl::GetRangeObject()
{
    LPDISPATCH range = nullptr;
    InvokeHelper(kGetRangeObject, DISPATCH_METHOD, VT_DISPATCH, &range, kNone);
    return range;
}

BOOL CGridCtrl::ApplyStyle(LPDISPATCH range, LPDISPATCH style, short mode)
{
    BOOL done = FALSE;
    InvokeHelper(kApplyStyle, DISPATCH_METHOD, VT_BOOL, &done, kApply, range, style, mode);
    return done;
}

BOOL CGridCtrl::RangeOperation(LPDISPATCH range)
{
    BOOL done = FALSE;
    InvokeHelper(kRangeOperation, DISPATCH_METHOD, VT_BOOL, &done, kDispatch, range);
    return done;
}

// The returned object carries a reference of its own, so a caller who needs only the effect must
// still release it.
LPDISPATCH CGridCellStyle::SetHeaderStyle(BOOL header)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(kStyleHeader, DISPATCH_METHOD, VT_DISPATCH, &result, kBool, header);
    return result;
}

LPDISPATCH CGridCellStyle::SetMarker(ULONG code)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(kStyleMarker, DISPATCH_METHOD, VT_DISPATCH, &result, kLong, code);
    return result;
}

// The corners go row before column: 0, 1, 0, 5 covers columns 1 to 5 of the header row.
LPDISPATCH CGridCellRange::SetCells(double firstRow, double firstColumn, double lastRow, double lastColumn)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(kRangeCells, DISPATCH_METHOD, VT_DISPATCH, &result, kFourDoubles, firstRow, firstColumn, lastRow,
                 lastColumn);
    return result;
}

LPDISPATCH CGridCellRange::SetRows(double firstRow, double lastRow)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(kRangeRows, DISPATCH_METHOD, VT_DISPATCH, &result, kTwoDoubles, firstRow, lastRow);
    return result;
}

LPDISPATCH CGridCellRange::SetRowCells(double row, double columns)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(kRangeRowCells, DISPATCH_METHOD, VT_DISPATCH, &result, kTwoDoubles, row, columns);
    return result;
}
