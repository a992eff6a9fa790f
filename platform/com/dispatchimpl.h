// IDispatchImpl: the IDispatch side of a dual interface, answered from the interface's type
// information in a registered type library (orvplat::GetRegisteredTypeInfo: the requested
// version of plibid, else its newest registered version that describes the interface) and the
// interface's generated call table.
#pragma once

#include "platform/com/dispatchtable.h"
#include "platform/com/typeinfo.h"

namespace orvplat {

// Invoke by member id: finds the member (own or inherited) whose kind fits wFlags, converts
// the arguments (rgvarg holds them last to first) to the declared parameter types, passes
// out and in/out parameters by reference, returns the retval parameter in pVarResult. Errors:
// DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTOPTIONAL, DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW (with *puArgErr the rgvarg index), DISP_E_NONAMEDARGS, DISP_E_BADVARTYPE
// for a member whose parameters cannot pass through IDispatch, and DISP_E_EXCEPTION with
// pExcepInfo->scode when the member itself fails.
HRESULT DispatchInvoke(ITypeInfo* info, void* self, const DispatchEntry* entries, size_t count, DISPID dispIdMember,
                       WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

}  // namespace orvplat

template <class T, const IID* piid = &::orvplat::UuidOf<T>::value, const GUID* plibid = &GUID_NULL, WORD wMajor = 1,
          WORD wMinor = 0>
class IDispatchImpl : public T {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT itinfo, LCID, ITypeInfo** pptinfo) override
    {
        if (!pptinfo)
            return E_POINTER;
        *pptinfo = nullptr;
        if (itinfo != 0)
            return DISP_E_BADINDEX;
        return ::orvplat::GetRegisteredTypeInfo(*plibid, wMajor, wMinor, *piid, pptinfo);
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgdispid) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = ::orvplat::GetRegisteredTypeInfo(*plibid, wMajor, wMinor, *piid, &info);
        if (FAILED(hr))
            return hr;
        hr = info->GetIDsOfNames(rgszNames, cNames, rgdispid);
        info->Release();
        return hr;
    }
    STDMETHOD(Invoke)(DISPID dispidMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pdispparams,
                      VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = nullptr;
        HRESULT hr = ::orvplat::GetRegisteredTypeInfo(*plibid, wMajor, wMinor, *piid, &info);
        if (FAILED(hr))
            return hr;
        size_t count = 0;
        const ::orvplat::DispatchEntry* entries = ::orvplat::DispatchTable<T>::Entries(count);
        hr = ::orvplat::DispatchInvoke(info, static_cast<T*>(this), entries, count, dispidMember, wFlags, pdispparams,
                                       pvarResult, pexcepinfo, puArgErr);
        info->Release();
        return hr;
    }
};
