/*
 * Finds class objects, creates instances from them, and translates between class ids, ProgIDs and
 * their text forms. A creation goes from CoCreateInstance to CoGetClassObject, which tries the
 * objects registered at run time, then the built-in classes, and last the module path in the
 * registry, which LoadServer turns into a loaded server. Loaded servers, registered objects and
 * the initialization count live in one Runtime under one mutex. Category queries read the subkeys
 * of a class in the registry afresh on each call. Servers stay loaded until CoFreeUnusedLibraries
 * finds them willing to go, which the last CoUninitialize also triggers.
 */
#include "platform/com/cocreate.h"

#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "platform/com/registry.h"
#include "platform/grid/gridcontrol.h"
#include "platform/com/unknownimpl.h"
#include "platform/trend/trendchart.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace orvplat {

namespace {

// A loaded module with its entry points. The pointers are valid only until FreeLibrary, so a copy
// must not be used after the entry leaves Runtime::servers. getClassObject is set in every stored
// entry, but canUnloadNow is null when the module does not export it.
struct Server {
    HMODULE module = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
};

// Holds one reference on object, taken by CoRegisterClassObject and given back by
// CoRevokeClassObject.
struct RegisteredClass {
    CLSID clsid;
    IUnknown* object;
};

// The mutex is recursive because CoGetClassObject and CoFreeUnusedLibraries run server code while
// holding it, and that code may call back into these functions on the same thread.
struct Runtime {
    std::recursive_mutex mutex;
    std::map<std::string, Server> servers;  // by the registered path
    std::map<DWORD, RegisteredClass> classes;
    // Starts at 1, so the first registration does not get 0 as its cookie.
    DWORD nextCookie = 1;
    int initCount = 0;
};

Runtime& State()
{
    static Runtime* r = new Runtime();  // servers may still be loaded at exit
    return *r;
}

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

// Separates an unreadable registry from a class that is not there. The second case sets no message
// here; CoGetClassObject adds one that tells what is missing.
HRESULT RegistryFailure(LSTATUS st, const std::string& what)
{
    if (st == ERROR_REGISTRY_CORRUPT || st == ERROR_CANTREAD)
        return Fail(REGDB_E_READREGDB, what + ": " + ErrorMessage());
    return REGDB_E_CLASSNOTREG;
}

// The caller must hold the runtime mutex, since the map is searched and changed here without
// locking. The path is compared as text, so two spellings of one file make two entries.
HRESULT LoadServer(const std::string& path, Server& out)
{
    Runtime& rt = State();
    auto it = rt.servers.find(path);
    if (it != rt.servers.end()) {
        out = it->second;
        return S_OK;
    }
    HMODULE module = LoadLibrary(path.c_str());
    if (!module)
        return Fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                    "cannot load the server module " + path + ": " + GetLastLoadError());
    Server s;
    s.module = module;
    s.getClassObject = ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    s.canUnloadNow = ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
    // Without this entry point the module can create nothing, so it is unloaded again and never
    // enters the map. A missing DllCanUnloadNow is accepted.
    if (!s.getClassObject) {
        FreeLibrary(module);
        return Fail(CO_E_ERRORINDLL, "the server module " + path + " does not export DllGetClassObject");
    }
    rt.servers.emplace(path, s);
    out = s;
    return S_OK;
}

// The class object of the built-in categories manager.
HRESULT CategoriesClassObject(REFIID riid, void** ppv);

