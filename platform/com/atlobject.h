// COM objects: single-threaded object root with its reference count, interface maps, plain
// and aggregated objects, creators, class factories and the coclass binding.
#pragma once

#include <climits>
#include <new>

#include "platform/com/atlmodule.h"
#include "platform/com/comptr.h"

// Plain counting for objects used from one thread. Both functions return the new value, which
// Release compares with 0 to decide on deletion.
class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) { return static_cast<ULONG>(++(*p)); }
    static ULONG WINAPI Decrement(LONG* p) { return static_cast<ULONG>(--(*p)); }
    typedef CComSingleThreadModel ThreadModelNoCS;
};

// Atomic counting. The acquire-release order lets the thread that takes the count to 0 see what
// other threads wrote before their own release, so it can destroy the object.
class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) { return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL)); }
    static ULONG WINAPI Decrement(LONG* p) { return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL)); }
    typedef CComMultiThreadModel ThreadModelNoCS;
};

// CComAggObject and CComClassFactory name CComSingleThreadModel themselves, so changing these
// typedefs does not change how they count.
typedef CComSingleThreadModel CComObjectThreadModel;
typedef CComSingleThreadModel CComGlobalsThreadModel;

// One interface of a map: its IID and the cast from the implementing class.
struct _ATL_INTMAP_ENTRY {
    // A null piid ends the map; the lookup loop has no other bound.
    const IID* piid;
    // Moves the pointer to the base subobject of the interface. With several interface bases the
    // result can differ from pThis, so a map entry cannot simply reuse the object's address.
    void* (*cast)(void* pThis);
};

class CComObjectRootBase {
public:
    // These defaults are not virtual. The creators call them through the complete object type, so
    // a class replaces one by declaring a member of the same name.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    static void WINAPI ObjectMain(bool) {}
    void SetVoid(void*) {}
    HRESULT _AtlInitialConstruct() { return S_OK; }

    // The first entry answers IID_IUnknown; then the map in order.
    static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                 void** ppvObject);

    // The three Outer calls use m_pOuterUnknown without a null check, so they are for objects
    // built with an outer object.
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) { return m_pOuterUnknown->QueryInterface(iid, ppvObject); }

    LONG m_dwRef = 0;
    // Stored without a reference: the outer object owns the inner one, and a counted pointer back
    // would keep both alive for good.
    IUnknown* m_pOuterUnknown = nullptr;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    // Empty for either thread model; ThreadModel governs the reference count alone.
    void Lock() {}
    void Unlock() {}
};
typedef CComObjectRootEx<CComSingleThreadModel> CComObjectRoot;

// Opens a static table shared by all objects of class x. _ComMapClass must be the class holding
// the map, because each entry casts the void pointer back to exactly that type before going to the
// interface.
#define BEGIN_COM_MAP(x)                                                   \
public:                                                                    \
    typedef x _ComMapClass;                                                \
    static const _ATL_INTMAP_ENTRY* WINAPI _GetEntries()                   \
    {                                                                      \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
    {&::orvplat::UuidOf<I>::value, [](void* p) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define COM_INTERFACE_ENTRY_IID(iid, I) \
    {&iid, [](void* p) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
// Interface I answered by the implementation of I2 (for an I inherited through several bases).
#define COM_INTERFACE_ENTRY2(I, I2)                                                      \
    {&::orvplat::UuidOf<I>::value,                                                      \
     [](void* p) -> void* { return static_cast<I*>(static_cast<I2*>(static_cast<_ComMapClass*>(p))); }},
#define COM_INTERFACE_ENTRY2_IID(iid, I, I2) \
    {&iid, [](void* p) -> void* { return static_cast<I*>(static_cast<I2*>(static_cast<_ComMapClass*>(p))); }},
// Adds the terminating entry and passes this as x*, the type the entries cast back from.
// Redeclaring the IUnknown methods as pure gives x one unambiguous AddRef, Release and
// QueryInterface over several interface bases, and keeps x abstract until a wrapper such as
// CComObject implements them.
#define END_COM_MAP()                                                                    \
    {nullptr, nullptr}};                                                                 \
    return _entries;                                                                     \
    }                                                                                    \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject)                        \
    {                                                                                    \
        return InternalQueryInterface(static_cast<void*>(this), _GetEntries(), iid, ppvObject); \
    }                                                                                    \
    STDMETHOD_(ULONG, AddRef)() override = 0;                                            \
    STDMETHOD_(ULONG, Release)() override = 0;                                           \
    STDMETHOD(QueryInterface)(REFIID, void**) override = 0;

