// The module of an in-process server: object map, lock count, registration and the module
// entry points' helpers. Each shared object has one module object; its constructor makes it
// the module of that shared object (_pAtlModule has hidden visibility).
#pragma once

#include <atomic>

#include "platform/com/registrar.h"
#include "platform/win32/module.h"

typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);

struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister);
    _ATL_CREATORFUNC* pfnGetClassObject;  // creator of the class object, given pfnCreateInstance
    _ATL_CREATORFUNC* pfnCreateInstance;
    IUnknown* pCF;  // the class object, created on first request and kept until Term
    void(WINAPI* pfnObjectMain)(bool bStarting);
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                              \
    {&clsid, class ::UpdateRegistry, class ::_ClassFactoryCreatorClass::CreateInstance,                         \
     class ::_CreatorClass::CreateInstance, nullptr, class ::ObjectMain},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};

class CAtlModule;
__attribute__((visibility("hidden"))) inline CAtlModule* _pAtlModule = nullptr;

class CAtlModule {
public:
    CAtlModule() { _pAtlModule = this; }
    virtual ~CAtlModule()
    {
        if (_pAtlModule == this)
            _pAtlModule = nullptr;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    virtual LONG Lock() { return ++m_nLockCnt; }
    virtual LONG Unlock() { return --m_nLockCnt; }
    virtual LONG GetLockCount() { return m_nLockCnt.load(); }

    // Runs the module's REGISTRY script nResID with %MODULE% (the module's path) and the map's
    // replacements.
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries = nullptr);

    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;
    const GUID* m_plibid = nullptr;

protected:
    std::atomic<LONG> m_nLockCnt{0};
};

class CComModule : public CAtlModule {
public:
    // Keeps the map, the instance and the LIBID (may be null) and tells each class the module starts.
    HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = nullptr);
    // Releases the cached class objects and tells each class the module ends.
    void Term();

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }

    // CLASS_E_CLASSNOTAVAILABLE for a class id outside the map.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    // Each map entry's registry script in map order, stopping at the first failure; then the
    // module's type library when asked.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
    HRESULT UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID = nullptr);
    HRESULT RegisterTypeLib();
    HRESULT UnRegisterTypeLib();

    HRESULT DllCanUnloadNow() { return GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return GetClassObject(rclsid, riid, ppv); }
    HRESULT DllRegisterServer(BOOL bRegTypeLib = TRUE) { return RegisterServer(bRegTypeLib); }
    HRESULT DllUnregisterServer(BOOL bUnRegTypeLib = TRUE) { return UnregisterServer(bUnRegTypeLib); }

    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
};

// The type library of a module (TYPELIB data block 1, else <module>.tlb beside it), registered
// with the module's path and its folder as help folder; per user when per-user registration
// is on.
HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);
HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);

// Lock the module of the shared object the call is compiled into.
__attribute__((visibility("hidden"))) inline void AtlModuleLock()
{
    if (_pAtlModule)
        _pAtlModule->Lock();
}
__attribute__((visibility("hidden"))) inline void AtlModuleUnlock()
{
    if (_pAtlModule)
        _pAtlModule->Unlock();
}
