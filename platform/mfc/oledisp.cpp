/*
 * Packs a C-style argument list into VARIANTs, calls IDispatch::Invoke and converts the result
 * back into the caller's variable. COleDispatchDriver calls an object it holds, CWnd calls the
 * control behind its window, and both go through InvokeHelperV, which keeps each outcome in a
 * per-thread HRESULT instead of throwing. In the other direction, events fired by hosted controls
 * reach the window that is the site's parent and are matched against its event sink maps, from the
 * most derived class down to CCmdTarget. InstallControlContainer has to run before events take
 * that path.
 */
#include "platform/mfc/oledisp.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/com/axhost.h"
#include "platform/com/cocreate.h"
#include "platform/com/comptr.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/platlog.h"
#include "platform/win32/text.h"

namespace {

// Written at each exit of InvokeHelperV, success included, so a later good call overwrites an
// earlier failure. Being per thread, it must be read on the thread that made the call.
thread_local HRESULT t_lastInvoke = S_OK;

// One argument of a call, read from the argument list as its kind says.
bool ReadArgument(BYTE kind, va_list& ap, VARIANT& v, std::vector<std::pair<BOOL*, std::unique_ptr<VARIANT_BOOL>>>& bools)
{
    // v is a valid empty VARIANT from here on, so the caller can clear it even if reading fails.
    VariantInit(&v);
    // Kind 0x43, for example, gives vt 0x03 (VT_I4) once the by-reference bit 0x40 is removed, and
    // the variant is then marked VT_I4 | VT_BYREF.
    const VARTYPE vt = kind & ~VT_MFCBYREF;
    if (kind & VT_MFCBYREF) {
        void* p = va_arg(ap, void*);
        v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        if (vt == VT_BOOL) {
            // The caller's BOOL travels as a VARIANT_BOOL and comes back after the call.
            auto* callerFlag = static_cast<BOOL*>(p);
            // BOOL is an int and VARIANT_BOOL a 16-bit value whose true is -1, so the callee
            // cannot write through the caller's pointer. The temporary sits on the heap because v
            // keeps its address while the bools vector may grow and move its elements.
            auto flag = std::make_unique<VARIANT_BOOL>(callerFlag && *callerFlag ? VARIANT_TRUE : VARIANT_FALSE);
            v.pboolVal = flag.get();
            bools.emplace_back(callerFlag, std::move(flag));
        } else {
            v.byref = p;
        }
        return true;
    }
    v.vt = vt;
    switch (vt) {
    // Types narrower than int arrive promoted to int, and float arrives as double. Each va_arg
    // must name the promoted type, or the following arguments are read from the wrong place.
    case VT_I2: v.iVal = static_cast<SHORT>(va_arg(ap, int)); return true;
    case VT_I4: v.lVal = va_arg(ap, LONG); return true;
    case VT_R4: v.fltVal = static_cast<float>(va_arg(ap, double)); return true;
    case VT_R8: v.dblVal = va_arg(ap, double); return true;
    case VT_DATE: v.date = va_arg(ap, double); return true;
    case VT_CY: v.llVal = va_arg(ap, LONGLONG); return true;
    case VT_BSTR: {
        const char* s = va_arg(ap, const char*);
        // This allocates a BSTR that v owns; a null pointer is sent as an empty text.
        v.bstrVal = orvplat::BstrFromUtf8(s ? s : "");
        return true;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        v.punkVal = va_arg(ap, IUnknown*);
        // VariantClear releases an interface, so the variant takes a reference of its own and the
        // caller's stays untouched.
        if (v.punkVal)
            v.punkVal->AddRef();
        return true;
    case VT_ERROR: v.scode = va_arg(ap, SCODE); return true;
    case VT_BOOL: v.boolVal = va_arg(ap, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case VT_VARIANT: {
        const VARIANT* src = va_arg(ap, const VARIANT*);
        // VariantCopy clears its destination first, so the type must be a valid one before the
        // call. A null source simply leaves an empty argument.
        v.vt = VT_EMPTY;
        return !src || SUCCEEDED(VariantCopy(&v, src));
    }
    case VT_I1: v.cVal = static_cast<CHAR>(va_arg(ap, int)); return true;
    case VT_UI1: v.bVal = static_cast<BYTE>(va_arg(ap, int)); return true;
    case VT_UI2: v.uiVal = static_cast<USHORT>(va_arg(ap, int)); return true;
    case VT_UI4: v.ulVal = va_arg(ap, ULONG); return true;
    case VT_I8: v.llVal = va_arg(ap, LONGLONG); return true;
    case VT_UI8: v.ullVal = va_arg(ap, ULONGLONG); return true;
    // An unknown kind has an unknown size in the argument list, so nothing after it can be read
    // and the whole call is given up.
    default: v.vt = VT_EMPTY; return false;
    }
}

// Gives the caller's variable a defined value before the call, so that a failure leaves zero or
// empty. For VT_BSTR and VT_VARIANT the target must already be a constructed CString or an
// initialized VARIANT, because its old content is freed. An old interface pointer is overwritten
// without a Release.
void ZeroResult(VARTYPE vtRet, void* pvRet)
{
    if (!pvRet)
        return;
    switch (vtRet) {
    case VT_I2: *static_cast<SHORT*>(pvRet) = 0; break;
    case VT_I4: *static_cast<LONG*>(pvRet) = 0; break;
    case VT_R4: *static_cast<float*>(pvRet) = 0; break;
    case VT_R8:
    case VT_DATE: *static_cast<double*>(pvRet) = 0; break;
    case VT_BSTR: static_cast<CString*>(pvRet)->Empty(); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: *static_cast<IUnknown**>(pvRet) = nullptr; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = FALSE; break;
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(pvRet)); break;
    case VT_ERROR: *static_cast<SCODE*>(pvRet) = 0; break;
    case VT_I1:
    case VT_UI1: *static_cast<BYTE*>(pvRet) = 0; break;
    case VT_UI2: *static_cast<USHORT*>(pvRet) = 0; break;
    case VT_UI4: *static_cast<ULONG*>(pvRet) = 0; break;
    case VT_I8:
    case VT_UI8: *static_cast<LONGLONG*>(pvRet) = 0; break;
    default: break;
    }
}

// Converts the callee's result to the type the caller asked for, so a method that answers VT_I2
// can still fill a LONG. A failed conversion returns before pvRet is written, which leaves the
// zero from ZeroResult in place.
HRESULT StoreResult(VARTYPE vtRet, void* pvRet, VARIANT& result)
{
    if (!pvRet || vtRet == VT_EMPTY || vtRet == VT_VOID)
        return S_OK;
    if (vtRet == VT_VARIANT) {
        auto* out = static_cast<VARIANT*>(pvRet);
        VariantClear(out);
        *out = result;
        // The bitwise copy moved ownership to the caller. Emptying the source keeps
        // InvokeHelperV's later VariantClear from freeing the same string or interface again.
        VariantInit(&result);
        return S_OK;
    }
    CComVariant v;
    if (HRESULT hr = VariantChangeType(&v, &result, 0, vtRet); FAILED(hr))
        return hr;
    switch (vtRet) {
    case VT_I2: *static_cast<SHORT*>(pvRet) = v.iVal; break;
    case VT_I4: *static_cast<LONG*>(pvRet) = v.lVal; break;
    case VT_R4: *static_cast<float*>(pvRet) = v.fltVal; break;
    case VT_R8: *static_cast<double*>(pvRet) = v.dblVal; break;
    case VT_DATE: *static_cast<double*>(pvRet) = v.date; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = CString(v.bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // The caller owns the reference.
        *static_cast<IUnknown**>(pvRet) = v.punkVal;
        // Marking v empty stops its destructor from releasing the reference that was just handed
        // over.
        v.vt = VT_EMPTY;
        break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = v.boolVal != VARIANT_FALSE; break;
    case VT_ERROR: *static_cast<SCODE*>(pvRet) = v.scode; break;
    case VT_I1:
    case VT_UI1: *static_cast<BYTE*>(pvRet) = v.bVal; break;
    case VT_UI2: *static_cast<USHORT*>(pvRet) = v.uiVal; break;
    case VT_UI4: *static_cast<ULONG*>(pvRet) = v.ulVal; break;
    case VT_I8:
    case VT_UI8: *static_cast<LONGLONG*>(pvRet) = v.llVal; break;
    default: return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// The returned pointer is borrowed from holder and is valid only as long as holder lives. A null
// unk, or an object without IDispatch, yields null, which InvokeHelperV reports as E_POINTER.
IDispatch* DispatchOf(IUnknown* unk, CComPtr<IDispatch>& holder)
{
    if (unk)
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&holder));
    return holder;
}

}  // namespace

namespace orvplat {

// Reads the arguments in declared order, calls the member, writes by-reference BOOLs back, and
// only then stores the result. The parameter list ends at its first zero byte, and a null list
// means no arguments. On failure pvRet keeps the zero set at the start.
HRESULT InvokeHelperV(IDispatch* dispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, va_list argList)
{
    ZeroResult(vtRet, pvRet);
    if (!dispatch) {
        LogFormat("InvokeHelper of member %d: there is no object to call", static_cast<int>(dwDispID));
        return t_lastInvoke = E_POINTER;
    }
    va_list ap;
    // Works on a copy, so the caller's list is not advanced and the caller still ends its own with
    // va_end.
    va_copy(ap, argList);
    std::vector<VARIANT> args;  // declared order
    std::vector<std::pair<BOOL*, std::unique_ptr<VARIANT_BOOL>>> bools;
    bool readable = true;
    for (const BYTE* p = pbParamInfo; p && *p && readable; ++p) {
        // The slot is added before it is read, so an argument that fails halfway is also cleared
        // below.
        args.emplace_back();
        readable = ReadArgument(*p, ap, args.back(), bools);
    }
    va_end(ap);
    HRESULT hr = DISP_E_BADVARTYPE;
    VARIANT result;
    VariantInit(&result);
    if (readable) {
        // Invoke expects the arguments last to first: a call with (7, "a") puts "a" in rgvarg[0]
        // and 7 in rgvarg[1]. These are bitwise copies that own nothing; only args is cleared
        // afterwards.
        std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
        // rgvarg, which fits because the value is declared last and so lands at index 0 after the
        // reversal.
        const bool isPut = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), isPut ? &put : nullptr,
                          static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
        EXCEPINFO excep{};
        UINT argErr = 0;
        hr = dispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params, vtRet == VT_EMPTY ? nullptr : &result, &excep,
                              &argErr);
        // The caller of Invoke owns these strings. SysFreeString accepts null, so no check is
        // needed when no exception was raised.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        // Runs whether or not Invoke succeeded, and turns VARIANT_TRUE (-1) back into a BOOL of 1.
        for (auto& [callerFlag, flag] : bools)
            if (callerFlag)
                *callerFlag = *flag != VARIANT_FALSE;
    }
    // Frees the strings, copies and references taken by ReadArgument. By-reference variants do not
    // own what they point to, so the caller's data stays as it is.
    for (VARIANT& v : args)
        VariantClear(&v);
    // A conversion failure counts as a failure of the call, even though the member itself has
    // already run.
    if (SUCCEEDED(hr))
        hr = StoreResult(vtRet, pvRet, result);
    VariantClear(&result);
    if (FAILED(hr))
        LogFormat("InvokeHelper of member %d failed: %s", static_cast<int>(dwDispID), HResultText(hr).c_str());
    return t_lastInvoke = hr;
}

HRESULT LastInvokeResult() { return t_lastInvoke; }

}  // namespace orvplat

