/*
 * Takes an in-process server's object map, an array ended by an entry with a null class id,
 * through start, class object requests, registration and shutdown. Init comes first, because the
 * later walks start from the map pointer it stores and do nothing while that is null. Class
 * objects are made on demand and stay cached in their map entries until Term.
 */
#include "platform/com/atlmodule.h"

#include "platform/win32/text.h"

HRESULT CAtlModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries)
{
    CRegObject ro;
    ro.AddReplacement("MODULE", orvplat::ModulePath(m_hInst).c_str());
    // The map may be null, and a null key ends it; null data becomes an empty replacement.
    for (_ATL_REGMAP_ENTRY* e = pMapEntries; e && e->szKey; ++e) {
        HRESULT hr = ro.AddReplacement(e->szKey, e->szData ? e->szData : u"");
        if (FAILED(hr))
            return hr;
    }
    return ro.ModuleRegister(m_hInstResource ? m_hInstResource : m_hInst, nResID, bRegister != FALSE);
}

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid)
{
    m_pObjMap = p;
    m_hInst = h;
    m_hInstResource = h;
    m_plibid = plibid;
    // The fields are set before this loop, so a class's pfnObjectMain can already use them.
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e)
        if (e->pfnObjectMain)
            e->pfnObjectMain(true);
    return S_OK;
}

void CComModule::Term()
{
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (e->pCF) {
            IUnknown* cf = e->pCF;
            // Emptied before the release, so code run by Release finds no stale pointer in the
            // map.
            e->pCF = nullptr;
            cf->Release();
        }
        if (e->pfnObjectMain)
            e->pfnObjectMain(false);
    }
    m_pObjMap = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (!IsEqualCLSID(*e->pclsid, rclsid))
            continue;
        if (!e->pCF) {
            HRESULT hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                              reinterpret_cast<void**>(&e->pCF));
            if (FAILED(hr))
                return hr;
        }
        // The map keeps its own reference, so a failed query still leaves the class object cached.
        return e->pCF->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib, const CLSID* pCLSID)
{
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        // A pCLSID that matches no entry skips them all, and the type library step still runs.
        if (pCLSID && !IsEqualCLSID(*pCLSID, *e->pclsid))
            continue;
        HRESULT hr = e->pfnUpdateRegistry(TRUE);
        if (FAILED(hr))
            return hr;
    }
    return bRegTypeLib ? RegisterTypeLib() : S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID)
{
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (pCLSID && !IsEqualCLSID(*pCLSID, *e->pclsid))
            continue;
        // A failure here leaves later entries and the type library untouched.
        HRESULT hr = e->pfnUpdateRegistry(FALSE);
        if (FAILED(hr))
            return hr;
    }
    return bUnRegTypeLib ? UnRegisterTypeLib() : S_OK;
}

HRESULT CComModule::RegisterTypeLib() { return AtlRegisterTypeLib(m_hInstResource ? m_hInstResource : m_hInst, nullptr); }

HRESULT CComModule::UnRegisterTypeLib() { return AtlUnRegisterTypeLib(m_hInstResource ? m_hInstResource : m_hInst, nullptr); }
