// Dispatch wrappers of the trend chart control (class id {1339D3FA-C4CA-41D4-A37B-73425E051DD0},
// dispatch interface _DTrendViewer31) and of the objects it hands out: the operations the trend
// view page calls, each one member id. Indexes are 0-based; flags are 0 and 1; colours RGB;
// times OLE automation dates.
#pragma once

#include "platform/com/datetime.h"
#include "platform/mfc/oledisp.h"
#include "platform/mfc/wnd.h"

extern const CLSID CLSID_TrendViewer31;

// The shown part and the extent of an axis.
class CTrendRange : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    void SetMin(double value);
    void SetMax(double value);
    double GetActualMin();
    void SetActualMin(double value);
    double GetActualMax();
    void SetActualMax(double value);
};

class CTrendLineStyle : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    void SetColor(COLORREF colour);
};

// A curve's samples; the time stamps are curve 0's.
class CTrendData : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    void DeleteData();
    LONG GetXDataCount();
    // 'count' stamps from index 'first' as an array of doubles in 'stamps'.
    void GetXData(LONG first, VARIANT* stamps, LONG count);
    // 'count' values from index 'first' as an array of doubles in 'values'; 'unused' is not
    // filled.
    void GetYData(LONG first, VARIANT* values, VARIANT* unused, LONG mode, LONG count);
    void SetXValue(DATE time);
    void SetYValue(double value);
};

class CTrendCurve : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    void SetText(LPCTSTR text);
    BOOL GetVisible();
    void SetVisible(BOOL visible);
    void SetEnabled(BOOL enabled);
    LPDISPATCH GetData();
    LPDISPATCH GetLineStyle();
};

class CTrendXScale : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    void SetText(LPCTSTR text);
    void SetType(LONG type);
    void SetAutoFollowMode(LONG mode);
    void SetShared(LONG shared);
    void SetFollowModeButton(LONG button);
    LPDISPATCH GetRange();
};

class CTrendYScale : public COleDispatchDriver {
public:
    using COleDispatchDriver::COleDispatchDriver;
    CString GetText();
    void SetText(LPCTSTR text);
    void SetForeColor(COLORREF colour);
    void SetEnabled(BOOL enabled);
    LPDISPATCH GetRange();
};

// The chart control as a child window.
class CTrendViewer : public CWnd {
public:
    BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    short GetCurves();
    void SetZoom(LONG zoom);
    void SetCurveButtons(LONG buttons);
    void SetOvBarsRangeColor(COLORREF colour);
    void SetAutoScaleVisibility(BOOL visible);
    void SetFontScaleFactor(double factor);
    void SetLockUpdate(BOOL lock);
    void SetDataWindows(BOOL windows);
    LPDISPATCH GetCurve(short index);
    LPDISPATCH GetXScale(short index);
    LPDISPATCH GetYScale(short index);
};
