// The class library's side of ActiveX controls: late-bound calls (COleDispatchDriver and
// CWnd::InvokeHelper, the parameters described by VTS_ strings) and event sink maps, which
// route the events a hosted control fires to handlers of the window that holds it:
//
//   BEGIN_EVENTSINK_MAP(CMyPage, CPropertyPage)
//       ON_EVENT(CMyPage, 1003, 46, &CMyPage::OnPrintDone, VTS_I4 VTS_DISPATCH)
//   END_EVENTSINK_MAP()
//
// A handler's parameters take the event's arguments in order, converted to the handler's
// types (numbers, BOOL/bool, texts as CString or BSTR, IDispatch*, VARIANT*, and pointers
// for by-reference arguments); it returns void, or BOOL where FALSE passes the event on to
// the base class's map.
//
// Failed calls do not throw: the failure is logged, a return value is left zero or empty,
// and LastInvokeResult() tells the HRESULT.
#pragma once

#include <cstdarg>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/comvariant.h"
#include "platform/com/dispatch.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"

// Parameter kinds of InvokeHelper and ON_EVENT: one byte each, by-reference ones with 0x40.
#define VT_MFCBYREF 0x40
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"  // const char* (UTF-8) in calls
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"  // const VARIANT*
#define VTS_UNKNOWN "\x0D"
#define VTS_I1 "\x10"
#define VTS_UI1 "\x11"
#define VTS_UI2 "\x12"
#define VTS_UI4 "\x13"
#define VTS_I8 "\x14"
#define VTS_UI8 "\x15"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PDATE "\x47"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PUNKNOWN "\x4D"
#define VTS_PUI1 "\x51"

namespace orvplat {

// Calls a member of a dispatch object with the arguments described by paramInfo; the result
// goes to *pvRet as vtRet says (VT_EMPTY: none; VT_BSTR into a CString*; VT_BOOL into a
// BOOL*; VT_VARIANT into a VARIANT*; numbers and interfaces into their own type).
HRESULT InvokeHelperV(IDispatch* dispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, va_list argList);
// The result of the last InvokeHelper of this thread.
HRESULT LastInvokeResult();

}  // namespace orvplat

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    virtual ~COleDispatchDriver() { ReleaseDispatch(); }

    // Creates the object by class id or ProgID (its IDispatch); FALSE when it cannot.
    BOOL CreateDispatch(REFCLSID clsid);
    BOOL CreateDispatch(LPCTSTR lpszProgID);
    void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    LPDISPATCH DetachDispatch();
    void ReleaseDispatch();

    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;

    operator LPDISPATCH() const { return m_lpDispatch; }

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

// ---- event sink maps

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtlID;
    DISPID dispid;
    const char* params;  // VTS_ kinds of the arguments
    // TRUE when the handler took the event.
    BOOL (*pfn)(CCmdTarget* target, DISPPARAMS* params);
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