// Expands to nothing because the creators below hold the count at 1 around FinalConstruct anyway.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }
#define DECLARE_REGISTRY_RESOURCEID(x) \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return _pAtlModule->UpdateRegistryFromResource(x, bRegister); }

// A plain object: each one holds a lock on its module.
template <class Base>
class CComObject : public Base {
public:
    typedef Base _BaseClass;
    // The pointer is ignored; it is accepted so that CComCreator can construct every object type
    // with the same T1(pv) call.
    explicit CComObject(void* = nullptr) { AtlModuleLock(); }
    virtual ~CComObject()
    {
        // Guards against a second delete while FinalRelease runs. The count becomes -1073741823,
        // so an AddRef and Release pair goes to -1073741822 and back and never meets 0.
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
        AtlModuleUnlock();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is kept in a local because the object, m_dwRef included, is gone after the
        // delete.
        const ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(::orvplat::UuidOf<Q>::value, reinterpret_cast<void**>(pp));
    }

    // A new object with a reference count of 0 after FinalConstruct (held at 1 during it).
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p)
            return E_OUTOFMEMORY;
        // Without this reference, an AddRef and Release pair inside FinalConstruct would go 0, 1,
        // 0 and delete the object under construction; now it goes 1, 2, 1.
        p->InternalAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr))
            hr = p->FinalConstruct();
        // InternalRelease only counts and does not delete, so the object survives at 0. The caller
        // must AddRef it before handing it to code that releases.
        p->InternalRelease();
        if (FAILED(hr)) {
            // The destructor calls FinalRelease even though FinalConstruct failed, so a
            // FinalRelease must cope with members that were never set up.
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// Like CComObject without the module lock (class objects).
template <class Base>
class CComObjectNoLock : public Base {
public:
    // Takes no module lock, so a class object that is merely held does not keep the module locked;
    // LockServer does that explicitly.
    explicit CComObjectNoLock(void* = nullptr) {}
    virtual ~CComObjectNoLock()
    {
        // Same guard as in CComObject: references taken and dropped in FinalRelease cannot bring
        // the count to 0 again.
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
};

// The inner object of an aggregate: its interfaces delegate IUnknown to the outer object.
template <class Base>
class CComContainedObject : public Base {
public:
    // pv must be the outer object's IUnknown pointer itself, since the cast from void* adjusts
    // nothing.
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override { return this->OuterQueryInterface(iid, ppvObject); }
};

// An aggregated object: its own IUnknown (the one handed to the outer object) counts and
// answers for the inner object.
template <class contained>
class CComAggObject : public IUnknown, public CComObjectRootEx<CComSingleThreadModel> {
public:
    // Two counts are in play: this object's m_dwRef counts users of its own IUnknown, while
    // references to the interfaces of m_contained go to the outer object pv.
    explicit CComAggObject(void* pv) : m_contained(pv) { AtlModuleLock(); }
    virtual ~CComAggObject()
    {
        m_dwRef = -(INT32_MAX / 2);
        FinalRelease();
        AtlModuleUnlock();
    }
    // The construction hooks are forwarded so that the implementing class sees the same sequence
    // whether it is aggregated or not.
    HRESULT _AtlInitialConstruct() { return m_contained._AtlInitialConstruct(); }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    void FinalRelease() { m_contained.FinalRelease(); }
    void SetVoid(void* pv) { m_contained.SetVoid(pv); }

    STDMETHOD_(ULONG, AddRef)() override { return InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG l = InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        // Answered here and not by the map, whose IUnknown would delegate to the outer object and
        // leave it no way to own or query the inner one.
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The contained object's AddRef runs for the pointer found, so that reference is counted
        // on the outer object.
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }

    CComContainedObject<contained> m_contained;
};

// Creates T1 (a CComObject or CComAggObject): FinalConstruct runs with the count held at 1;
// a failing FinalConstruct destroys the object and answers its HRESULT.
template <class T1>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        T1* p = new (std::nothrow) T1(pv);
        if (!p)
            return E_OUTOFMEMORY;
        // Runs before FinalConstruct, so a class can already use the pointer there.
        // CComClassFactory receives its creator function this way; the default SetVoid ignores it.
        p->SetVoid(pv);
        p->InternalAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr))
            hr = p->FinalConstruct();
        // Back to 0 without deletion; a successful QueryInterface then takes the count to 1, the
        // caller's reference.
        p->InternalRelease();
        if (SUCCEEDED(hr))
            hr = p->QueryInterface(riid, ppv);
        // Covers a failed construction and an interface the object lacks. In both cases no
        // reference is left to release, so the object is deleted directly.
        if (FAILED(hr))
            delete p;
        return hr;
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        // A non-null pv selects T2, so CComAggObject gets a real outer object when created through
        // here.
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

