// Reference-counting owners of interface pointers.
#pragma once

#include <memory>

#include "platform/com/unknown.h"

// Holds COM interface pointers and counts their references through AddRef and Release, so that an
// object stays alive while an owner points to it. CComPtr stores one raw pointer and can share it,
// move it without touching the count, or hand it out. CComQIPtr builds on it and asks a source
// object for its own interface when given another pointer type. Calls that fill p through its
// address overwrite it, so it has to be empty beforehand.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p(p)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    // The reference moves along with the pointer, so the count stays as it is.
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr()
    {
        if (p)
            p->Release();
    }

    CComPtr& operator=(T* q)
    {
        // The new reference is taken before the old one is dropped. Assigning the pointer already
        // held could otherwise destroy the object in between.
        if (q)
            q->AddRef();
        T* old = p;
        p = q;
        if (old)
            old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        // std::addressof is needed because operator& is overloaded and yields the address of p.
        if (this != std::addressof(other)) {
            T* old = p;
            p = other.p;
            other.p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    operator T*() const { return p; }
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
    T** operator&() { return &p; }  // for out parameters; the pointer must be empty
    bool operator!() const { return p == nullptr; }
    explicit operator bool() const { return p != nullptr; }

    void Release()
    {
        T* old = p;
        if (old) {
            // p is emptied before the call, since an object's last Release can run code that comes
            // back to this owner.
            p = nullptr;
            old->Release();
        }
    }
    void Attach(T* q)
    {
        if (p)
            p->Release();
        p = q;
    }
    T* Detach()
    {
        T* q = p;
        p = nullptr;
        return q;
    }
    HRESULT CopyTo(T** pp) const
    {
        if (!pp)
            return E_POINTER;
        *pp = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(::orvplat::UuidOf<Q>::value, reinterpret_cast<void**>(pp));
    }
    bool IsEqualObject(IUnknown* other) const
    {
        if (!p && !other)
            return true;
        if (!p || !other)
            return false;
        // An object may return different pointers for different interfaces, but COM requires the
        // same IUnknown pointer for each such query, so that one decides identity. Both queries
        // add a reference, released below.
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        const bool same = a == b;
        if (a)
            a->Release();
        if (b)
            b->Release();
        return same;
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = 0x17)
    {
        // Creation writes directly into p; a pointer already there would be lost without its
        // Release.
        if (p)
            return E_UNEXPECTED;
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, ::orvplat::UuidOf<T>::value,
                                  reinterpret_cast<void**>(&p));
    }

    T* p = nullptr;
};

// Queries its source for the interface on assignment.
template <class T, const IID* piid = &::orvplat::UuidOf<T>::value>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    CComQIPtr(T* q) : CComPtr<T>(q) {}
    CComQIPtr(const CComQIPtr& other) : CComPtr<T>(other.p) {}
    CComQIPtr(IUnknown* unk) { Query(unk); }
    template <class Q>
    CComQIPtr(const CComPtr<Q>& other) { Query(other.p); }

    CComQIPtr& operator=(T* q)
    {
        CComPtr<T>::operator=(q);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& other)
    {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    CComQIPtr& operator=(IUnknown* unk)
    {
        CComPtr<T>::Release();
        Query(unk);
        return *this;
    }

private:
    // Overwrites p without releasing it, so callers run it on a new or just released pointer.
    void Query(IUnknown* unk)
    {
        if (unk)
            unk->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
};

// With T equal to IUnknown, the primary template's T* and IUnknown* overloads would have the same
// signature, so this case has its own class.
template <>
class CComQIPtr<IUnknown, &IID_IUnknown> : public CComPtr<IUnknown> {
public:
    CComQIPtr() = default;
    CComQIPtr(IUnknown* unk) { Query(unk); }
    CComQIPtr(const CComQIPtr& other) : CComPtr<IUnknown>(other.p) {}
    CComQIPtr& operator=(IUnknown* unk)
    {
        CComPtr<IUnknown>::Release();
        Query(unk);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& other)
    {
        CComPtr<IUnknown>::operator=(other.p);
        return *this;
    }

private:
    void Query(IUnknown* unk)
    {
        if (unk)
            unk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&p));
    }
};
