// CComBSTR: owner of one BSTR.
#pragma once

#include <memory>
#include <string>

#include "platform/com/oleauto.h"

// Owns one BSTR and frees it on destruction, on assignment and when another string is attached.
// Copies duplicate the string, while moves, Attach and Detach pass ownership without copying. The
// assignments from text and Append build the new string before they free the old one, so their
// source may lie inside the string being replaced. Null and an empty string are different states
// of m_str, but the comparisons treat them as equal.
class CComBSTR {
public:
    CComBSTR() = default;
    // Gives nSize zeroed units to be filled in. A negative size counts as 0, which makes an empty
    // string and not null.
    explicit CComBSTR(int nSize) : m_str(SysAllocStringLen(nullptr, nSize > 0 ? nSize : 0)) {}
    CComBSTR(int nSize, LPCOLESTR sz) : m_str(SysAllocStringLen(sz, nSize > 0 ? nSize : 0)) {}
    CComBSTR(LPCOLESTR psz) : m_str(SysAllocString(psz)) {}
    CComBSTR(const char* utf8) : m_str(utf8 ? orvplat::BstrFromUtf8(utf8) : nullptr) {}
    CComBSTR(const std::u16string& s) : m_str(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    CComBSTR(const CComBSTR& src) : m_str(src.Copy()) {}
    CComBSTR(CComBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& src)
    {
        // std::addressof is needed because operator& is overloaded below and yields the address of
        // m_str.
        if (this != std::addressof(src)) {
            BSTR copy = src.Copy();
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& src) noexcept
    {
        if (this != std::addressof(src)) {
            SysFreeString(m_str);
            m_str = src.m_str;
            src.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR psz)
    {
        BSTR fresh = SysAllocString(psz);
        SysFreeString(m_str);
        m_str = fresh;
        return *this;
    }
    CComBSTR& operator=(const char* utf8)
    {
        BSTR fresh = utf8 ? orvplat::BstrFromUtf8(utf8) : nullptr;
        SysFreeString(m_str);
        m_str = fresh;
        return *this;
    }

    // Lends the pointer; this object still owns it, so the receiver must not free it.
    operator BSTR() const { return m_str; }
    // A callee writes through this pointer without freeing what was there, so a string still held
    // would leak; call Empty first.
    BSTR* operator&() { return &m_str; }  // for out parameters; the string must be empty
    bool operator!() const { return m_str == nullptr; }

    unsigned int Length() const { return SysStringLen(m_str); }
    unsigned int ByteLength() const { return SysStringByteLen(m_str); }
    // Goes by the stored length and not by the first NUL, so embedded NULs are kept. Null copies
    // to null.
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* pbstr) const
    {
        if (!pbstr)
            return E_POINTER;
        *pbstr = Copy();
        // Null is a valid copy of null; it means failure only when there was a string to copy.
        return (m_str && !*pbstr) ? E_OUTOFMEMORY : S_OK;
    }
    void Attach(BSTR src)
    {
        // Attaching the string already held must not free it.
        if (m_str != src) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    // The caller now owns the string and must free it with SysFreeString.
    BSTR Detach()
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty()
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR lpsz, int nLen)
    {
        // Nothing to add is a success and leaves the string as it is, even when it is null.
        if (!lpsz || nLen <= 0)
            return S_OK;
        const UINT old = Length();
        BSTR fresh = SysAllocStringLen(nullptr, old + static_cast<UINT>(nLen));
        if (!fresh)
            return E_OUTOFMEMORY;
        for (UINT i = 0; i < old; ++i)
            fresh[i] = m_str[i];
        for (int i = 0; i < nLen; ++i)
            fresh[old + i] = lpsz[i];
        // Freed only after both parts are copied, which lets a string be appended to itself.
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }
    HRESULT Append(LPCOLESTR lpsz)
    {
        int n = 0;
        while (lpsz && lpsz[n])
            ++n;
        return Append(lpsz, n);
    }
    HRESULT Append(const CComBSTR& s) { return Append(s.m_str, static_cast<int>(s.Length())); }
    HRESULT Append(const char* utf8) { return Append(CComBSTR(utf8)); }
    CComBSTR& operator+=(const CComBSTR& s)
    {
        Append(s);
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR s)
    {
        Append(s);
        return *this;
    }

    std::string ToUtf8() const { return orvplat::Utf8FromBstr(m_str); }

    friend bool operator==(const CComBSTR& a, const CComBSTR& b)
    {
        const UINT n = a.Length();
        // Lengths are compared first, so the loop never reads past the shorter string; two nulls,
        // or null and empty, match with 0 units.
        if (n != b.Length())
            return false;
        for (UINT i = 0; i < n; ++i)
            if (a.m_str[i] != b.m_str[i])
                return false;
        return true;
    }
    friend bool operator!=(const CComBSTR& a, const CComBSTR& b) { return !(a == b); }
    friend bool operator==(const CComBSTR& a, LPCOLESTR b)
    {
        const UINT n = a.Length();
        if (!b)
            return n == 0;
        UINT i = 0;
        for (; i < n; ++i)
            if (!b[i] || a.m_str[i] != b[i])
                return false;
        // All units of a matched; b must end here too, or it is longer.
        return b[i] == 0;
    }
    friend bool operator!=(const CComBSTR& a, LPCOLESTR b) { return !(a == b); }

    BSTR m_str = nullptr;
};
