/*
 * Walks an interface map ended by a null IID to turn an IID into an interface pointer that carries
 * one added reference.
 */
#include "platform/com/atlobject.h"

HRESULT WINAPI CComObjectRootBase::InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                          void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (!pThis || !pEntries || !pEntries->piid)
        return E_NOINTERFACE;
    if (IsEqualIID(iid, IID_IUnknown)) {
        // IID_IUnknown is answered through the first entry whatever the map holds, so one object
        // gives one IUnknown pointer, as COM identity requires. AddRef is virtual here: on a
        // contained object it counts on the outer object.
        auto* unk = static_cast<IUnknown*>(pEntries->cast(pThis));
        unk->AddRef();
        *ppvObject = unk;
        return S_OK;
    }
    for (const _ATL_INTMAP_ENTRY* e = pEntries; e->piid; ++e) {
        if (IsEqualIID(*e->piid, iid)) {
            auto* unk = static_cast<IUnknown*>(e->cast(pThis));
            unk->AddRef();
            *ppvObject = unk;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}
