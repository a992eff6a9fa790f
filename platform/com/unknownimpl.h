// IUnknown for the platform's own objects of one interface: counted references, deleted at
// the last Release, answering IUnknown and the interface ids given. Not part of the
// platform's interface.
#pragma once

#include "platform/com/unknown.h"

namespace orvplat {

template <class I, const IID&... answered>
class UnknownImpl : public I {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || (IsEqualIID(riid, answered) || ...)) {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_ref; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG r = --m_ref;
        if (r == 0)
            delete this;
        return r;
    }

protected:
    virtual ~UnknownImpl() = default;

private:
    ULONG m_ref = 0;
};

}  // namespace orvplat