// ---- COleDispatchDriver ------------------------------------------------------------------------

COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
{
}

// The copy takes its own reference and therefore always releases it, even when the source was
// attached with bAutoRelease FALSE.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        // The new reference is taken before the old one is dropped. If both drivers hold the same
        // object, releasing first could destroy it.
        if (other.m_lpDispatch)
            other.m_lpDispatch->AddRef();
        ReleaseDispatch();
        m_lpDispatch = other.m_lpDispatch;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

// The old object is released before the new one is created, so on failure the driver is left
// empty.
BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid)
{
    ReleaseDispatch();
    IDispatch* p = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&p));
    if (FAILED(hr))
        return FALSE;
    AttachDispatch(p, TRUE);
    return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR lpszProgID)
{
    CLSID clsid{};
    const std::u16string progId = orvplat::Utf8ToUtf16(lpszProgID ? lpszProgID : "");
    // An unknown ProgID returns here with the present object still attached; only the class id
    // overload releases it.
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
        return FALSE;
    return CreateDispatch(clsid);
}

// Takes over the caller's reference without an AddRef when bAutoRelease is TRUE. With FALSE the
// object is borrowed and must outlive its use here.
void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

// Passes the pointer on without a Release, so whoever receives it answers for the reference. The
// driver's destructor then finds nothing to release.
LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH p = m_lpDispatch;
    m_lpDispatch = nullptr;
    return p;
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch && m_bAutoRelease)
        m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

void COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                      const BYTE* pbParamInfo, ...)
{
    va_list ap;
    va_start(ap, pbParamInfo);
    orvplat::InvokeHelperV(m_lpDispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, ap);
    va_end(ap);
}

void COleDispatchDriver::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    // A parameter list of one kind and its terminating zero. Objects are assigned by reference
    // (PROPERTYPUTREF), other values by PROPERTYPUT.
    const BYTE kind[2] = {static_cast<BYTE>(vtProp), 0};
    va_list ap;
    va_start(ap, vtProp);
    orvplat::InvokeHelperV(m_lpDispatch, dwDispID,
                           vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                           kind, ap);
    va_end(ap);
}

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    va_list ap{};
    orvplat::InvokeHelperV(m_lpDispatch, dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr, ap);
}

// ---- CWnd's controls ---------------------------------------------------------------------------

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile*, BOOL, BSTR)
{
    // One CWnd stands for one window, so a second control cannot be created while a window is
    // attached.
    if (m_hWnd)
        return FALSE;
    HRESULT hr = S_OK;
    HWND site = orvplat::CreateControlSite(clsid, dwStyle, rect, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                                           static_cast<int>(nID), &hr);
    if (!site) {
        orvplat::LogFormat("CreateControl %s (id %u): %s", orvplat::GuidToString(clsid).c_str(), nID,
                           orvplat::HResultText(hr).c_str());
        return FALSE;
    }
    if (pszWindowName)
        ::SetWindowText(site, pszWindowName);
    // Without the subclassing this object would have no hold on the site, so the window is
    // destroyed rather than left behind.
    if (!SubclassWindow(site)) {
        ::DestroyWindow(site);
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateControl(LPCTSTR pszClass, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile* pPersist, BOOL bStorage, BSTR bstrLicKey)
{
    CLSID clsid{};
    const std::string name = pszClass ? pszClass : "";
    // The text is tried as a GUID first and looked up as a ProgID only when it does not parse.
    if (!orvplat::ParseGuid(name, clsid) &&
        FAILED(CLSIDFromProgID(orvplat::Utf8ToUtf16(name).c_str(), &clsid)))
        return FALSE;
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage, bstrLicKey);
}

IUnknown* CWnd::GetControlUnknown() const { return orvplat::ControlOfSite(m_hWnd); }

void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    // Declared outside the call expression because it keeps the queried interface alive until
    // InvokeHelperV returns.
    CComPtr<IDispatch> dispatch;
    va_list ap;
    va_start(ap, pbParamInfo);
    orvplat::InvokeHelperV(DispatchOf(GetControlUnknown(), dispatch), dwDispID, wFlags, vtRet, pvRet, pbParamInfo, ap);
    va_end(ap);
}

