/*
 * Allocates, measures and frees length-prefixed strings, converts them to and from UTF-8, and
 * wraps malloc for task memory. The allocating calls end in AllocBytes, while the length and free
 * calls step back from the string pointer to its prefix through BlockOf, so they must be given the
 * start of a string made here. A null BSTR has length 0, and freeing it does nothing.
 */
#include <cstdlib>
#include <cstring>

#include "platform/com/oleauto.h"
#include "platform/win32/text.h"

namespace {

// Layout: [uint32 byte length][units...][NUL unit]; the BSTR points at the first unit.
BSTR AllocBytes(const void* data, size_t bytes)
{
    // Keeps the length within the 32-bit prefix and the size sum below from overflowing.
    if (bytes > 0x7FFFFFF0u)
        return nullptr;
    // For u"ab" this is 4 + 4 + 2 = 10 bytes; the prefix then holds 4, as the NUL is not counted.
    char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t len = static_cast<uint32_t>(bytes);
    std::memcpy(block, &len, sizeof len);
    char* text = block + sizeof(uint32_t);
    if (data)
        std::memcpy(text, data, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(text);
}

char* BlockOf(BSTR bstr) { return reinterpret_cast<char*>(bstr) - sizeof(uint32_t); }

size_t UnitLength(const OLECHAR* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    return AllocBytes(psz, UnitLength(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) { return AllocBytes(pch, size_t(cch) * sizeof(OLECHAR)); }

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return AllocBytes(psz, len); }

int SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    // Allocated before the old string is freed, so psz may point into *pbstr and a failure leaves
    // *pbstr as it was. A null psz is no failure: it stores null.
    BSTR fresh = SysAllocString(psz);
    if (psz && !fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

int SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch)
{
    if (!pbstr)
        return FALSE;
    BSTR fresh = SysAllocStringLen(psz, cch);
    if (!fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr)
{
    if (bstr)
        std::free(BlockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    uint32_t len;
    std::memcpy(&len, BlockOf(bstr), sizeof len);
    return len;
}

// Rounds down: a string of 5 bytes has 2 units.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

namespace orvplat {

BSTR BstrFromUtf8(std::string_view utf8)
{
    const std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string Utf8FromBstr(BSTR bstr)
{
    if (!bstr)
        return std::string();
    return Utf16ToUtf8(std::u16string_view(bstr, SysStringLen(bstr)));
}

}  // namespace orvplat

void* CoTaskMemAlloc(size_t cb) { return std::malloc(cb ? cb : 1); }
// A size of 0 becomes 1, since realloc with 0 may free the block and return null.
void* CoTaskMemRealloc(void* pv, size_t cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(void* pv) { std::free(pv); }
