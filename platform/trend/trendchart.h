// The trend chart control: the platform's stand-in for the outside ActiveX chart
// {1339D3FA-C4CA-41D4-A37B-73425E051DD0} (dispatch interface _DTrendViewer31). The platform
// serves its class object itself, so CoCreateInstance and CWnd::CreateControl make it without
// any installation; tests can withdraw it to see a caller without its chart.
//
// It is driven late-bound, by member id, on the chart and on the objects it hands out: the
// curve, time-axis and value-scale objects of an index (0 to 9; GetCurves answers the highest
// index, 9), and their data, range and line-style objects. Properties answer a get (or a call
// without arguments) and take a put (or a call with one argument); flags are 0 and 1,
// colours RGB values, times OLE automation dates.
//
// The samples: the time stamps are curve 0's data (its DeleteData empties them) and every
// curve shares them; SetXValue adds a stamp on any curve's data, SetYValue appends a value to
// its curve, and value k of a curve belongs to stamp k. GetXData and GetYData (first index,
// out VARIANT, count) answer an array of exactly that many doubles, NaN where there is no
// value. No data call draws or copies the data: the chart paints again when the window is
// next painted. While SetLockUpdate is on the window shows the picture drawn before the lock.
#pragma once

#include "platform/com/guid.h"
#include "platform/trend/trendmodel.h"
#include "platform/win32/window.h"

namespace orvplat::trend {

inline constexpr CLSID CLSID_TrendViewer = {0x1339D3FA, 0xC4CA, 0x41D4, {0xA3, 0x7B, 0x73, 0x42, 0x5E, 0x05, 0x1D, 0xD0}};

// Members of the chart.
enum : LONG {
    kChartGetCurves = 1,             // -> short: the highest curve index
    kChartZoom = 4,                  // long
    kChartCurveButtons = 10,         // long
    kChartOvBarsRangeColor = 16,     // colour
    kChartAutoScaleVisibility = 19,  // flag
    kChartFontScaleFactor = 25,      // double
    kChartLockUpdate = 29,           // flag: no drawing while set
    kChartDataWindows = 32,          // flag
    kChartGetCurve = 42,             // index -> curve object
    kChartGetXScale = 43,            // index -> the time axis
    kChartGetYScale = 44,            // index -> value scale object
};
// Members of the time axis.
enum : LONG {
    kAxisText = 15,
    kAxisType = 25,
    kAxisAutoFollowMode = 27,
    kAxisShared = 30,
    kAxisFollowModeButton = 31,
    kAxisGetRange = 37,
};
// Members of a value scale.
enum : LONG {
    kScaleText = 15,
    kScaleForeColor = 17,
    kScaleEnabled = 21,
    kScaleGetRange = 32,
};
// Members of a curve.
enum : LONG {
    kCurveText = 9,
    kCurveVisible = 10,
    kCurveEnabled = 11,
    kCurveGetData = 20,
    kCurveGetLineStyle = 23,
};
// Members of a curve's data.
enum : LONG {
    kDataDeleteData = 3,
    kDataGetXDataCount = 9,  // -> long: the number of stamps
    kDataGetXData = 11,      // first, &stamps, count
    kDataGetYData = 12,      // first, &values, &unused, mode, count
    kDataSetXValue = 21,     // date
    kDataSetYValue = 22,     // double
};
// Members of a range and of a line style.
enum : LONG {
    kRangeMin = 1,
    kRangeMax = 2,
    kRangeActualMin = 3,
    kRangeActualMax = 4,
    kLineColor = 1,
};

// What a chart holds and how often it drew, for inspection.
struct ChartState {
    TrendModel model;
    bool locked = false;
    int renders = 0;  // pictures drawn for its window
};

// The chart of a window: the control's own window or the site window that holds it. False for
// any other window.
bool GetChartState(HWND window, ChartState& out);

// The chart's class object, for CoGetClassObject; CLASS_E_CLASSNOTAVAILABLE while withdrawn.
HRESULT TrendChartClassObject(REFIID riid, void** ppv);
// Withdrawn, the chart is a class like any other that is not installed (tests).
void WithdrawTrendChart(bool withdrawn);
bool TrendChartWithdrawn();

}  // namespace orvplat::trend