void CWnd::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    CComPtr<IDispatch> dispatch;
    const BYTE kind[2] = {static_cast<BYTE>(vtProp), 0};
    va_list ap;
    va_start(ap, vtProp);
    orvplat::InvokeHelperV(DispatchOf(GetControlUnknown(), dispatch), dwDispID,
                           vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                           kind, ap);
    va_end(ap);
}

void CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    CComPtr<IDispatch> dispatch;
    va_list ap{};
    orvplat::InvokeHelperV(DispatchOf(GetControlUnknown(), dispatch), dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp,
                           nullptr, ap);
}

// ---- event sink maps ---------------------------------------------------------------------------

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap()
{
    // The end of each chain: the null pfn stops the walk over entries, and the null base getter
    // stops the walk over maps.
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr, nullptr}};
    static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

// GetEventSinkMap is protected; this friend of CCmdTarget lets the free function Dispatch call it.
// The call is virtual, so it yields the map of the target's most derived class.
struct CCmdTargetAccess {
    static const AFX_EVENTSINKMAP* EventSinkMap(const CCmdTarget* t) { return t->GetEventSinkMap(); }
};

namespace orvplat::evsink {

BOOL Dispatch(CCmdTarget* target, UINT controlId, DISPID dispid, DISPPARAMS* params)
{
    if (!target)
        return FALSE;
    for (const AFX_EVENTSINKMAP* map = CCmdTargetAccess::EventSinkMap(target); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nCtlID != controlId || e->dispid != dispid)
                continue;
            // FALSE can mean that the handler declined or that its arguments did not fit. Either
            // way the search goes on with later entries and then the base maps.
            if (e->pfn(target, params))
                return TRUE;
            // The VTS_ string has one nonzero byte per argument, so its length is the count:
            // VTS_I4 VTS_DISPATCH has length 2. The string serves only this message; the
            // conversion follows the handler's C++ parameter types.
            if (params && e->params && std::strlen(e->params) != params->cArgs)
                LogFormat("event %d of control %u: the handler takes %zu arguments, the control sent %u",
                          static_cast<int>(dispid), controlId, std::strlen(e->params), params->cArgs);
        }
    }
    return FALSE;
}

}  // namespace orvplat::evsink

namespace orvplat {

// Called by AfxEnableControlContainer: dialog items create their controls, and the controls'
// events go to the event sink map of the window that holds them.
void InstallControlContainer()
{
    EnableControlSites();
    SetControlEventHandler([](HWND site, DISPID dispid, DISPPARAMS* params) {
        // Only a parent that already has a permanent CWnd can receive events; otherwise the event
        // counts as not handled. The site's dialog control id is what ON_EVENT entries are matched
        // against.
        CWnd* holder = CWnd::FromHandlePermanent(::GetParent(site));
        return holder && evsink::Dispatch(holder, static_cast<UINT>(::GetDlgCtrlID(site)), dispid, params) != FALSE;
    });
}

}  // namespace orvplat