#define DECLARE_AGGREGATABLE(x) \
public:                         \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>> _CreatorClass;
// With an outer object the creation answers CLASS_E_NOAGGREGATION and constructs nothing.
#define DECLARE_NOT_AGGREGATABLE(x) \
public:                             \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
// The reverse case: a creation without an outer object answers E_FAIL.
#define DECLARE_ONLY_AGGREGATABLE(x) \
public:                              \
    typedef CComCreator2<CComFailCreator<E_FAIL>, CComCreator<CComAggObject<x>>> _CreatorClass;

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj)
            return E_POINTER;
        *ppvObj = nullptr;
        // An outer object has to receive the inner object's own IUnknown. Any other interface
        // would count on the outer object and leave the new object's own count at 0.
        if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        return m_pfnCreateInstance ? m_pfnCreateInstance(pUnkOuter, riid, ppvObj) : E_UNEXPECTED;
    }
    STDMETHOD(LockServer)(BOOL fLock) override
    {
        // Each TRUE must be paired with a FALSE, as both act on the same module lock that live
        // CComObject instances hold.
        if (fLock)
            AtlModuleLock();
        else
            AtlModuleUnlock();
        return S_OK;
    }
    // pv has to be a _ATL_CREATORFUNC pointer passed through void*. While it is null,
    // CreateInstance answers E_UNEXPECTED.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY() \
public:                        \
    typedef CComCreator<CComObjectNoLock<CComClassFactory>> _ClassFactoryCreatorClass;

// T derives from this class with itself as argument. Without a pclsid the class reports
// CLSID_NULL.
template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    // Defaults that T may hide with its own macros, for example DECLARE_NOT_AGGREGATABLE(T).
    // Naming T in the typedefs is fine while T is incomplete, since the creators are instantiated
    // only on use.
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    typedef T _CoClass;
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static const char* WINAPI GetObjectDescription() { return nullptr; }
    template <class Q>
    static HRESULT CreateInstance(IUnknown* punkOuter, Q** pp)
    {
        // Goes through T::_CreatorClass, not the local typedef, so a choice made in T takes
        // effect.
        return T::_CreatorClass::CreateInstance(punkOuter, ::orvplat::UuidOf<Q>::value, reinterpret_cast<void**>(pp));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp)
    {
        return T::_CreatorClass::CreateInstance(nullptr, ::orvplat::UuidOf<Q>::value, reinterpret_cast<void**>(pp));
    }
};
