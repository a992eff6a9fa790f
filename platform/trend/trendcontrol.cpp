// The trend chart's COM side: the control (a window control that paints its model) and the
// objects it hands out, each a dispatch object that reaches one part of the control's model
// and keeps the control alive while it is held.
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/com/atlctl.h"
#include "platform/com/atlobject.h"
#include "platform/com/builtincontrol.h"
#include "platform/com/comptr.h"
#include "platform/com/oleauto.h"
#include "platform/gdi/wingdi.h"
#include "platform/trend/trendchart.h"
#include "platform/trend/trenddraw.h"

namespace orvplat::trend {

namespace {

// Serves the chart as a late-bound COM control: Invoke, on the control or on a part it handed out,
// wraps the call's arguments in Args, picks a member by id and reads or writes the control's one
// TrendModel. Parts hold no chart data, only a kind and an index, and come back through PartCall
// into TrendControl::Call, so two parts for the same index see the same state. A write that alters
// the picture ends in Changed(), which marks the cached bitmap outdated and invalidates the
// window; OnPaint later redraws the bitmap and copies it out. The lock holds back both steps while
// the model goes on taking changes. The withdrawn flag is tested only when a class object is
// requested, so existing charts are unaffected.
std::atomic<bool> g_withdrawn{false};

// The most doubles one GetXData or GetYData answers (512 MB).
constexpr LONG kMaxAnswer = 1 << 26;

// The arguments of a call in their declared order (DISPPARAMS holds them last to first).
class Args {
public:
    // Keeps the pointer only, so an Args must not outlive the Invoke call it was made for.
    explicit Args(const DISPPARAMS* p) : m_p(p) {}
    // Null DISPPARAMS count as no arguments, which lets a plain property get pass null.
    UINT Count() const { return m_p ? m_p->cArgs : 0; }
    // The argument itself, by-reference variants followed.
    const VARIANT* At(UINT i) const
    {
        // With 3 arguments, argument 0 is rgvarg[2] and argument 2 is rgvarg[0]. The index is not
        // checked here: i must be below Count(), or the unsigned subtraction wraps. Convert makes
        // that check first.
        const VARIANT* v = &m_p->rgvarg[m_p->cArgs - 1 - i];
        while (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal)
            v = v->pvarVal;
        return v;
    }
    // Accepts whatever VariantChangeType can turn into a double; out keeps its value when the
    // conversion fails.
    HRESULT Number(UINT i, double& out) const { return Convert(i, VT_R8, [&](const VARIANT& v) { out = v.dblVal; }); }
    HRESULT Integer(UINT i, LONG& out) const { return Convert(i, VT_I4, [&](const VARIANT& v) { out = v.lVal; }); }
    HRESULT Flag(UINT i, bool& out) const
    {
        // Read as an integer, so 1 and VARIANT_TRUE (-1) both mean true. Unlike Number and Integer
        // this writes out even on failure (as false), so a caller must look at the result before
        // using it.
        LONG n = 0;
        const HRESULT hr = Integer(i, n);
        out = n != 0;
        return hr;
    }
    HRESULT Text(UINT i, std::string& out) const
    {
        return Convert(i, VT_BSTR, [&](const VARIANT& v) { out = Utf8FromBstr(v.bstrVal); });
    }
    // An out argument: a VARIANT passed by reference.
    VARIANT* Out(UINT i) const
    {
        // Works on the raw argument instead of At(), which would follow the reference and lose the
        // very pointer wanted here. Null means the argument is absent or is not a VARIANT by
        // reference.
        if (i >= Count())
            return nullptr;
        const VARIANT& v = m_p->rgvarg[m_p->cArgs - 1 - i];
        return v.vt == (VT_VARIANT | VT_BYREF) ? v.pvarVal : nullptr;
    }

private:
    // Converts into a temporary and passes that to take, which runs only on success. The temporary
    // is cleared on return, so take must copy what it keeps, as Text does by building a
    // std::string from the BSTR.
    template <class F>
    HRESULT Convert(UINT i, VARTYPE vt, F take) const
    {
        if (i >= Count())
            return DISP_E_BADPARAMCOUNT;
        CComVariant v;
        if (FAILED(VariantChangeType(&v, At(i), 0, vt)))
            return DISP_E_TYPEMISMATCH;
        take(v);
        return S_OK;
    }
    const DISPPARAMS* m_p;
};

// How a property is reached: a get (or a call without arguments) or a put (or a call with one).
enum class Access { get, put, none };

// Late-bound callers may set DISPATCH_METHOD and DISPATCH_PROPERTYGET together, so the argument
// count decides: both flags with no argument is a get, both with one argument is a put, and
// PROPERTYGET alone with one argument is none. The put flags are tested first, so a put without
// its value is never taken for a get.
Access AccessOf(WORD flags, UINT count)
{
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return count == 1 ? Access::put : Access::none;
    if (count == 0 && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
        return Access::get;
    if (count == 1 && (flags & DISPATCH_METHOD))
        return Access::put;
    return Access::none;
}

// A null result means the caller does not want the value. The Answer functions overwrite the
// variant without clearing it, which relies on Invoke having initialised it first.
void Answer(VARIANT* result, double v)
{
    if (result) {
        result->vt = VT_R8;
        result->dblVal = v;
    }
}
void Answer(VARIANT* result, LONG v)
{
    if (result) {
        result->vt = VT_I4;
        result->lVal = v;
    }
}
// True is answered as VARIANT_TRUE, which is -1, so a caller that reads the flag as a number has
// to compare it with 0, not with 1.
void AnswerFlag(VARIANT* result, bool v)
{
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
}
// The new string belongs to the caller, who frees it by clearing the variant.
void Answer(VARIANT* result, const std::string& v)
{
    if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = BstrFromUtf8(v);
    }
}

// A property of one of the types above: answered or set from the call.
template <class T>
HRESULT Property(const Args& args, Access access, T& field, VARIANT* result, bool* changed = nullptr)
{
    if (access == Access::none)
        return DISP_E_BADPARAMCOUNT;
    if (access == Access::get) {
        // Bool and COLORREF are told apart before the general case: a COLORREF is unsigned, and
        // passing it straight to Answer would be ambiguous between the LONG and double overloads.
        if constexpr (std::is_same_v<T, bool>)
            AnswerFlag(result, field);
        else if constexpr (std::is_same_v<T, COLORREF>)
            Answer(result, static_cast<LONG>(field));
        else
            Answer(result, field);
        return S_OK;
    }
    HRESULT hr = S_OK;
    // The argument is converted into this temporary first, so a failed put leaves both the field
    // and the caller's changed flag as they were.
    T value{};
    if constexpr (std::is_same_v<T, bool>) {
        hr = args.Flag(0, value);
    } else if constexpr (std::is_same_v<T, COLORREF>) {
        LONG n = 0;
        hr = args.Integer(0, n);
        // Keeps the three colour bytes and drops the top one: 0x020000FF is stored as 0x0000FF.
        value = static_cast<COLORREF>(n) & 0xFFFFFF;
    } else if constexpr (std::is_same_v<T, LONG>) {
        hr = args.Integer(0, value);
    } else if constexpr (std::is_same_v<T, double>) {
        hr = args.Number(0, value);
    } else {
        hr = args.Text(0, value);
    }
    if (FAILED(hr))
        return hr;
    field = value;
    // Set by every successful put, even one that stores the value already there, and never reset
    // to false; the caller starts it as false.
    if (changed)
        *changed = true;
    return S_OK;
}

// The index of a part matters for every kind except timeAxis and axisRange, since the model has
// one time axis.
enum class PartKind { curve, timeAxis, scale, data, axisRange, scaleRange, lineStyle };

class TrendControl;
// Declared ahead because TrendPart::Invoke has to reach the control before the TrendControl class
// is complete.
HRESULT PartCall(TrendControl* control, PartKind kind, int index, DISPID dispid, WORD flags, const Args& args,
                 VARIANT* result);

// One object the chart hands out: a curve, the time axis, a scale, or their data, range or
// line style.
class TrendPart : public PlainDispatch, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(TrendPart)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Bind(IUnknown* holder, TrendControl* control, PartKind kind, int index)
    {
        // The counted reference in m_holder is what keeps the plain pointer m_control valid. Bind
        // must come before the first Invoke; until then m_control is null and calls answer
        // E_UNEXPECTED.
        m_holder = holder;
        m_control = control;
        m_kind = kind;
        m_index = index;
    }
    // This may drop the last reference to the chart, so m_control must not be used after it.
    void FinalRelease() { m_holder.Release(); }

    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override
    {
        // Done before the call is dispatched, so that a failing call also leaves the caller a
        // valid, empty variant.
        if (result)
            VariantInit(result);
        return PartCall(m_control, m_kind, m_index, dispid, flags, Args(params), result);
    }

private:
    CComPtr<IUnknown> m_holder;  // the chart, alive while the part is held
    TrendControl* m_control = nullptr;
    PartKind m_kind = PartKind::curve;
    int m_index = 0;
};

// The reference count is not atomic and nothing guards the model, the lock flag or the cache, so
// calls on the chart, calls on its parts and painting belong on one thread.
class TrendControl : public CComControl<TrendControl>,
                     public PlainDispatch,
                     public IOleObjectImpl<TrendControl>,
                     public IOleInPlaceObjectWindowlessImpl<TrendControl>,
                     public IViewObjectExImpl<TrendControl>,
                     public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<TrendControl, &CLSID_TrendViewer> {
public:
    // Asks for a real window even in a container that offers windowless activation; painting,
    // invalidation and the window map here all work through m_hWnd.
    TrendControl() { m_bWindowOnly = true; }

    BEGIN_COM_MAP(TrendControl)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY(IOleWindow)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    END_COM_MAP()

    using ControlBase = CComControl<TrendControl>;
    // OnCreate and OnDestroy clear bHandled, so those messages go on to the base class's map as
    // well. OnPaint and OnEraseBackground leave it set, which keeps the base class from painting
    // over the chart.
    BEGIN_MSG_MAP(TrendControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    CHAIN_MSG_MAP(ControlBase)
    END_MSG_MAP()

    void FinalRelease()
    {
        // Deactivation comes first because destroying the window runs OnDestroy, which still uses
        // this object's members. The DropCache below may then be the second one; it does nothing
        // once the handle is null.
        IOleInPlaceObject_InPlaceDeactivate();
        m_spClientSite.Release();
        DropCache();
    }

    // A container's picture: drawn afresh into its bounds.
    HRESULT OnDraw(ATL_DRAWINFO& di) override
    {
        if (di.prcBounds) {
            // Neither the cache, the lock nor m_renders takes part here: a container asking for a
            // picture gets the current model even while updating is locked.
            const RECT bounds{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
            DrawTrend(di.hdcDraw, m_model, bounds);
        }
        return S_OK;
    }

    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override
    {
        if (result)
            VariantInit(result);
        return ChartCall(dispid, flags, Args(params), result);
    }

    // The way in for parts, reached through PartCall. The index must already be in range; it was
    // checked when the chart handed out the part.
    HRESULT Call(PartKind kind, int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result);

    void State(ChartState& out) const
    {
        out.model = m_model;
        out.locked = m_locked;
        out.renders = m_renders;
    }

private:
    HRESULT ChartCall(DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT TimeAxisCall(DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT ScaleCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT CurveCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT DataCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT RangeCall(Range& range, DISPID dispid, WORD flags, const Args& args, VARIANT* result);
    HRESULT NewPart(PartKind kind, int index, VARIANT* result);
    HRESULT AnswerDoubles(const std::vector<double>& from, const Args& args, UINT outArg, UINT countArg);

    // The picture is out of date: the window paints again, unless updating is locked.
    void Changed()
    {
        // Set even while locked or without a window, so that the change is remembered until a
        // paint can show it. Invalidations merge: 100 values appended before the next WM_PAINT
        // cost one drawing.
        m_dirty = true;
        if (!m_locked && m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    void DropCache()
    {
        // The bitmap must not be selected into a device context at this point. Clearing the handle
        // is enough to force a redraw, since OnPaint treats a missing cache as outdated whatever
        // m_dirty says.
        if (m_cache)
            DeleteObject(m_cache);
        m_cache = nullptr;
    }

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // The map holds a plain pointer to this object; OnDestroy removes it, so the entry does
        // not outlast the window.
        ControlWindows<TrendControl>()[m_hWnd] = this;
        m_dirty = true;
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        ControlWindows<TrendControl>().erase(m_hWnd);
        DropCache();
        bHandled = FALSE;
        return 0;
    }
    // A nonzero answer tells the system the background is dealt with. OnPaint copies a finished
    // picture in one step, and an erase before it would show as flicker.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&);

    TrendModel m_model;
    bool m_locked = false;
    // The model has changed since m_cache was drawn. Stays set through a lock and is cleared only
    // after OnPaint has drawn a new bitmap.
    bool m_dirty = true;
    int m_renders = 0;
    HBITMAP m_cache = nullptr;  // the picture last drawn for the window
    // Meaningful only while m_cache is not null.
    SIZE m_cacheSize{0, 0};
};

HRESULT PartCall(TrendControl* control, PartKind kind, int index, DISPID dispid, WORD flags, const Args& args,
                 VARIANT* result)
{
    return control ? control->Call(kind, index, dispid, flags, args, result) : E_UNEXPECTED;
}

LRESULT TrendControl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    PAINTSTRUCT ps{};
    // A device context passed in wParam belongs to the sender, so BeginPaint and EndPaint are both
    // skipped for it.
    HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const SIZE size{client.right, client.bottom};
    // Locked, the window keeps the picture it had; otherwise an outdated picture is drawn anew.
    const bool stale = m_dirty || !m_cache || size.cx != m_cacheSize.cx || size.cy != m_cacheSize.cy;
    // A size change alone makes the picture stale: with a 400x300 bitmap and a window now 500x300,
    // an unlocked chart draws a new bitmap, while a locked one keeps copying the 400x300 picture
    // unscaled.
    if (stale && !m_locked && size.cx > 0 && size.cy > 0) {
        DropCache();
        // Made compatible with the window's context, because a fresh memory context holds a
        // monochrome bitmap and would yield another one. If creation fails, m_dirty stays set and
        // the next paint tries again.
        m_cache = CreateCompatibleBitmap(dc, size.cx, size.cy);
        if (m_cache) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, m_cache);
            DrawTrend(mem, m_model, client);
            // The old bitmap goes back in before the context is deleted, which leaves m_cache free
            // to be selected again below and deleted later.
            SelectObject(mem, old);
            DeleteDC(mem);
            m_cacheSize = size;
            m_dirty = false;
            ++m_renders;
        }
    }
    if (m_cache) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, m_cache);
        BitBlt(dc, 0, 0, m_cacheSize.cx, m_cacheSize.cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    } else {
        // No picture exists when the chart was locked before its first drawing, when the client
        // area is empty or when the bitmap could not be created; the window is then plain white.
        HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &client, back);
        DeleteObject(back);
    }
    if (!wParam)
        ::EndPaint(m_hWnd, &ps);
    return 0;
}

HRESULT TrendControl::NewPart(PartKind kind, int index, VARIANT* result)
{
    // Each call makes a new part. The first AddRef holds it during setup (count 1), the result
    // takes its own (2), and the final Release leaves the caller's (1). Without a result that
    // Release destroys the part.
    CComObject<TrendPart>* part = nullptr;
    if (HRESULT hr = CComObject<TrendPart>::CreateInstance(&part); FAILED(hr))
        return hr;
    part->AddRef();
    // The control inherits IUnknown through several interfaces, so the cast to IDispatch names
    // which one Bind receives.
    part->Bind(static_cast<IDispatch*>(this), this, kind, index);
    if (result) {
        result->vt = VT_DISPATCH;
        result->pdispVal = part;
        part->AddRef();
    }
    part->Release();
    return S_OK;
}

HRESULT TrendControl::ChartCall(DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const Access access = AccessOf(flags, args.Count());
    bool changed = false;
    HRESULT hr = S_OK;
    ChartSettings& s = m_model.settings;
    switch (dispid) {
    case kChartGetCurves:
        if (access != Access::get)
            return DISP_E_BADPARAMCOUNT;
        // Answered as a short, for which Answer has no overload.
        if (result) {
            result->vt = VT_I2;
            result->iVal = kCurveCount - 1;
        }
        return S_OK;
    case kChartZoom: hr = Property(args, access, s.zoom, result, &changed); break;
    case kChartCurveButtons: hr = Property(args, access, s.curveButtons, result, &changed); break;
    case kChartOvBarsRangeColor: hr = Property(args, access, s.ovBarsRangeColor, result, &changed); break;
    case kChartAutoScaleVisibility: hr = Property(args, access, s.autoScaleVisibility, result, &changed); break;
    case kChartFontScaleFactor: hr = Property(args, access, s.fontScaleFactor, result, &changed); break;
    case kChartDataWindows: hr = Property(args, access, s.dataWindows, result, &changed); break;
    case kChartLockUpdate:
        // The changed flag is not passed, since locking alters no part of the picture. Changed()
        // skipped its invalidation during the lock, so it is made up for here: lock, 500 appended
        // values and unlock give one repaint. Locks do not nest; a single put of 0 ends any number
        // of puts of 1.
        hr = Property(args, access, m_locked, result);
        // Unlocked again: what changed meanwhile is painted now.
        if (SUCCEEDED(hr) && access == Access::put && !m_locked && m_dirty && m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return hr;
    case kChartGetCurve:
    case kChartGetXScale:
    case kChartGetYScale: {
        LONG index = -1;
        // These members are reads that take an argument, which AccessOf would class as a put or as
        // none, so flags and count are tested directly.
        if (args.Count() != 1 || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_BADPARAMCOUNT;
        if (FAILED(hr = args.Integer(0, index)))
            return hr;
        // The bounds check that every part relies on: the index is stored in the part and later
        // used on the curves and scales without another test. With ten curves, 9 passes and 10 is
        // refused.
        if (index < 0 || index >= kCurveCount)
            return DISP_E_BADINDEX;
        const PartKind kind = dispid == kChartGetCurve   ? PartKind::curve
                              : dispid == kChartGetXScale ? PartKind::timeAxis
                                                          : PartKind::scale;
        return NewPart(kind, static_cast<int>(index), result);
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (changed)
        Changed();
    return hr;
}

HRESULT TrendControl::Call(PartKind kind, int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    switch (kind) {
    case PartKind::curve: return CurveCall(index, dispid, flags, args, result);
    case PartKind::timeAxis: return TimeAxisCall(dispid, flags, args, result);
    case PartKind::scale: return ScaleCall(index, dispid, flags, args, result);
    case PartKind::data: return DataCall(index, dispid, flags, args, result);
    // Both kinds of range share RangeCall, which gets the range itself by reference and so needs
    // no index.
    case PartKind::axisRange: return RangeCall(m_model.axis.range, dispid, flags, args, result);
    case PartKind::scaleRange: return RangeCall(m_model.scales[index].range, dispid, flags, args, result);
    case PartKind::lineStyle: {
        // A line style has this single member, so it is handled here without a function of its
        // own.
        if (dispid != kLineColor)
            return DISP_E_MEMBERNOTFOUND;
        bool changed = false;
        const HRESULT hr =
            Property(args, AccessOf(flags, args.Count()), m_model.curves[index].lineColor, result, &changed);
        if (changed)
            Changed();
        return hr;
    }
    }
    return DISP_E_MEMBERNOTFOUND;
}

// One time axis serves every index: the curves share their stamps.
HRESULT TrendControl::TimeAxisCall(DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const Access access = AccessOf(flags, args.Count());
    TimeAxis& axis = m_model.axis;
    bool changed = false;
    HRESULT hr = S_OK;
    switch (dispid) {
    case kAxisText: hr = Property(args, access, axis.text, result, &changed); break;
    case kAxisType: hr = Property(args, access, axis.type, result, &changed); break;
    case kAxisAutoFollowMode: hr = Property(args, access, axis.autoFollow, result, &changed); break;
    case kAxisShared: hr = Property(args, access, axis.shared, result, &changed); break;
    case kAxisFollowModeButton: hr = Property(args, access, axis.followButton, result, &changed); break;
    case kAxisGetRange:
        return access == Access::get ? NewPart(PartKind::axisRange, 0, result) : DISP_E_BADPARAMCOUNT;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (changed)
        Changed();
    return hr;
}

HRESULT TrendControl::ScaleCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const Access access = AccessOf(flags, args.Count());
    ValueScale& scale = m_model.scales[index];
    bool changed = false;
    HRESULT hr = S_OK;
    switch (dispid) {
    case kScaleText: hr = Property(args, access, scale.text, result, &changed); break;
    case kScaleForeColor: hr = Property(args, access, scale.foreColor, result, &changed); break;
    case kScaleEnabled: hr = Property(args, access, scale.enabled, result, &changed); break;
    // Members that hand out a part can only be read: an argument or a put flag is refused, and the
    // part inherits this scale's index.
    case kScaleGetRange:
        return access == Access::get ? NewPart(PartKind::scaleRange, index, result) : DISP_E_BADPARAMCOUNT;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (changed)
        Changed();
    return hr;
}

HRESULT TrendControl::CurveCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const Access access = AccessOf(flags, args.Count());
    Curve& curve = m_model.curves[index];
    bool changed = false;
    HRESULT hr = S_OK;
    switch (dispid) {
    case kCurveText: hr = Property(args, access, curve.text, result, &changed); break;
    case kCurveVisible: hr = Property(args, access, curve.visible, result, &changed); break;
    case kCurveEnabled: hr = Property(args, access, curve.enabled, result, &changed); break;
    // The part carries the curve's index on, so GetCurve(3), then GetData, then SetYValue ends in
    // DataCall with index 3 and appends to curves[3].values.
    case kCurveGetData:
        return access == Access::get ? NewPart(PartKind::data, index, result) : DISP_E_BADPARAMCOUNT;
    case kCurveGetLineStyle:
        return access == Access::get ? NewPart(PartKind::lineStyle, index, result) : DISP_E_BADPARAMCOUNT;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (changed)
        Changed();
    return hr;
}

// 'count' doubles from index 'first' of the data into the out argument, NaN past its end.
HRESULT TrendControl::AnswerDoubles(const std::vector<double>& from, const Args& args, UINT outArg, UINT countArg)
{
    LONG first = 0, count = 0;
    HRESULT hr = S_OK;
    // The first index is argument 0 for both callers, while the positions of the out argument and
    // the count are passed in: 1 and 2 for GetXData, 1 and 4 for GetYData, whose arguments 2 and 3
    // are not read.
    if (FAILED(hr = args.Integer(0, first)) || FAILED(hr = args.Integer(countArg, count)))
        return hr;
    VARIANT* out = args.Out(outArg);
    if (!out)
        return DISP_E_TYPEMISMATCH;
    if (first < 0 || count < 0)
        return DISP_E_BADINDEX;
    // Bounds the allocation, because the count comes from the caller and need not relate to the
    // data held.
    if (count > kMaxAnswer)
        return E_OUTOFMEMORY;
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
    if (!array)
        return E_OUTOFMEMORY;
    double* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (LONG k = 0; k < count; ++k) {
        // Added as size_t because first + k can exceed a LONG. With 3 values held, first 2 and
        // count 4, the answer is the last value followed by three NaN.
        const size_t at = static_cast<size_t>(first) + static_cast<size_t>(k);
        data[k] = at < from.size() ? from[at] : std::numeric_limits<double>::quiet_NaN();
    }
    SafeArrayUnaccessData(array);
    // The caller's variant is touched only once the array is filled, so every failure above leaves
    // it alone. Clearing it frees what it held, such as the array of an earlier call; the new
    // array then belongs to the caller.
    VariantClear(out);
    out->vt = VT_ARRAY | VT_R8;
    out->parray = array;
    return S_OK;
}

HRESULT TrendControl::DataCall(int index, DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const UINT n = args.Count();
    HRESULT hr = S_OK;
    switch (dispid) {
    case kDataDeleteData:
        if (n != 0)
            return DISP_E_BADPARAMCOUNT;
        m_model.DeleteData(index);
        Changed();
        return S_OK;
    case kDataGetXDataCount:
        if (AccessOf(flags, n) != Access::get)
            return DISP_E_BADPARAMCOUNT;
        // Counts the shared stamps whichever curve's data is asked, and caps the number at what a
        // LONG can hold.
        Answer(result, static_cast<LONG>(std::min<size_t>(m_model.stamps.size(), LONG_MAX)));
        return S_OK;
    case kDataGetXData:
        return n == 3 ? AnswerDoubles(m_model.stamps, args, 1, 2) : DISP_E_BADPARAMCOUNT;
    case kDataGetYData:
        return n == 5 ? AnswerDoubles(m_model.curves[index].values, args, 1, 4) : DISP_E_BADPARAMCOUNT;
    case kDataSetXValue:
    case kDataSetYValue: {
        // Accepted both as a method with one argument and as a property put.
        if (AccessOf(flags, n) != Access::put)
            return DISP_E_BADPARAMCOUNT;
        double v = 0;
        if (FAILED(hr = args.Number(0, v)))
            return hr;
        // A stamp goes to the shared list whatever the index, a value to this curve alone. Values
        // pair with stamps by position, so a skipped value shifts the later ones: after stamps t0,
        // t1, t2 and two values, the second belongs to t1 even if it was measured at t2.
        if (dispid == kDataSetXValue)
            m_model.AddStamp(v);
        else
            m_model.curves[index].values.push_back(v);
        Changed();
        return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT TrendControl::RangeCall(Range& range, DISPID dispid, WORD flags, const Args& args, VARIANT* result)
{
    const Access access = AccessOf(flags, args.Count());
    bool changed = false;
    HRESULT hr = S_OK;
    switch (dispid) {
    case kRangeMin: hr = Property(args, access, range.min, result, &changed); break;
    case kRangeMax: hr = Property(args, access, range.max, result, &changed); break;
    case kRangeActualMin: hr = Property(args, access, range.actualMin, result, &changed); break;
    case kRangeActualMax: hr = Property(args, access, range.actualMax, result, &changed); break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (changed)
        Changed();
    return hr;
}

TrendControl* ChartOfWindow(HWND window) { return ControlOfWindow<TrendControl>(window); }

}  // namespace

bool GetChartState(HWND window, ChartState& out)
{
    // When the window has no chart, out is left untouched.
    const TrendControl* chart = ChartOfWindow(window);
    if (!chart)
        return false;
    chart->State(out);
    return true;
}

HRESULT TrendChartClassObject(REFIID riid, void** ppv)
{
    // The out pointer is cleared before the withdrawn test, so a refused caller finds null there
    // and not a stale pointer.
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (g_withdrawn)
        return CLASS_E_CLASSNOTAVAILABLE;
    return BuiltInClassObject<TrendControl>(riid, ppv);
}

void WithdrawTrendChart(bool withdrawn) { g_withdrawn = withdrawn; }

bool TrendChartWithdrawn() { return g_withdrawn; }

}  // namespace orvplat::trend
