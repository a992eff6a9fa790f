// IUnknown, IClassFactory and the task allocator.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/win32/locale.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
// Module entry points: C linkage, visible outside the shared object.
#define STDAPI extern "C" __attribute__((visibility("default"))) HRESULT
// For entry points that return something other than HRESULT, with the same C linkage and
// visibility.
#define STDAPI_(type) extern "C" __attribute__((visibility("default"))) type

typedef LONG DISPID;
typedef DISPID MEMBERID;

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// These three methods come first in the vtable of every COM interface, in this order. Reordering
// them or adding a virtual before them breaks binary callers.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

    // Takes the interface id from the pointer's type, so id and pointer cannot disagree. Q needs a
    // UuidOf specialization.
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(::orvplat::UuidOf<Q>::value, reinterpret_cast<void**>(pp));
    }

protected:
    // Protected so that nobody deletes through an interface pointer; lifetime goes through
    // Release. Making it virtual would add vtable entries.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
ORV_UUIDOF(IUnknown, IID_IUnknown);

struct IClassFactory : public IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    STDMETHOD(LockServer)(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;
ORV_UUIDOF(IClassFactory, IID_IClassFactory);

// Memory handed across interfaces (strings of StringFromCLSID, ProgIDFromCLSID...).
void* CoTaskMemAlloc(size_t cb);
void* CoTaskMemRealloc(void* pv, size_t cb);
// Whoever receives such memory releases it here, not with free or delete.
void CoTaskMemFree(void* pv);

