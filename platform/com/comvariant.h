// CComVariant: a VARIANT that owns its value.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

// Owns what a VARIANT refers to: strings, arrays and interface references are copied or counted on
// the way in and freed by VariantClear at the end. Constructors first give the raw base a defined
// state, because VariantCopy and VariantClear act on the type tag they find. Assignments from
// other types build a temporary and move it in. Attach, Detach and the moves transfer the bits and
// then empty the source, so that one side is left to free the value.
class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    ~CComVariant() { VariantClear(this); }
    CComVariant(const VARIANT& src)
    {
        VariantInit(this);
        VariantCopy(this, &src);
    }
    CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}
    CComVariant(CComVariant&& src) noexcept
    {
        *static_cast<VARIANT*>(this) = src;
        // VariantInit resets the tag and frees nothing; VariantClear would free the value just
        // taken over.
        VariantInit(&src);
    }
    CComVariant(LPCOLESTR s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        // A null s gives a null BSTR, which counts as an empty string.
        bstrVal = SysAllocString(s);
    }
    CComVariant(const char* utf8)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = orvplat::BstrFromUtf8(utf8 ? utf8 : "");
    }
    CComVariant(bool b) { Set(VT_BOOL).boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }
    CComVariant(BYTE v) { Set(VT_UI1).bVal = v; }
    CComVariant(CHAR v) { Set(VT_I1).cVal = v; }
    CComVariant(SHORT v) { Set(VT_I2).iVal = v; }
    CComVariant(USHORT v) { Set(VT_UI2).uiVal = v; }
    // 'int' and LONG are one type here; VT_I4 is what callers of a long expect.
    CComVariant(int v, VARTYPE type = VT_I4)
    {
        // Other type requests fall back to VT_I4, so CComVariant(5, VT_BOOL) holds the long 5.
        Set(type == VT_ERROR || type == VT_INT ? type : VARTYPE(VT_I4)).lVal = v;
    }
    CComVariant(ULONG v) { Set(VT_UI4).ulVal = v; }
    CComVariant(LONGLONG v) { Set(VT_I8).llVal = v; }
    CComVariant(ULONGLONG v) { Set(VT_UI8).ullVal = v; }
    CComVariant(float v) { Set(VT_R4).fltVal = v; }
    CComVariant(double v, VARTYPE type = VT_R8) { Set(type == VT_DATE ? VARTYPE(VT_DATE) : VARTYPE(VT_R8)).dblVal = v; }
    CComVariant(IDispatch* p)
    {
        Set(VT_DISPATCH).pdispVal = p;
        if (p)
            p->AddRef();
    }
    CComVariant(IUnknown* p)
    {
        Set(VT_UNKNOWN).punkVal = p;
        if (p)
            p->AddRef();
    }
    CComVariant(const SAFEARRAY* psa)
    {
        VariantInit(this);
        VARTYPE et = VT_EMPTY;
        SAFEARRAY* copy = nullptr;
        // A null array leaves the variant VT_EMPTY; a failure of either call is recorded as
        // VT_ERROR.
        if (psa && SUCCEEDED(SafeArrayGetVartype(const_cast<SAFEARRAY*>(psa), &et)) &&
            SUCCEEDED(SafeArrayCopy(const_cast<SAFEARRAY*>(psa), &copy))) {
            vt = static_cast<VARTYPE>(VT_ARRAY | et);
            parray = copy;
        } else if (psa) {
            vt = VT_ERROR;
            scode = E_OUTOFMEMORY;
        }
    }

    CComVariant& operator=(const CComVariant& src)
    {
        if (this != &src)
            VariantCopy(this, &src);
        return *this;
    }
    CComVariant& operator=(const VARIANT& src)
    {
        if (static_cast<VARIANT*>(this) != &src)
            VariantCopy(this, &src);
        return *this;
    }
    CComVariant& operator=(CComVariant&& src) noexcept
    {
        if (this != &src) {
            VariantClear(this);
            *static_cast<VARIANT*>(this) = src;
            VariantInit(&src);
        }
        return *this;
    }
    template <class T>
    CComVariant& operator=(const T& value)
    {
        return *this = CComVariant(value);
    }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT CopyTo(VARIANT* dest) const
    {
        if (!dest)
            return E_POINTER;
        return VariantCopy(dest, this);
    }
    HRESULT Attach(VARIANT* src)
    {
        if (!src)
            return E_INVALIDARG;
        // If clearing fails, as it does for a locked array, both sides keep their values and src
        // still owns its own.
        HRESULT hr = VariantClear(this);
        if (FAILED(hr))
            return hr;
        *static_cast<VARIANT*>(this) = *src;
        src->vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT Detach(VARIANT* dest)
    {
        if (!dest)
            return E_POINTER;
        // dest must already be initialised, since its old value is freed here.
        HRESULT hr = VariantClear(dest);
        if (FAILED(hr))
            return hr;
        *dest = *this;
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* src = nullptr)
    {
        return VariantChangeType(this, src ? src : this, 0, vtNew);
    }

    // Same type and value (BSTR by content, arrays and interfaces by identity).
    bool operator==(const VARIANT& other) const;
    bool operator!=(const VARIANT& other) const { return !(*this == other); }

private:
    // Meant for the raw storage in constructors: a value already held would be overwritten
    // unfreed. Returns the object so that the matching union member can be set in the same
    // expression.
    CComVariant& Set(VARTYPE type)
    {
        VariantInit(this);
        vt = type;
        return *this;
    }
};

inline bool CComVariant::operator==(const VARIANT& o) const
{
    if (vt != o.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: {
        // SysStringLen gives 0 for a null BSTR, so null and empty strings are equal. Characters
        // after an embedded null count too.
        const UINT n = SysStringLen(bstrVal);
        if (n != SysStringLen(o.bstrVal))
            return false;
        for (UINT i = 0; i < n; ++i)
            if (bstrVal[i] != o.bstrVal[i])
                return false;
        return true;
    }
    case VT_I1:
    // The tags already match, so comparing the shared storage through one member serves the signed
    // and the unsigned type.
    case VT_UI1: return bVal == o.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return iVal == o.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return lVal == o.lVal;
    case VT_R4: return fltVal == o.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == o.dblVal;
    default: return llVal == o.llVal;
    }
}
