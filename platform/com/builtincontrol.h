// What the platform's own controls (the grid and the trend chart) share: their objects are
// dispatch objects without type information, driven by member id; CoGetClassObject hands out
// one class object a control for the process; and a control is found from its window, or from
// the site window that holds it.
#pragma once

#include <map>

#include "platform/com/atlobject.h"
#include "platform/win32/window.h"

namespace orvplat {

// A dispatch object without type information: it answers Invoke by member id only.
class PlainDispatch : public IDispatch {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
};

// The class object of control T, made once and kept for the process.
template <class T>
HRESULT BuiltInClassObject(REFIID riid, void** ppv)
{
    static CComObjectNoLock<CComClassFactory>* factory = [] {
        auto* f = new CComObjectNoLock<CComClassFactory>();
        f->SetVoid(reinterpret_cast<void*>(&T::_CreatorClass::CreateInstance));
        f->InternalAddRef();  // the platform's, for the process
        return f;
    }();
    return factory->QueryInterface(riid, ppv);
}

// The controls of type T by their windows: each control adds its window when it is created and
// takes it out when it is destroyed.
template <class T>
std::map<HWND, T*>& ControlWindows()
{
    static auto* windows = new std::map<HWND, T*>();
    return *windows;
}

// The control of a window: the control's own window or the site window that holds it.
template <class T>
T* ControlOfWindow(HWND window)
{
    std::map<HWND, T*>& windows = ControlWindows<T>();
    auto it = windows.find(window);
    if (it == windows.end() && window)
        it = windows.find(::GetWindow(window, GW_CHILD));
    return it == windows.end() ? nullptr : it->second;
}

}  // namespace orvplat
