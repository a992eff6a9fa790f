// The gauge control of the test module.
#include <cstdio>
#include <cstring>

#include "testpo.h"

// Keeps one number, shows it as a bar and as text, and reports back through events. put_Value
// stores the number and asks for a new drawing, OnDraw reads it, and Raise fires to the sinks
// connected through the point that the constructor adds.
Gauge::Gauge()
{
    m_bWindowOnly = true;
    AddConnectionPoint(DIID__DGaugeEvents);
}

void Gauge::FinalRelease()
{
    UnadviseAll();
    IOleInPlaceObject_InPlaceDeactivate();
    m_spClientSite.Release();
}

HRESULT Gauge::OnDraw(ATL_DRAWINFO& di)
{
    if (!di.prcBounds)
        return S_OK;
    const RECT r{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    HBRUSH back = CreateSolidBrush(RGB(240, 240, 255));
    FillRect(di.hdcDraw, &r, back);
    DeleteObject(back);
    // A bar of the value's share of 0 to 100, and the value as text.
    const double share = m_value < 0 ? 0 : m_value > 100 ? 1 : m_value / 100;
    // The share is held to 0 to 1, so the bar stays within its margins of 4 while the text shows
    // the value as set. A width of 108 at 25 gives a bar of 25.
    RECT bar{r.left + 4, r.bottom - 14, r.left + 4 + static_cast<LONG>((r.right - r.left - 8) * share), r.bottom - 4};
    HBRUSH fill = CreateSolidBrush(RGB(0, 96, 192));
    FillRect(di.hdcDraw, &bar, fill);
    DeleteObject(fill);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", m_value);
    TextOut(di.hdcDraw, r.left + 4, r.top + 4, text, static_cast<int>(std::strlen(text)));
    return S_OK;
}

STDMETHODIMP Gauge::get_Value(DOUBLE* value)
{
    if (!value)
        return E_POINTER;
    *value = m_value;
    return S_OK;
}

STDMETHODIMP Gauge::put_Value(DOUBLE value)
{
    m_value = value;
    FireViewChange();
    return S_OK;
}

STDMETHODIMP Gauge::Raise(LONG code)
{
    // Id and argument order must match the sink entry of TestLivePage: 46, a long, then a dispatch
    // pointer.
    return FireEvent(DIID__DGaugeEvents, 46, {CComVariant(static_cast<int>(code)), CComVariant(static_cast<IDispatch*>(this))});
}