// True when the class lists each category of cats under sub. Names are parsed and compared as
// GUIDs, so the spelling of a key does not have to match. If the subkeys cannot be read the class
// counts as listing none, which satisfies an empty cats and nothing else.
bool ImplementsAll(REFCLSID clsid, const std::vector<CATID>& cats, const char* sub)
{
    std::vector<std::string> names;
    if (RegSubKeyNames(HKEY_CLASSES_ROOT, ClassKey(clsid) + "\\" + sub, names) != ERROR_SUCCESS)
        return cats.empty();
    for (const CATID& c : cats) {
        bool found = false;
        for (const std::string& n : names) {
            GUID g;
            if (ParseGuid(n, g) && IsEqualGUID(g, c)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Every category the class lists under 'sub' is in 'allowed'.
bool ListedWithin(REFCLSID clsid, const std::vector<CATID>& allowed, const char* sub)
{
    std::vector<std::string> names;
    // No readable subkey means the class requires nothing, so any allowed list will do.
    if (RegSubKeyNames(HKEY_CLASSES_ROOT, ClassKey(clsid) + "\\" + sub, names) != ERROR_SUCCESS)
        return true;
    for (const std::string& n : names) {
        GUID g;
        // A subkey that is not a GUID is no category and must not rule the class out.
        if (!ParseGuid(n, g))
            continue;
        bool ok = false;
        for (const CATID& c : allowed)
            ok = ok || IsEqualGUID(c, g);
        if (!ok)
            return false;
    }
    return true;
}

// Gives an empty list, not an error, when the subkeys cannot be read; names that are not GUIDs are
// left out.
std::vector<GUID> CategoriesOf(REFCLSID clsid, const char* sub)
{
    std::vector<std::string> names;
    std::vector<GUID> out;
    if (RegSubKeyNames(HKEY_CLASSES_ROOT, ClassKey(clsid) + "\\" + sub, names) == ERROR_SUCCESS)
        for (const std::string& n : names) {
            GUID g;
            if (ParseGuid(n, g))
                out.push_back(g);
        }
    return out;
}

// Enumerates its own copy of a GUID list, so later registry changes do not affect a running
// enumeration.
class GuidEnum final : public orvplat::UnknownImpl<IEnumGUID, IID_IEnumGUID> {
public:
    explicit GuidEnum(std::vector<GUID> items, size_t pos = 0) : m_items(std::move(items)), m_pos(pos) {}
    virtual ~GuidEnum() = default;
    STDMETHODIMP Next(ULONG celt, GUID* rgelt, ULONG* fetched) override
    {
        if (!rgelt && celt)
            return E_POINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_items.size())
            rgelt[n++] = m_items[m_pos++];
        if (fetched)
            *fetched = n;
        // S_FALSE marks a short read. With three items, Next(2) gives two and S_OK, and a second
        // Next(2) gives one and S_FALSE. Callers reading one item at a time may pass a null
        // fetched and rely on this result.
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // Clamped to the end, so m_pos never passes the size of the list.
        m_pos = std::min(m_items.size(), m_pos + celt);
        return m_pos < m_items.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    // The copy starts at the current position, not at the beginning, and then moves independently.
    STDMETHODIMP Clone(IEnumGUID** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = new GuidEnum(m_items, m_pos);
        (*pp)->AddRef();
        return S_OK;
    }

private:
    std::vector<GUID> m_items;
    size_t m_pos;
};

// The reference added here belongs to the caller, who must release it.
HRESULT NewEnum(std::vector<GUID> items, IEnumGUID** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = new GuidEnum(std::move(items));
    (*pp)->AddRef();
    return S_OK;
}

// Answers category queries from the registry and holds no data of its own, which is why a single
// object can serve all callers and reference counting can be constant.
class CatInformation final : public ICatInformation, public IClassFactory {
public:
    virtual ~CatInformation() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // IUnknown is reached through both bases; it is always answered through ICatInformation so
        // that the object keeps one identity pointer.
        if (riid == IID_IUnknown || riid == IID_ICatInformation)
            *ppv = static_cast<ICatInformation*>(this);
        else if (riid == IID_IClassFactory)
            *ppv = static_cast<IClassFactory*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // One object for the process: it is both the class object and the instance.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Hands out this same object rather than a new one.
        return outer ? CLASS_E_NOAGGREGATION : QueryInterface(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

    STDMETHODIMP EnumCategories(LCID, IUnknown** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetCategoryDesc(REFCATID, LCID, LPOLESTR* psz) override
    {
        if (psz)
            *psz = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP EnumClassesOfCategories(ULONG cImpl, const CATID impl[], ULONG cReq, const CATID req[],
                                         IEnumGUID** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        std::vector<std::string> names;
        LSTATUS st = RegSubKeyNames(HKEY_CLASSES_ROOT, "CLSID", names);
        // A missing CLSID key means that no class is registered, and gives an empty enumeration
        // instead of an error.
        if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
            return RegistryFailure(st, "cannot enumerate classes");
        std::vector<GUID> found;
        for (const std::string& n : names) {
            GUID clsid;
            if (ParseGuid(n, clsid) && IsClassOfCategories(clsid, cImpl, impl, cReq, req) == S_OK)
                found.push_back(clsid);
        }
        return NewEnum(std::move(found), pp);
    }
    // ULONG(-1) switches a test off and is checked before the array is touched, so the array may
    // then be null. For required categories this differs from a count of 0: 0 refuses a class that
    // requires any category, while -1 accepts it.
    STDMETHODIMP IsClassOfCategories(REFCLSID clsid, ULONG cImpl, const CATID impl[], ULONG cReq,
                                     const CATID req[]) override
    {
        if (cImpl != ULONG(-1) && !ImplementsAll(clsid, std::vector<CATID>(impl, impl + cImpl), "Implemented Categories"))
            return S_FALSE;
        if (cReq != ULONG(-1) && !ListedWithin(clsid, std::vector<CATID>(req, req + cReq), "Required Categories"))
            return S_FALSE;
        return S_OK;
    }
    STDMETHODIMP EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID** pp) override
    {
        return NewEnum(CategoriesOf(clsid, "Implemented Categories"), pp);
    }
    STDMETHODIMP EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID** pp) override
    {
        return NewEnum(CategoriesOf(clsid, "Required Categories"), pp);
    }
};

// Created on first use and never deleted, in keeping with the constant reference counts.
HRESULT CategoriesClassObject(REFIID riid, void** ppv)
{
    static CatInformation* object = new CatInformation();
    return object->QueryInterface(riid, ppv);
}

}  // namespace

HRESULT ClassesOfCategories(const std::vector<CATID>& implemented, std::vector<CLSID>& out)
{
    out.clear();
    ICatInformation* info = nullptr;
    HRESULT hr = CategoriesClassObject(IID_ICatInformation, reinterpret_cast<void**>(&info));
    if (FAILED(hr))
        return hr;
    IEnumGUID* e = nullptr;
    // The ULONG(-1) ignores required categories, so a class is returned even if it demands
    // something of its container.
    hr = info->EnumClassesOfCategories(static_cast<ULONG>(implemented.size()), implemented.data(), ULONG(-1), nullptr, &e);
    info->Release();
    if (FAILED(hr))
        return hr;
    GUID g;
    // Next gives S_FALSE once nothing is left, which ends the loop without a fetched count.
    while (e->Next(1, &g, nullptr) == S_OK)
        out.push_back(g);
    e->Release();
    return S_OK;
}

// The path must be spelled as it is in the registry, since that text is the key.
bool IsServerLoaded(const std::string& path)
{
    Runtime& rt = State();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    return rt.servers.count(path) != 0;
}

}  // namespace orvplat

using namespace orvplat;

HRESULT CoInitialize(LPVOID) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    Runtime& rt = State();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    // The first call gives S_OK and later ones S_FALSE. Both are successes, and both add to the
    // count that CoUninitialize lowers.
    return rt.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    Runtime& rt = State();
    {
        std::lock_guard<std::recursive_mutex> lock(rt.mutex);
        // After two initializations the first call lowers the count to 1 and stops, and the second
        // reaches 0 and goes on to unload. A surplus call finds 0 and does nothing, so the count
        // cannot turn negative.
        if (rt.initCount == 0 || --rt.initCount > 0)
            return;
    }
    CoFreeUnusedLibraries();
}

// The order of the lookups decides who wins: a registered object replaces a built-in class, and a
// built-in class hides a registry entry with the same id. The context argument is ignored. The
// lock is held to the end, through the server's own DllGetClassObject, so that no other thread can
// unload the module meanwhile.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    Runtime& rt = State();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    // The map is ordered by cookie, so of two registrations for one class the one with the lower
    // cookie answers.
    for (const auto& [cookie, reg] : rt.classes)
        if (IsEqualGUID(reg.clsid, rclsid))
            return reg.object->QueryInterface(riid, ppv);
    // The platform's trend chart needs no installation (unless a test withdrew it).
    if (IsEqualGUID(rclsid, trend::CLSID_TrendViewer) && !trend::TrendChartWithdrawn())
        return trend::TrendChartClassObject(riid, ppv);
    if (IsEqualGUID(rclsid, CLSID_StdComponentCategoriesMgr))
        return CategoriesClassObject(riid, ppv);
    // The platform's own controls need no installation.
    if (IsEqualGUID(rclsid, grid::CLSID_Grid))
        return grid::GridClassObject(riid, ppv);

    const std::string key = ClassKey(rclsid);
    std::string path;
    LSTATUS st = RegReadString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, path);
    if (st != ERROR_SUCCESS) {
        HRESULT hr = RegistryFailure(st, "cannot look up class " + GuidToString(rclsid));
        // The message tells a class key without a module from a class that has no key at all; the
        // result code is the same for both.
        if (hr == REGDB_E_CLASSNOTREG)
            SetErrorMessage(RegKeyExists(HKEY_CLASSES_ROOT, key)
                                ? "class " + GuidToString(rclsid) + " has no InprocServer32 module"
                                : "class " + GuidToString(rclsid) + " is not registered");
        return hr;
    }
    if (path.empty())
        return Fail(REGDB_E_CLASSNOTREG, "class " + GuidToString(rclsid) + " has an empty InprocServer32 module");
    Server server;
    HRESULT hr = LoadServer(path, server);
    if (FAILED(hr))
        return hr;
    hr = server.getClassObject(rclsid, riid, ppv);
    // E_NOINTERFACE is passed on without a message, as it concerns the interface asked for and not
    // the server.
    if (FAILED(hr) && hr != E_NOINTERFACE)
        SetErrorMessage("DllGetClassObject of " + path + " for " + GuidToString(rclsid) + " failed: " + HResultText(hr));
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregated object must first be asked for its IUnknown, through which the outer object
    // controls it; any other interface is refused before a server is loaded.
    if (pUnkOuter && !IsEqualGUID(riid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is released whether or not the creation succeeded; a created object has its own
    // reference.
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    Runtime& rt = State();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    for (auto it = rt.servers.begin(); it != rt.servers.end();) {
        // A server without DllCanUnloadNow cannot be asked and stays loaded. The entry is erased
        // together with the module, as its function pointers are dead after FreeLibrary.
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            FreeLibrary(it->second.module);
            it = rt.servers.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD, DWORD, LPDWORD lpdwRegister)
{
    if (!pUnk || !lpdwRegister)
        return E_INVALIDARG;
    Runtime& rt = State();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    // This reference keeps the object alive in the map until its cookie is revoked. A class may be
    // registered more than once, each time under a new cookie.
    pUnk->AddRef();
    *lpdwRegister = rt.nextCookie++;
    rt.classes.emplace(*lpdwRegister, RegisteredClass{rclsid, pUnk});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    IUnknown* object = nullptr;
    {
        Runtime& rt = State();
        std::lock_guard<std::recursive_mutex> lock(rt.mutex);
        auto it = rt.classes.find(dwRegister);
        if (it == rt.classes.end())
            return E_INVALIDARG;
        object = it->second.object;
        rt.classes.erase(it);
    }
    // Released after the lock is dropped, because the last Release may run a destructor that
    // should not hold up other threads. The entry is already gone, so the cookie cannot be revoked
    // twice.
    object->Release();
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    const std::string progid = Utf16ToUtf8(lpszProgID);
    std::string text;
    // A backslash would turn the ProgID into a path to some deeper key, so such a name is treated
    // as not registered, like an empty one.
    LSTATUS st = progid.empty() || progid.find('\\') != std::string::npos
                     ? ERROR_FILE_NOT_FOUND
                     : RegReadString(HKEY_CLASSES_ROOT, progid + "\\CLSID", nullptr, text);
    if (st == ERROR_REGISTRY_CORRUPT)
        return Fail(CO_E_CLASSSTRING, "cannot look up ProgID \"" + progid + "\": " + ErrorMessage());
    if (st != ERROR_SUCCESS)
        return Fail(CO_E_CLASSSTRING, "ProgID \"" + progid + "\" is not registered");
    if (!ParseGuid(text, *lpclsid))
        return Fail(CO_E_CLASSSTRING, "ProgID \"" + progid + "\" names no valid class id: \"" + text + "\"");
    return S_OK;
}

namespace {
// Copies the text as UTF-16 with its NUL into task memory, which the caller frees with
// CoTaskMemFree. Null means the allocation failed, and the callers turn that into E_OUTOFMEMORY.
LPOLESTR TaskString(const std::string& utf8)
{
    const std::u16string w = Utf8ToUtf16(utf8);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (p) {
        std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    }
    return p;
}
}  // namespace

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string progid;
    LSTATUS st = RegReadString(HKEY_CLASSES_ROOT, ClassKey(clsid) + "\\ProgID", nullptr, progid);
    if (st != ERROR_SUCCESS)
        return Fail(REGDB_E_CLASSNOTREG, "class " + GuidToString(clsid) + " has no ProgID");
    *lplpszProgID = TaskString(progid);
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!lpsz || !pclsid)
        return E_INVALIDARG;
    std::u16string_view s(lpsz);
    // The registry form has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all. Other
    // lengths are refused before parsing, and a failure leaves CLSID_NULL in the result.
    if (s.size() != 38 || !ParseGuid(s, *pclsid)) {
        *pclsid = CLSID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    HRESULT hr = CLSIDFromString(lpsz, lpiid);
    // Same parsing, but malformed text is reported as E_INVALIDARG here.
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    const std::string s = GuidToString(rguid);
    // The 38 characters need a buffer of 39 with the NUL; at 38 nothing is written and the answer
    // is 0.
    if (!lpsz || cchMax < static_cast<int>(s.size()) + 1)
        return 0;
    for (size_t i = 0; i < s.size(); ++i)
        lpsz[i] = static_cast<OLECHAR>(s[i]);
    lpsz[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    if (!lplpsz)
        return E_INVALIDARG;
    *lplpsz = TaskString(GuidToString(rclsid));
    return *lplpsz ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    // Shared by all callers, so the mutex guards each draw of four 32-bit values that fills the 16
    // bytes.
    static std::mutex m;
    static std::random_device device;
    uint8_t bytes[16];
    {
        std::lock_guard<std::mutex> lock(m);
        for (int i = 0; i < 16; i += 4) {
            const uint32_t r = device();
            std::memcpy(bytes + i, &r, 4);
        }
    }
    // The masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in the next line.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
    // Put together from the high byte down, so the text form shows the bytes in the order of the
    // array on any machine, with the version digit leading the third group.
    pguid->Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    pguid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    pguid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(pguid->Data4, bytes + 8, 8);
    return S_OK;
}
