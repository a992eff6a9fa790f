/*
 * Drives the trend chart through late-bound automation: apart from creation, each method passes
 * one member id and the matching variant type to GetProperty, SetProperty or InvokeHelper. Control
 * starts at CTrendViewer::Create; after it the chart hands out curves and scales by index, a curve
 * hands out its data and line style, and a scale hands out its range. Those objects come back as
 * raw IDispatch pointers, which the caller puts into the matching wrapper class. The methods add
 * no state, caching or index checks of their own, so the values live in the control.
 */
#include "base/pages/TrendViewer.h"

// A const at namespace scope is local to its file unless it is declared extern; extern lets other
// files link to this one definition.
extern const CLSID CLSID_TrendViewer31 = {0x1339D3FA, 0xC4CA, 0x41D4, {0xA3, 0x7B, 0x73, 0x42, 0x5E, 0x05, 0x1D, 0xD0}};

namespace {

// The VTS_ macros are string literals with one type byte per argument, and adjacent literals
// merge: VTS_I4 VTS_PVARIANT VTS_I4 becomes one three-byte list. The cast only fits that list to
// the BYTE pointer InvokeHelper takes.
const BYTE* Params(const char* kinds) { return reinterpret_cast<const BYTE*>(kinds); }

// Member ids of _DTrendViewer31 and of its objects.
enum : DISPID {
    // An id has meaning only on its own kind of object. 15 is the text of both scales, and 1 is a
    // property of the chart, of a range and of a line style, so an id used on the wrong wrapper
    // still compiles and reaches another member.
    idChartGetCurves = 1,
    idChartZoom = 4,
    idChartCurveButtons = 10,
    idChartOvBarsRangeColor = 16,
    idChartAutoScaleVisibility = 19,
    idChartFontScaleFactor = 25,
    idChartLockUpdate = 29,
    idChartDataWindows = 32,
    idChartGetCurve = 42,
    idChartGetXScale = 43,
    idChartGetYScale = 44,
    idXScaleText = 15,
    idXScaleType = 25,
    idXScaleAutoFollowMode = 27,
    idXScaleShared = 30,
    idXScaleFollowModeButton = 31,
    idXScaleGetRange = 37,
    idYScaleText = 15,
    idYScaleForeColor = 17,
    idYScaleEnabled = 21,
    idYScaleGetRange = 32,
    idCurveText = 9,
    idCurveVisible = 10,
    idCurveEnabled = 11,
    idCurveGetData = 20,
    idCurveGetLineStyle = 23,
    idDataDeleteData = 3,
    idDataGetXDataCount = 9,
    idDataGetXData = 11,
    idDataGetYData = 12,
    idDataSetXValue = 21,
    idDataSetYValue = 22,
    idRangeMin = 1,
    idRangeMax = 2,
    idRangeActualMin = 3,
    idRangeActualMax = 4,
    idLineStyleColor = 1,
};

}  // namespace

// ---- range, line style ----------------------------------------------------------------------

void CTrendRange::SetMin(double value) { SetProperty(idRangeMin, VT_R8, value); }
void CTrendRange::SetMax(double value) { SetProperty(idRangeMax, VT_R8, value); }

// The local starts at 0, so the result is defined even if the call writes nothing into it. The
// other getters preset their results for the same reason.
double CTrendRange::GetActualMin()
{
    double value = 0;
    GetProperty(idRangeActualMin, VT_R8, &value);
    return value;
}

void CTrendRange::SetActualMin(double value) { SetProperty(idRangeActualMin, VT_R8, value); }

double CTrendRange::GetActualMax()
{
    double value = 0;
    GetProperty(idRangeActualMax, VT_R8, &value);
    return value;
}

void CTrendRange::SetActualMax(double value) { SetProperty(idRangeActualMax, VT_R8, value); }

// COLORREF is unsigned while VT_I4 stands for a signed LONG; the cast keeps the bits and makes the
// variadic argument the type that the helper reads.
void CTrendLineStyle::SetColor(COLORREF colour) { SetProperty(idLineStyleColor, VT_I4, static_cast<LONG>(colour)); }

// ---- data -----------------------------------------------------------------------------------

void CTrendData::DeleteData() { InvokeHelper(idDataDeleteData, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_NONE)); }

LONG CTrendData::GetXDataCount()
{
    LONG count = 0;
    InvokeHelper(idDataGetXDataCount, DISPATCH_METHOD, VT_I4, &count, Params(VTS_NONE));
    return count;
}

// The arguments after the type list are variadic, so the compiler does not check them: their
// number, order and types must follow the list exactly. The chart fills the caller's VARIANT
// through the pointer, and the caller has to clear it afterwards.
void CTrendData::GetXData(LONG first, VARIANT* stamps, LONG count)
{
    InvokeHelper(idDataGetXData, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_I4 VTS_PVARIANT VTS_I4), first, stamps,
                 count);
}

// Five arguments go out in the order of the type list, with mode before count. Both are LONG, so
// swapping them would go unnoticed by the compiler.
void CTrendData::GetYData(LONG first, VARIANT* values, VARIANT* unused, LONG mode, LONG count)
{
    InvokeHelper(idDataGetYData, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Params(VTS_I4 VTS_PVARIANT VTS_PVARIANT VTS_I4 VTS_I4), first, values, unused, mode, count);
}

// DATE is a double counting days, so one second is 1/86400. VTS_DATE, unlike VTS_R8, marks the
// argument as a time for the control.
void CTrendData::SetXValue(DATE time)
{
    InvokeHelper(idDataSetXValue, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_DATE), time);
}

void CTrendData::SetYValue(double value)
{
    InvokeHelper(idDataSetYValue, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_R8), value);
}

// ---- curve, scales --------------------------------------------------------------------------

