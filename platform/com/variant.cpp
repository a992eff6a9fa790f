/*
 * Implements the COM VARIANT life cycle and type conversion. A conversion first takes an owned,
 * dereferenced copy of its input, reduces it to a small tagged Value, then builds the target type
 * from that with range checks. The result is assembled in a local VARIANT and reaches the
 * destination only on success, so a failed conversion leaves the destination as it was. A VARIANT
 * owns its string, array or interface reference unless VT_BYREF is set, and copying and clearing
 * both rest on that rule. A destination must be initialised already, since its old contents are
 * released first.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/com/dispatch.h"

namespace {

bool IsInterfaceType(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// A source value reduced to what the conversions need.
struct Value {
    enum Kind { Signed, Unsigned, Real, Text, Interface, Empty } kind = Empty;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::u16string text;
    // Borrowed from the source VARIANT without AddRef, so a Value must not outlive it.
    IUnknown* unk = nullptr;
};

bool Load(const VARIANT& v, Value& out)
{
    switch (v.vt) {
    case VT_EMPTY: out.kind = Value::Empty; return true;
    case VT_I1: out.kind = Value::Signed; out.i = v.cVal; return true;
    case VT_I2: out.kind = Value::Signed; out.i = v.iVal; return true;
    case VT_I4: out.kind = Value::Signed; out.i = v.lVal; return true;
    case VT_INT: out.kind = Value::Signed; out.i = v.intVal; return true;
    case VT_I8: out.kind = Value::Signed; out.i = v.llVal; return true;
    case VT_ERROR: out.kind = Value::Signed; out.i = v.scode; return true;
    // Any non-zero boolVal becomes -1, the numeric value of VARIANT_TRUE, so a true boolean
    // converts to -1 as VT_I4 and overflows as an unsigned type.
    case VT_BOOL: out.kind = Value::Signed; out.i = v.boolVal ? -1 : 0; return true;
    case VT_UI1: out.kind = Value::Unsigned; out.u = v.bVal; return true;
    case VT_UI2: out.kind = Value::Unsigned; out.u = v.uiVal; return true;
    case VT_UI4: out.kind = Value::Unsigned; out.u = v.ulVal; return true;
    case VT_UINT: out.kind = Value::Unsigned; out.u = v.uintVal; return true;
    case VT_UI8: out.kind = Value::Unsigned; out.u = v.ullVal; return true;
    case VT_R4: out.kind = Value::Real; out.d = v.fltVal; return true;
    case VT_R8: out.kind = Value::Real; out.d = v.dblVal; return true;
    case VT_DATE: out.kind = Value::Real; out.d = v.date; return true;
    case VT_BSTR:
        out.kind = Value::Text;
        // The length comes from the BSTR prefix, so embedded NULs survive. A null BSTR has length
        // 0 and is read as empty text.
        out.text.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
        return true;
    case VT_UNKNOWN:
    case VT_DISPATCH: out.kind = Value::Interface; out.unk = v.punkVal; return true;
    default: return false;
    }
}

// Folds only the letters of a, so b must be given in lower case ASCII.
bool EqualsNoCase(std::u16string_view a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        char16_t c = a[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(b[k]))
            return false;
    }
    return true;
}

// Text to a number: an integer when it is one, else a real; blanks around are allowed.
HRESULT ParseNumber(const std::u16string& text, Value& out)
{
    std::string s;
    for (char16_t c : text) {
        // Rejecting wide characters here stops the cast below from folding one into a digit:
        // U+0131 would lose its high byte and become '1'.
        if (c > 0x7F)
            return DISP_E_TYPEMISMATCH;
        s += static_cast<char>(c);
    }
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos)
        return DISP_E_TYPEMISMATCH;
    s = s.substr(b, e - b + 1);
    if (EqualsNoCase(text, "true") || EqualsNoCase(text, "false")) {
        out.kind = Value::Signed;
        out.i = EqualsNoCase(text, "true") ? -1 : 0;
        return S_OK;
    }
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    const char* last = s.data() + s.size();
    int64_t iv = 0;
    auto ir = std::from_chars(first, last, iv);
    // ptr must reach last, otherwise only a prefix was a number: for "1.5" the integer parse stops
    // at the dot, and the real parse further down takes the whole text.
    if (ir.ec == std::errc() && ir.ptr == last) {
        out.kind = Value::Signed;
        out.i = iv;
        return S_OK;
    }
    // Keeps integers above the signed range exact: "9223372036854775809" is too big for int64_t
    // but fits here, whereas a double would round it to 9223372036854775808.
    uint64_t uv = 0;
    auto ur = std::from_chars(first, last, uv);
    if (ur.ec == std::errc() && ur.ptr == last) {
        out.kind = Value::Unsigned;
        out.u = uv;
        return S_OK;
    }
    double dv = 0;
    auto dr = std::from_chars(first, last, dv);
    // from_chars also reads "inf" and "nan" without an error; isfinite turns those into a type
    // mismatch. "1e400" sets result_out_of_range and is reported as overflow.
    if (dr.ec == std::errc() && dr.ptr == last && std::isfinite(dv)) {
        out.kind = Value::Real;
        out.d = dv;
        return S_OK;
    }
    return dr.ec == std::errc::result_out_of_range ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
}

// Integral value within [lo, hi] (reals round half to even), or an error.
HRESULT ToIntegral(const Value& v, long double lo, long double hi, int64_t& si, uint64_t& ui, bool wantUnsigned)
{
    long double x;
    switch (v.kind) {
    case Value::Empty: x = 0; break;
    case Value::Signed: x = static_cast<long double>(v.i); break;
    case Value::Unsigned: x = static_cast<long double>(v.u); break;
    case Value::Real:
        if (!std::isfinite(v.d))
            return DISP_E_OVERFLOW;
        // Rounding comes before the range check, so with the default rounding mode 2.5 gives 2,
        // 3.5 gives 4, and 127.4 fits VT_I1 as 127 while 127.5 becomes 128 and overflows.
        x = std::nearbyint(static_cast<long double>(v.d));
        break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (x < lo || x > hi)
        return DISP_E_OVERFLOW;
    // When the signedness already matches, the original integer is returned rather than x, so its
    // low bits do not depend on the precision of long double.
    if (wantUnsigned)
        ui = v.kind == Value::Unsigned ? v.u : static_cast<uint64_t>(x);
    else
        si = v.kind == Value::Signed ? v.i : static_cast<int64_t>(x);
    return S_OK;
}

double ToReal(const Value& v)
{
    switch (v.kind) {
    case Value::Signed: return static_cast<double>(v.i);
    case Value::Unsigned: return static_cast<double>(v.u);
    case Value::Real: return v.d;
    default: return 0;
    }
}

std::u16string Ascii(const char* s)
{
    std::u16string w;
    for (; *s; ++s)
        w += static_cast<char16_t>(*s);
    return w;
}

std::u16string FormatReal(double d, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return Ascii(buf);
}

HRESULT Convert(const VARIANT& src, VARIANT& out, USHORT flags, VARTYPE vt)
{
    Value v;
    if (src.vt == VT_NULL)
        return vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
    if (!Load(src, v))
        return DISP_E_BADVARTYPE;
    if (v.kind == Value::Text && vt != VT_BSTR) {
        // v.text is passed by reference while v is also the output, so ParseNumber must leave
        // out.text alone. Afterwards v is numeric, and the code below meets Value::Text only for a
        // string target.
        HRESULT hr = ParseNumber(v.text, v);
        if (FAILED(hr))
            return hr;
    }
    if (v.kind == Value::Interface && !IsInterfaceType(vt))
        return DISP_E_TYPEMISMATCH;
    // Set before the value, because VariantChangeType clears out after a failure. Every branch
    // must therefore leave the union in a state that VariantClear can release.
    out.vt = vt;
    int64_t si = 0;
    uint64_t ui = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY: return S_OK;
    case VT_I1: hr = ToIntegral(v, -128, 127, si, ui, false); out.cVal = static_cast<CHAR>(si); break;
    case VT_I2: hr = ToIntegral(v, -32768, 32767, si, ui, false); out.iVal = static_cast<SHORT>(si); break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        hr = ToIntegral(v, -2147483648.0L, 2147483647.0L, si, ui, false);
        out.lVal = static_cast<LONG>(si);
        break;
    case VT_I8:
        hr = ToIntegral(v, -9223372036854775808.0L, 9223372036854775807.0L, si, ui, false);
        out.llVal = si;
        break;
    case VT_UI1: hr = ToIntegral(v, 0, 255, si, ui, true); out.bVal = static_cast<BYTE>(ui); break;
    case VT_UI2: hr = ToIntegral(v, 0, 65535, si, ui, true); out.uiVal = static_cast<USHORT>(ui); break;
    case VT_UI4:
    case VT_UINT: hr = ToIntegral(v, 0, 4294967295.0L, si, ui, true); out.ulVal = static_cast<ULONG>(ui); break;
    case VT_UI8: hr = ToIntegral(v, 0, 18446744073709551615.0L, si, ui, true); out.ullVal = ui; break;
    case VT_R4: {
        const double d = ToReal(v);
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8: out.dblVal = ToReal(v); break;
    case VT_DATE: out.date = ToReal(v); break;
    case VT_BOOL: out.boolVal = ToReal(v) != 0 || (v.kind == Value::Unsigned && v.u) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: {
        std::u16string text;
        switch (src.vt) {
        case VT_EMPTY: break;
        case VT_BSTR: text = v.text; break;
        case VT_BOOL:
            text = (flags & VARIANT_ALPHABOOL) ? Ascii(src.boolVal ? "True" : "False") : Ascii(src.boolVal ? "-1" : "0");
            break;
        // Seven digits hide the noise of widening a float: 0.1f is about 0.100000001490116 as a
        // double but prints as "0.1".
        case VT_R4: text = FormatReal(src.fltVal, 7); break;
        case VT_R8:
        case VT_DATE: text = FormatReal(v.d, 15); break;
        default:
            // Only integers get here, as interfaces were refused above. The temporary strings live
            // until the end of the full expression, so c_str() stays valid while Ascii reads it.
            text = Ascii(v.kind == Value::Unsigned ? std::to_string(v.u).c_str() : std::to_string(v.i).c_str());
            break;
        }
        out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (v.kind != Value::Interface)
            return DISP_E_TYPEMISMATCH;
        // QueryInterface adds the reference that out will own. A null source pointer converts to a
        // null pointer of the requested type.
        out.punkVal = nullptr;
        if (!v.unk)
            return S_OK;
        hr = v.unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                   reinterpret_cast<void**>(&out.punkVal));
        if (FAILED(hr))
            return vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
        break;
    }
    default: return DISP_E_BADVARTYPE;
    }
    return hr;
}

}  // namespace

void VariantInit(VARIANT* pvarg)
{
    if (pvarg) {
        std::memset(pvarg, 0, sizeof *pvarg);
        pvarg->vt = VT_EMPTY;
    }
}

// Resets the VARIANT to VT_EMPTY after releasing its contents, so a second call finds nothing to
// release. If the array cannot be destroyed, the VARIANT is left unchanged and still owns it.
HRESULT VariantClear(VARIANT* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr))
                return hr;
        } else {
            switch (pvarg->vt) {
            case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (pvarg->punkVal)
                    pvarg->punkVal->Release();
                break;
            default: break;
            }
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    // The new value is completed before the old one is released, so a failed allocation leaves the
    // destination intact.
    VARIANT copy;
    VariantInit(&copy);
    // A bitwise copy is enough for plain scalars and by-reference values. For owned resources it
    // holds the source's pointer until a branch below replaces it or adds a reference.
    copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (pvargSrc->parray) {
                HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (copy.vt == VT_BSTR && copy.bstrVal) {
            copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if (IsInterfaceType(copy.vt) && copy.punkVal) {
            copy.punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANT* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    const VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
    if (!pvargSrc->byref)
        return E_INVALIDARG;
    // Borrows the referenced value without owning it, so it must not be passed to VariantClear;
    // VariantCopy takes the real copy or reference.
    VARIANT shallow;
    VariantInit(&shallow);
    if (vt == VT_VARIANT)
        return VariantCopyInd(pvarDest, pvargSrc->pvarVal);
    shallow.vt = vt;
    if (vt & VT_ARRAY) {
        shallow.parray = *pvargSrc->pparray;
    } else {
        switch (vt) {
        case VT_I1:
        case VT_UI1: shallow.bVal = *pvargSrc->pbVal; break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: shallow.iVal = *pvargSrc->piVal; break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR: shallow.lVal = *pvargSrc->plVal; break;
        case VT_I8:
        case VT_UI8: shallow.llVal = *pvargSrc->pllVal; break;
        case VT_R4: shallow.fltVal = *pvargSrc->pfltVal; break;
        case VT_R8: shallow.dblVal = *pvargSrc->pdblVal; break;
        case VT_DATE: shallow.date = *pvargSrc->pdate; break;
        case VT_BSTR: shallow.bstrVal = *pvargSrc->pbstrVal; break;
        case VT_UNKNOWN:
        case VT_DISPATCH: shallow.punkVal = *pvargSrc->ppunkVal; break;
        default: return DISP_E_BADVARTYPE;
        }
    }
    return VariantCopy(pvarDest, &shallow);  // deep copy of the referenced value
}

HRESULT VariantChangeTypeEx(VARIANT* pvargDest, const VARIANT* pvarSrc, LCID, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
}

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (vt & VT_BYREF)
        return DISP_E_BADVARTYPE;
    VARIANT src;
    VariantInit(&src);
    // Working on an owned copy lets pvargDest and pvarSrc be the same VARIANT.
    HRESULT hr = VariantCopyInd(&src, pvarSrc);
    if (FAILED(hr))
        return hr;
    VARIANT out;
    VariantInit(&out);
    if (src.vt == vt) {
        out = src;
        // Ownership has moved to out; resetting src keeps the VariantClear below from releasing
        // the same resource.
        VariantInit(&src);
    } else if ((vt & VT_ARRAY) || (src.vt & VT_ARRAY)) {
        hr = DISP_E_TYPEMISMATCH;
    } else {
        hr = Convert(src, out, wFlags, vt);
    }
    VariantClear(&src);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    VariantClear(pvargDest);
    *pvargDest = out;
    return S_OK;
}
