/*
 * Creates, reads, writes, resizes and frees one-dimensional SAFEARRAYs. SafeArrayCreate allocates
 * a Block, which puts the element type in front of the descriptor, plus a separate data buffer,
 * and the other functions get from the caller's pointer back to the Block to learn the type. That
 * type selects how ClearElement and CopyElement treat ownership, so strings, interfaces and
 * variants are deep-copied or reference-counted while plain values are copied as bytes. Destroy
 * and Redim refuse to work while the lock count is above zero.
 */
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/com/dispatch.h"

namespace {

// The element type lives beside the descriptor callers see.
struct Block {
    VARTYPE vt;
    // Callers hold the address of this member, not of the Block, so the Block must be freed
    // through BlockOf and never through the descriptor pointer.
    SAFEARRAY sa;
};

// Steps back from the descriptor to the Block around it. This holds just for descriptors made by
// SafeArrayCreate; one built by hand has no type stored in front of it.
Block* BlockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(psa) - offsetof(Block, sa));
}

// Zero means the type is not supported as an element, and SafeArrayCreate turns that into a null
// result. Redim can therefore divide by cbElements without a zero check.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// The flags tell users of the descriptor what the elements own. The code here decides by Block::vt
// instead.
USHORT Features(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
    }
}

// Releases what element i owns and zeroes it.
void ClearElement(VARTYPE vt, void* p)
{
    // Strings and interface pointers are nulled after release, so clearing the same element twice
    // does not release it twice.
    switch (vt) {
    case VT_BSTR:
        SysFreeString(*static_cast<BSTR*>(p));
        *static_cast<BSTR*>(p) = nullptr;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (*static_cast<IUnknown**>(p))
            (*static_cast<IUnknown**>(p))->Release();
        *static_cast<IUnknown**>(p) = nullptr;
        break;
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(p)); break;
    // Plain values own nothing and keep their bytes.
    default: break;
    }
}

// Deep copy of one element into zeroed or cleared storage.
HRESULT CopyElement(VARTYPE vt, void* dst, const void* src, ULONG size)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy = nullptr;
        // A null string stays null and is not an error. Copying by SysStringLen keeps embedded
        // null characters.
        if (s && !(copy = SysAllocStringLen(s, SysStringLen(s))))
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dst) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* u = *static_cast<IUnknown* const*>(src);
        if (u)
            u->AddRef();
        *static_cast<IUnknown**>(dst) = u;
        return S_OK;
    }
    case VT_VARIANT:
        // The destination may be raw memory, such as the buffer in SafeArrayPutElement, and
        // VariantCopy first clears what it finds there. Without this init it would try to free
        // garbage.
        VariantInit(static_cast<VARIANT*>(dst));
        return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    default: std::memcpy(dst, src, size); return S_OK;
    }
}

// Turns an index into an address, counting from the lower bound. With lLbound 1, three elements
// and cbElements 4, index 3 gives offset 2 and byte 8, while index 0 (offset -1) and index 4
// (offset 3) are rejected.
HRESULT ElementAddress(SAFEARRAY* psa, LONG* rgIndices, char** out)
{
    if (!psa || !rgIndices)
        return E_INVALIDARG;
    const SAFEARRAYBOUND& b = psa->rgsabound[0];
    // Widened before subtracting, since an index near the top of LONG minus a negative lower bound
    // does not fit in 32 bits.
    const long long offset = static_cast<long long>(rgIndices[0]) - b.lLbound;
    if (offset < 0 || offset >= static_cast<long long>(b.cElements))
        return DISP_E_BADINDEX;
    *out = static_cast<char*>(psa->pvData) + static_cast<size_t>(offset) * psa->cbElements;
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    const ULONG size = ElementSize(vt);
    if (cDims != 1 || !rgsabound || size == 0)
        return nullptr;
    const ULONG count = rgsabound[0].cElements;
    // Keeps the data size within 0x7FFFFFFF bytes. For 8-byte elements the limit is 268435455
    // elements.
    if (count > (0x7FFFFFFFu / size))
        return nullptr;
    Block* block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    if (!block)
        return nullptr;
    // An empty array still gets room for one element, so a null result means failure and pvData is
    // not null.
    void* data = std::calloc(count ? count : 1, size);
    if (!data) {
        std::free(block);
        return nullptr;
    }
    if (vt == VT_VARIANT)
        for (ULONG i = 0; i < count; ++i)
            VariantInit(static_cast<VARIANT*>(data) + i);
    block->vt = vt;
    block->sa.cDims = 1;
    block->sa.fFeatures = Features(vt);
    block->sa.cbElements = size;
    block->sa.cLocks = 0;
    block->sa.pvData = data;
    block->sa.rgsabound[0] = rgsabound[0];
    return &block->sa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

// Destroying null succeeds. A locked array is left whole, because someone may still hold a pointer
// from SafeArrayAccessData.
HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    Block* block = BlockOf(psa);
    char* data = static_cast<char*>(psa->pvData);
    // The elements must give up what they own before the buffer goes, since free knows nothing of
    // strings or references.
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
        ClearElement(block->vt, data + size_t(i) * psa->cbElements);
    std::free(data);
    std::free(block);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = BlockOf(psa)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is inclusive, so an empty array reports one less than its lower bound: lLbound 0
// with no elements gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plUbound = static_cast<LONG>(psa->rgsabound[0].lLbound + static_cast<long long>(psa->rgsabound[0].cElements) - 1);
    return S_OK;
}

