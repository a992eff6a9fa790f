// Object creation over the registry: class ids and ProgIDs, in-process servers loaded on
// first use and unloaded when they allow it, component categories.
#pragma once

#include <vector>

#include "platform/com/oleauto.h"
#include "platform/win32/module.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)();

// Counted; creation works without it, the last CoUninitialize frees unused servers.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// In-process only. The class object comes from CoRegisterClassObject, the built-in
// categories manager, grid control (platform/grid) and trend chart (platform/trend), or the
// shared object named by HKCR\CLSID\{clsid}\InprocServer32.
// REGDB_E_CLASSNOTREG: no such class or no InprocServer32; REGDB_E_READREGDB: the registry
// cannot be read; HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND): the module cannot be loaded;
// CO_E_ERRORINDLL: it lacks DllGetClassObject. orvplat::ErrorMessage() says which.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// Asks each loaded server's DllCanUnloadNow and unloads those answering S_OK.
void CoFreeUnusedLibraries();
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

// CO_E_CLASSSTRING when the ProgID is not registered (or its CLSID value is not a GUID).
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// REGDB_E_CLASSNOTREG without a ProgID key; the string is CoTaskMemAlloc'ed.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
// Writes the 38-character registry form and its NUL; answers the count with the NUL, 0 if short.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
HRESULT CoCreateGuid(GUID* pguid);

// Component categories.
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = {0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumGUID = {0x0002E000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ICatInformation = {0x0002E013, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IEnumGUID : public IUnknown {
    STDMETHOD(Next)(ULONG celt, GUID* rgelt, ULONG* pceltFetched) = 0;
    STDMETHOD(Skip)(ULONG celt) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumGUID** ppenum) = 0;
};
typedef IEnumGUID IEnumCLSID;
typedef IEnumGUID IEnumCATID;
ORV_UUIDOF(IEnumGUID, IID_IEnumGUID);

struct ICatInformation : public IUnknown {
    STDMETHOD(EnumCategories)(LCID lcid, IUnknown** ppenumCategoryInfo) = 0;  // E_NOTIMPL
    STDMETHOD(GetCategoryDesc)(REFCATID rcatid, LCID lcid, LPOLESTR* pszDesc) = 0;  // E_NOTIMPL
    // cImplemented == (ULONG)-1 ignores the implemented list; otherwise a class must implement
    // every listed category. A class's required categories must all be in rgcatidReq
    // (cRequired == (ULONG)-1 ignores them).
    STDMETHOD(EnumClassesOfCategories)(ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                       const CATID rgcatidReq[], IEnumGUID** ppenumClsid) = 0;
    STDMETHOD(IsClassOfCategories)(REFCLSID rclsid, ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                   const CATID rgcatidReq[]) = 0;
    STDMETHOD(EnumImplCategoriesOfClass)(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
    STDMETHOD(EnumReqCategoriesOfClass)(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
};
ORV_UUIDOF(ICatInformation, IID_ICatInformation);

namespace orvplat {
// An entry point found by GetProcAddress, as its real type.
template <class Fn>
Fn ProcAs(FARPROC proc)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}
// Classes under HKCR\CLSID implementing every category in 'implemented', in registry order.
HRESULT ClassesOfCategories(const std::vector<CATID>& implemented, std::vector<CLSID>& out);
// True while the server module at this path is loaded by CoGetClassObject.
bool IsServerLoaded(const std::string& path);
}  // namespace orvplat
