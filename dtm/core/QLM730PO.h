// The presentation object "DTM Settings" (QLM730PO2OCX): a class the module serves and
// registers. Beyond creation it answers E_NOTIMPL for now.
#pragma once

#include "Fdt100.h"
#include "dtm/core/QLM730Module.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"

// Class id, script number and ProgIDs are compile-time constants that QLM730POImpl takes as its
// Identity argument: the class id feeds the CComCoClass base, and all four go to
// QLM730UpdateRegistry when the class is registered or unregistered. The template also supplies
// the interface map and both IDtmActiveXControl methods, so a concrete class only has to name
// itself and its identity.
struct QLM730PO2OCXIdentity {
    static constexpr const CLSID* pclsid = &CLSID_QLM730PO2OCX;
    static constexpr UINT registryScript = 105;
    static constexpr const char* progId = "Orvfdtqlm730_3l.QLM730PO2OCX.1";
    static constexpr const char* viProgId = "Orvfdtqlm730_3l.QLM730PO2OCX";
};

template <class T, class Identity>
class QLM730POImpl : public IDispatchImpl<IDtmActiveXControl, &IID_IDtmActiveXControl, &LIBID_FDT100, 1, 0>,
                     public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<T, Identity::pclsid> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return QLM730UpdateRegistry(Identity::registryScript, *Identity::pclsid, Identity::progId, Identity::viProgId,
                                    bRegister);
    }

    // A query for IDispatch is answered with the IDtmActiveXControl pointer, since that interface
    // derives from it.
    BEGIN_COM_MAP(QLM730POImpl)
    COM_INTERFACE_ENTRY(IDtmActiveXControl)
    COM_INTERFACE_ENTRY2(IDispatch, IDtmActiveXControl)
    END_COM_MAP()

    STDMETHODIMP Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        // The flag is cleared before the failure code is returned, so a caller that looks only at
        // the flag reads a definite no; a null pointer is tolerated.
        if (result)
            *result = VARIANT_FALSE;
        return E_NOTIMPL;
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override
    {
        if (result)
            *result = VARIANT_FALSE;
        return E_NOTIMPL;
    }
};

class QLM730PO2OCX : public QLM730POImpl<QLM730PO2OCX, QLM730PO2OCXIdentity> {};