// The caller receives its own copy and must free the string, release the interface or clear the
// variant. Whatever pv held before is overwritten without being released.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!pv)
        return E_INVALIDARG;
    char* p = nullptr;
    HRESULT hr = ElementAddress(psa, rgIndices, &p);
    if (FAILED(hr))
        return hr;
    return CopyElement(BlockOf(psa)->vt, pv, p, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    char* p = nullptr;
    HRESULT hr = ElementAddress(psa, rgIndices, &p);
    if (FAILED(hr))
        return hr;
    const VARTYPE vt = BlockOf(psa)->vt;
    // BSTR and interface elements are passed by value (the pointer itself), others by address.
    const void* src = pv;
    BSTR bstr = nullptr;
    IUnknown* unk = nullptr;
    if (vt == VT_BSTR) {
        bstr = static_cast<BSTR>(pv);
        src = &bstr;
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        unk = static_cast<IUnknown*>(pv);
        src = &unk;
    } else if (!pv) {
        return E_INVALIDARG;
    }
    // VARIANT is the largest element type ElementSize knows, so this buffer fits each of them.
    alignas(VARIANT) char fresh[sizeof(VARIANT)];
    hr = CopyElement(vt, fresh, src, psa->cbElements);
    if (FAILED(hr))
        return hr;
    // The new value is complete before the old one is cleared. A failed copy thus leaves the
    // element as it was, and storing an element's own string or interface back into it works.
    ClearElement(vt, p);
    // A bytewise move: the array takes over what the buffer owned, so the buffer is not cleared.
    std::memcpy(p, fresh, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    // An unlock without a matching lock is refused, as the count would otherwise wrap and leave
    // the array locked.
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    // Counts as a lock, which keeps Destroy and Redim from freeing the buffer while the caller
    // uses the pointer. SafeArrayUnaccessData gives it back.
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// A null source yields a null copy and success. The copy has the same bounds but starts unlocked,
// whatever the source's lock count.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    const VARTYPE vt = BlockOf(psa)->vt;
    SAFEARRAY* copy = SafeArrayCreate(vt, 1, psa->rgsabound);
    if (!copy)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        const size_t off = size_t(i) * psa->cbElements;
        HRESULT hr = CopyElement(vt, static_cast<char*>(copy->pvData) + off, static_cast<char*>(psa->pvData) + off,
                                 psa->cbElements);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero or empty variants, so the partial copy can
            // be destroyed like a full one.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

// Elements are kept by position, not by index, so a new lower bound renumbers them. Shrinking from
// 5 to 3 keeps positions 0 to 2 and clears 3 and 4. The steps that can fail come first, so an
// error leaves the array unchanged.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew)
{
    if (!psa || !psaboundNew)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = BlockOf(psa)->vt;
    const ULONG oldCount = psa->rgsabound[0].cElements;
    const ULONG newCount = psaboundNew->cElements;
    if (newCount > (0x7FFFFFFFu / psa->cbElements))
        return E_OUTOFMEMORY;
    char* data = static_cast<char*>(std::calloc(newCount ? newCount : 1, psa->cbElements));
    if (!data)
        return E_OUTOFMEMORY;
    char* old = static_cast<char*>(psa->pvData);
    const ULONG kept = oldCount < newCount ? oldCount : newCount;
    // Ownership moves with the bytes. The kept elements must not be cleared in the old buffer, or
    // the new one would hold freed strings and released interfaces.
    std::memcpy(data, old, size_t(kept) * psa->cbElements);
    for (ULONG i = kept; i < oldCount; ++i)
        ClearElement(vt, old + size_t(i) * psa->cbElements);
    if (vt == VT_VARIANT)
        for (ULONG i = kept; i < newCount; ++i)
            VariantInit(reinterpret_cast<VARIANT*>(data) + i);
    std::free(old);
    psa->pvData = data;
    psa->rgsabound[0] = *psaboundNew;
    return S_OK;
}