void CTrendCurve::SetText(LPCTSTR text) { SetProperty(idCurveText, VT_BSTR, text); }

// VT_BOOL pairs with a four-byte BOOL here, not with the two-byte VARIANT_BOOL of automation; the
// MFC helper converts between them.
BOOL CTrendCurve::GetVisible()
{
    BOOL visible = FALSE;
    GetProperty(idCurveVisible, VT_BOOL, &visible);
    return visible;
}

void CTrendCurve::SetVisible(BOOL visible) { SetProperty(idCurveVisible, VT_BOOL, visible); }
void CTrendCurve::SetEnabled(BOOL enabled) { SetProperty(idCurveEnabled, VT_BOOL, enabled); }

// The pointer carries a reference that the caller must release. Constructing a COleDispatchDriver
// wrapper from it takes over that duty by default. Null means that no object was delivered.
LPDISPATCH CTrendCurve::GetData()
{
    LPDISPATCH data = nullptr;
    GetProperty(idCurveGetData, VT_DISPATCH, &data);
    return data;
}

LPDISPATCH CTrendCurve::GetLineStyle()
{
    LPDISPATCH style = nullptr;
    GetProperty(idCurveGetLineStyle, VT_DISPATCH, &style);
    return style;
}

void CTrendXScale::SetText(LPCTSTR text) { SetProperty(idXScaleText, VT_BSTR, text); }
void CTrendXScale::SetType(LONG type) { SetProperty(idXScaleType, VT_I4, type); }
void CTrendXScale::SetAutoFollowMode(LONG mode) { SetProperty(idXScaleAutoFollowMode, VT_I4, mode); }
void CTrendXScale::SetShared(LONG shared) { SetProperty(idXScaleShared, VT_I4, shared); }
void CTrendXScale::SetFollowModeButton(LONG button) { SetProperty(idXScaleFollowModeButton, VT_I4, button); }

LPDISPATCH CTrendXScale::GetRange()
{
    LPDISPATCH range = nullptr;
    GetProperty(idXScaleGetRange, VT_DISPATCH, &range);
    return range;
}

// For VT_BSTR the helper expects the address of a CString and fills it from the returned string,
// so there is no BSTR to free here. SetText passes a plain character pointer under the same type.
CString CTrendYScale::GetText()
{
    CString text;
    GetProperty(idYScaleText, VT_BSTR, &text);
    return text;
}

void CTrendYScale::SetText(LPCTSTR text) { SetProperty(idYScaleText, VT_BSTR, text); }
void CTrendYScale::SetForeColor(COLORREF colour) { SetProperty(idYScaleForeColor, VT_I4, static_cast<LONG>(colour)); }
void CTrendYScale::SetEnabled(BOOL enabled) { SetProperty(idYScaleEnabled, VT_BOOL, enabled); }

// Follows the same ownership rule as CTrendCurve::GetData; the pointer is meant for a CTrendRange.
LPDISPATCH CTrendYScale::GetRange()
{
    LPDISPATCH range = nullptr;
    GetProperty(idYScaleGetRange, VT_DISPATCH, &range);
    return range;
}

// ---- the chart ------------------------------------------------------------------------------

BOOL CTrendViewer::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Creates the control from its class id and places it as a child window. Until this has
    // returned TRUE there is no control behind the object to answer the other methods.
    return CreateControl(CLSID_TrendViewer31, windowName, style, rect, parent, id);
}

// Yields the highest curve index rather than a count: a result of 9 means indexes 0 to 9, ten
// curves. VT_I2 writes two bytes, so the local has to be a short.
short CTrendViewer::GetCurves()
{
    short highest = 0;
    GetProperty(idChartGetCurves, VT_I2, &highest);
    return highest;
}

void CTrendViewer::SetZoom(LONG zoom) { SetProperty(idChartZoom, VT_I4, zoom); }
void CTrendViewer::SetCurveButtons(LONG buttons) { SetProperty(idChartCurveButtons, VT_I4, buttons); }

void CTrendViewer::SetOvBarsRangeColor(COLORREF colour)
{
    SetProperty(idChartOvBarsRangeColor, VT_I4, static_cast<LONG>(colour));
}

void CTrendViewer::SetAutoScaleVisibility(BOOL visible) { SetProperty(idChartAutoScaleVisibility, VT_BOOL, visible); }
void CTrendViewer::SetFontScaleFactor(double factor) { SetProperty(idChartFontScaleFactor, VT_R8, factor); }
void CTrendViewer::SetLockUpdate(BOOL lock) { SetProperty(idChartLockUpdate, VT_BOOL, lock); }
void CTrendViewer::SetDataWindows(BOOL windows) { SetProperty(idChartDataWindows, VT_BOOL, windows); }

// The short widens to int when passed as a variadic argument, and VTS_I2 tells the helper to
// narrow it again. The index goes to the chart unchecked, so callers keep it between 0 and
// GetCurves().
LPDISPATCH CTrendViewer::GetCurve(short index)
{
    LPDISPATCH curve = nullptr;
    InvokeHelper(idChartGetCurve, DISPATCH_METHOD, VT_DISPATCH, &curve, Params(VTS_I2), index);
    return curve;
}

LPDISPATCH CTrendViewer::GetXScale(short index)
{
    LPDISPATCH scale = nullptr;
    InvokeHelper(idChartGetXScale, DISPATCH_METHOD, VT_DISPATCH, &scale, Params(VTS_I2), index);
    return scale;
}

LPDISPATCH CTrendViewer::GetYScale(short index)
{
    LPDISPATCH scale = nullptr;
    InvokeHelper(idChartGetYScale, DISPATCH_METHOD, VT_DISPATCH, &scale, Params(VTS_I2), index);
    return scale;
}
