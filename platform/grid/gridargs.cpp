/*
 * Reads the arguments of a dispatch call by position and converts them to the type the member
 * wants. Raw finds the argument, Value makes an owned copy with references followed, and the typed
 * readers convert that copy with VariantChangeType. Object and the Put methods work on the raw
 * argument instead, since they need the caller's own pointer. The typed readers write their output
 * only on success.
 */
#include "platform/grid/gridargs.h"

#include <cmath>
#include <limits>

#include "platform/com/comvariant.h"
#include "platform/com/oleauto.h"

namespace orvplat::grid {

HRESULT GridArgs::Expect(UINT n) const
{
    if (m_params && m_params->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    const UINT count = m_params ? m_params->cArgs : 0;
    return count == n && (n == 0 || m_params->rgvarg) ? S_OK : DISP_E_BADPARAMCOUNT;
}

const VARIANT* GridArgs::Raw(UINT i) const
{
    if (!m_params || i >= m_params->cArgs || !m_params->rgvarg)
        return nullptr;
    // DISPPARAMS holds arguments last to first: with cArgs 3, argument 0 is rgvarg[2] and argument
    // 2 is rgvarg[0].
    const VARIANT* v = &m_params->rgvarg[m_params->cArgs - 1 - i];
    // A reference to a whole variant is followed one level, so callers see the inner variant; a
    // null inner pointer reads as a missing argument.
    if (v->vt == (VT_VARIANT | VT_BYREF))
        v = v->pvarVal;
    return v;
}

HRESULT GridArgs::Value(UINT i, VARIANT& out) const
{
    VariantInit(&out);
    const VARIANT* v = Raw(i);
    if (!v)
        return DISP_E_PARAMNOTFOUND;
    if (!(v->vt & VT_BYREF))
        return VariantCopy(&out, v);
    if (!v->byref)
        return E_POINTER;
    const VARTYPE base = v->vt & ~VT_BYREF;
    switch (base) {
    case VT_I2: out.iVal = *v->piVal; break;
    case VT_I4: out.lVal = *v->plVal; break;
    case VT_R4: out.fltVal = *v->pfltVal; break;
    case VT_R8: out.dblVal = *v->pdblVal; break;
    case VT_BOOL: out.boolVal = *v->pboolVal; break;
    case VT_UI1: out.bVal = *v->pbVal; break;
    case VT_UI2: out.uiVal = *v->puiVal; break;
    case VT_UI4: out.ulVal = *v->pulVal; break;
    case VT_BSTR:
        out.vt = VT_BSTR;
        // Copying by length keeps embedded null characters, and gives the caller a string of its
        // own to free.
        out.bstrVal = SysAllocStringLen(*v->pbstrVal, SysStringLen(*v->pbstrVal));
        return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
    // The type is set only once the value is in place; a failed read leaves out as VT_EMPTY, which
    // is harmless to clear.
    out.vt = base;
    return S_OK;
}

HRESULT GridArgs::Number(UINT i, double& out) const
{
    CComVariant v, d;
    HRESULT hr = Value(i, v);
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&d, &v, 0, VT_R8);
    if (FAILED(hr))
        return hr;
    out = d.dblVal;
    return S_OK;
}

HRESULT GridArgs::Index(UINT i, int& out) const
{
    double d = 0;
    if (HRESULT hr = Number(i, d); FAILED(hr))
        return hr;
    // NaN and infinities must be stopped before the cast, which is undefined for them. The test is
    // symmetric, so -2147483648 is refused too, while 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<int>::max())
        return DISP_E_OVERFLOW;
    out = static_cast<int>(d);
    return S_OK;
}

HRESULT GridArgs::Integer(UINT i, LONG& out) const
{
    CComVariant v, l;
    HRESULT hr = Value(i, v);
    // Unsigned values bypass the conversion, which would overflow above 2147483647; their bits are
    // kept instead, so 0xFFFFFFFF comes out as -1.
    if (SUCCEEDED(hr))
        hr = v.vt == VT_UI4 ? S_OK : VariantChangeType(&l, &v, 0, VT_I4);
    if (FAILED(hr))
        return hr;
    out = v.vt == VT_UI4 ? static_cast<LONG>(v.ulVal) : l.lVal;
    return S_OK;
}

HRESULT GridArgs::Flag(UINT i, bool& out) const
{
    CComVariant v, b;
    HRESULT hr = Value(i, v);
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&b, &v, 0, VT_BOOL);
    if (FAILED(hr))
        return hr;
    out = b.boolVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT GridArgs::Text(UINT i, std::string& out) const
{
    CComVariant v, s;
    HRESULT hr = Value(i, v);
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&s, &v, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    out = Utf8FromBstr(s.bstrVal);
    return S_OK;
}

HRESULT GridArgs::Object(UINT i, IDispatch*& out) const
{
    out = nullptr;
    const VARIANT* v = Raw(i);
    if (!v)
        return DISP_E_PARAMNOTFOUND;
    if (v->vt == VT_DISPATCH)
        out = v->pdispVal;
    else if (v->vt == (VT_DISPATCH | VT_BYREF) && v->ppdispVal)
        out = *v->ppdispVal;
    else
        return DISP_E_TYPEMISMATCH;
    return out ? S_OK : E_POINTER;
}

HRESULT GridArgs::PutInteger(UINT i, LONG value) const
{
    const VARIANT* v = Raw(i);
    if (!v)
        return DISP_E_PARAMNOTFOUND;
    if (v->vt == (VT_I4 | VT_BYREF) && v->plVal)
        *v->plVal = value;
    else if (v->vt == (VT_UI4 | VT_BYREF) && v->pulVal)
        *v->pulVal = static_cast<ULONG>(value);
    else
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT GridArgs::PutFlag(UINT i, bool value) const
{
    const VARIANT* v = Raw(i);
    if (!v)
        return DISP_E_PARAMNOTFOUND;
    // A Boolean target gets VARIANT_TRUE, which is -1, while a long target gets plain 1.
    if (v->vt == (VT_BOOL | VT_BYREF) && v->pboolVal)
        *v->pboolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else if (v->vt == (VT_I4 | VT_BYREF) && v->plVal)
        *v->plVal = value ? 1 : 0;
    else
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

}  // namespace orvplat::grid
