// The grid control of the list pages: the platform's stand-in for the outside ActiveX grid
// {7F5520CD-8F5D-417A-B764-E087C45D8D3A}. The platform serves its class object itself, so
// CoCreateInstance makes it without any installation, and dialog templates and
// CWnd::CreateControl embed it like any other control.
//
// It is driven late-bound: every operation is a method of its IDispatch, called by member id
// (the kGrid... ids below) with rows and columns as doubles (row 0 the header row, data rows
// from 1, columns from 0) and in/out arguments by reference with a get flag. Cells outside
// the table are ignored. Style and range objects (GetStyleObject, GetRangeObject) answer
// their own interfaces and carry formatting to ApplyStyle and RangeOperation.
//
// While the update switch is on the control does not paint; it paints the whole table once
// the switch is off again. PrintGrid prints every row on the printer the user agent chooses
// (the PDF writer) and raises event 46 (kGridEventPrintDone: outcome, the grid) when the job
// has ended, whether it was printed, cancelled or failed.
#pragma once

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/grid/gridmodel.h"
#include "platform/win32/window.h"

namespace orvplat::grid {

inline constexpr CLSID CLSID_Grid = {0x7F5520CD, 0x8F5D, 0x417A, {0xB7, 0x64, 0xE0, 0x87, 0xC4, 0x5D, 0x8D, 0x3A}};
inline constexpr IID IID_GridStyle = {0x82DE0A60, 0x6520, 0x11D0, {0xAA, 0x50, 0xD9, 0xAF, 0x87, 0xC9, 0x95, 0x9B}};
inline constexpr IID IID_GridRange = {0x1E991031, 0x7331, 0x11D0, {0xAA, 0x5D, 0xAD, 0x04, 0x56, 0x0B, 0x9E, 0x9B}};
// The control's event interface (its default source).
inline constexpr IID DIID_GridEvents = {0x7F5520CE, 0x8F5D, 0x417A, {0xB7, 0x64, 0xE0, 0x87, 0xC4, 0x5D, 0x8D, 0x3A}};

// Members of the control (arguments after the colon, "&" in/out by reference).
enum : LONG {
    kGridCellBackColour = 50003,  // row, column, &colour (32-bit), get
    kGridCellTextColour = 50004,  // row, column, &colour, get
    kGridCellLocked = 50007,      // row, column, &locked (bool), get
    kGridSetupOption = 50010,     // double, double, &bool, &bool, get
    kGridColumnWidth = 50015,     // first column, last column, &width (32-bit pixels), get
    kGridSetCellText = 50027,     // row, column, text
    kGridReset = 50028,
    kGridSetViewArea = 50029,     // four 32-bit integers
    kGridGetRangeObject = 20026,  // -> range object
    kGridApplyStyle = 65568,      // range, style, 16-bit mode -> bool
    kGridGetCellText = 65580,     // row, column -> text
    kGridSetRowCount = 65584,     // data rows
    kGridSetColumnCount = 65585,
    kGridGetRowCount = 65586,     // -> data rows
    kGridGetColumnCount = 65587,
    kGridRangeOperation = 65621,  // range -> bool: the range's rows fit their texts
    kGridSetUpdateSwitch = 65652, // bool -> the previous state
    kGridFinishLayout = 65653,    // double
    kGridPrintGrid = 65700,
    kGridGetStyleObject = 65708,  // -> style object
};
// Members of the style object (each answers the object itself).
enum : LONG {
    kStyleMarker = 28,  // 32-bit marker code
    kStyleHeader = 79,  // bool: the header look (bold)
};
// Members of the range object (each answers the object itself).
enum : LONG {
    kRangeCells = 6,     // first row, first column, last row, last column
    kRangeRows = 8,      // first row, last row: whole rows
    kRangeRowCells = 9,  // row, column count: the first columns of one row
};
inline constexpr LONG kGridEventPrintDone = 46;
// The first argument of event 46.
enum GridPrintOutcome : LONG { gridPrinted = 0, gridPrintCancelled = 1, gridPrintFailed = 2 };

// What a grid holds and what was done to it, for inspection.
struct GridState {
    GridModel model;
    bool updateSwitch = false;
    int paints = 0;             // paints that drew the table
    int suppressedPaints = 0;   // paints while the switch was on
    int finishLayouts = 0;
    std::vector<std::vector<double>> setupOptions;  // (a, b, c, d) of each SetupOption set
    LONG viewArea[4] = {0, 0, 0, 0};
    int printJobs = 0;
    std::vector<LONG> printOutcomes;  // the outcome each print event carried
};

// The grid of a window: the control's own window or the site window that holds it. False
// for any other window.
bool GetGridState(HWND window, GridState& out);

// The user clicks a cell and types into it (one WM_CHAR a character, backspace erasing):
// false, changing nothing, when the grid is out of reach, the cell is not in the table or it
// is locked.
bool TypeIntoCell(HWND window, int row, int column, const std::string& text);

// The grid's class object, for CoGetClassObject.
HRESULT GridClassObject(REFIID riid, void** ppv);

}  // namespace orvplat::grid