namespace orvplat::evsink {

// Holds one converted argument for the duration of a handler's call.
template <class T, class = void>
struct Arg;

template <VARTYPE VT>
struct Converted {
    CComVariant value;
    bool take(const VARIANT& v) { return SUCCEEDED(VariantChangeType(&value, &v, 0, VT)); }
};

template <class T>
struct Arg<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : Converted<VT_I8> {
    T get() { return static_cast<T>(this->value.llVal); }
};
template <>
struct Arg<bool> : Converted<VT_BOOL> {
    bool get() { return value.boolVal != VARIANT_FALSE; }
};
template <>
struct Arg<float> : Converted<VT_R4> {
    float get() { return value.fltVal; }
};
template <>
struct Arg<double> : Converted<VT_R8> {
    double get() { return value.dblVal; }
};
template <>
struct Arg<BSTR> : Converted<VT_BSTR> {
    BSTR get() { return value.bstrVal; }
};
template <>
struct Arg<CString> : Converted<VT_BSTR> {
    CString get() { return CString(value.bstrVal); }
};
template <>
struct Arg<const CString&> : Converted<VT_BSTR> {
    CString text;
    const CString& get() { return text = CString(value.bstrVal); }
};
template <>
struct Arg<LPCTSTR> : Converted<VT_BSTR> {
    std::string text;
    LPCTSTR get() { return (text = orvplat::Utf8FromBstr(value.bstrVal)).c_str(); }
};
template <>
struct Arg<IDispatch*> : Converted<VT_DISPATCH> {
    IDispatch* get() { return value.pdispVal; }
};
template <>
struct Arg<IUnknown*> : Converted<VT_UNKNOWN> {
    IUnknown* get() { return value.punkVal; }
};
template <>
struct Arg<VARIANT*> {
    VARIANT* v = nullptr;
    bool take(const VARIANT& in) { return (v = const_cast<VARIANT*>(&in)) != nullptr; }
    VARIANT* get() { return v; }
};
template <>
struct Arg<const VARIANT*> : Arg<VARIANT*> {};

// By-reference arguments: the variant must carry a pointer of that type.
template <class T, VARTYPE VT>
struct ByRef {
    T* p = nullptr;
    bool take(const VARIANT& v)
    {
        if (v.vt != (VT | VT_BYREF))
            return false;
        p = static_cast<T*>(v.byref);
        return p != nullptr;
    }
    T* get() { return p; }
};
template <>
struct Arg<LONG*> : ByRef<LONG, VT_I4> {};
// SHORT* and VARIANT_BOOL* are one type: it takes both.
template <>
struct Arg<SHORT*> {
    SHORT* p = nullptr;
    bool take(const VARIANT& v)
    {
        if (v.vt != (VT_I2 | VT_BYREF) && v.vt != (VT_BOOL | VT_BYREF))
            return false;
        p = static_cast<SHORT*>(v.byref);
        return p != nullptr;
    }
    SHORT* get() { return p; }
};
template <>
struct Arg<float*> : ByRef<float, VT_R4> {};
template <>
struct Arg<double*> : ByRef<double, VT_R8> {};
template <>
struct Arg<BSTR*> : ByRef<BSTR, VT_BSTR> {};

template <class F>
struct Handler;
template <class C, class R, class... A>
struct Handler<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};

template <auto F, size_t... I>
BOOL Call(CCmdTarget* target, DISPPARAMS* params, std::index_sequence<I...>)
{
    using H = Handler<decltype(F)>;
    constexpr size_t n = sizeof...(I);
    if (!params || params->cArgs != n || params->cNamedArgs != 0)
        return FALSE;
    std::tuple<Arg<std::tuple_element_t<I, typename H::Args>>...> args;
    // rgvarg holds the arguments last to first.
    const bool ok = (std::get<I>(args).take(params->rgvarg[n - 1 - I]) && ... && true);
    if (!ok)
        return FALSE;
    auto* self = static_cast<typename H::Class*>(target);
    if constexpr (std::is_same_v<typename H::Result, void>) {
        (self->*F)(std::get<I>(args).get()...);
        return TRUE;
    } else {
        static_assert(std::is_same_v<typename H::Result, BOOL>, "an event handler returns void or BOOL");
        return (self->*F)(std::get<I>(args).get()...);
    }
}

template <auto F>
BOOL Thunk(CCmdTarget* target, DISPPARAMS* params)
{
    constexpr size_t n = std::tuple_size_v<typename Handler<decltype(F)>::Args>;
    return Call<F>(target, params, std::make_index_sequence<n>{});
}

// Runs the handler of the control's event along the target's event sink map and its bases;
// TRUE when one took it.
BOOL Dispatch(CCmdTarget* target, UINT controlId, DISPID dispid, DISPPARAMS* params);

}  // namespace orvplat::evsink

#define DECLARE_EVENTSINK_MAP()                                   \
protected:                                                        \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();         \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                            \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                 \
    {                                                                                       \
        using TheBaseClass = baseClass;                                                     \
        static const AFX_EVENTSINKMAP_ENTRY _eventsinkEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams) \
    {static_cast<UINT>(id), static_cast<DISPID>(dispid), vtsParams, &::orvplat::evsink::Thunk<pfnHandler>},

#define END_EVENTSINK_MAP()                                                                      \
        {0, 0, nullptr, nullptr}};                                                               \
        static const AFX_EVENTSINKMAP eventsinkMap = {&TheBaseClass::GetThisEventSinkMap, &_eventsinkEntries[0]}; \
        return &eventsinkMap;                                                                    \
    }
