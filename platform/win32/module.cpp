/*
 * Maps the Win32 module calls onto the dynamic loader. A table gives every module it meets a
 * numeric handle, whether the module was loaded through LoadLibrary or found from an address
 * inside it. One map leads from handle to record and a second from base address to handle, so both
 * routes give the same handle for the same loaded object. The table has one lock, which is
 * released around loader calls that can run a module's own code. Load errors are kept as text per
 * thread.
 */
#include "platform/win32/module.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace orvplat {

namespace {

// Handles are small ids that are never reused, so a stale handle never names another module.
struct ModuleRecord {
    std::string path;
    // The key of this module in idByBase, kept so that FreeLibrary can remove that entry.
    const void* base = nullptr;
    void* dl = nullptr;  // dlopen handle while loaded through LoadLibrary
    // Loads through LoadLibrary not yet matched by FreeLibrary. It stays 0 for a module known only
    // by address.
    int loads = 0;
};

struct ModuleTable {
    std::mutex mutex;
    std::map<uintptr_t, ModuleRecord> byId;
    std::map<const void*, uintptr_t> idByBase;
    uintptr_t nextId = 1;
};

ModuleTable& Table()
{
    static ModuleTable* table = new ModuleTable();  // outlives every module's destructors
    return *table;
}

thread_local std::string t_lastLoadError;

std::string ProgramPath()
{
    char buf[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Caller holds the table lock.
uintptr_t IdForAddress(ModuleTable& t, const void* address)
{
    Dl_info info;
    if (!address || !::dladdr(address, &info) || !info.dli_fbase)
        return 0;
    // An object already known keeps its handle, so repeated lookups and loads agree.
    auto it = t.idByBase.find(info.dli_fbase);
    if (it != t.idByBase.end())
        return it->second;
    std::string path = info.dli_fname ? info.dli_fname : "";
    char resolved[4096];
    // When the loader's name is empty or does not resolve to an existing file, the module is
    // recorded under the program's own path.
    if (path.empty() || !::realpath(path.c_str(), resolved))
        path = ProgramPath();
    else
        path = resolved;
    const uintptr_t id = t.nextId++;
    // The record starts with no loader handle and no loads; LoadLibrary fills in both.
    t.byId[id] = ModuleRecord{path, info.dli_fbase, nullptr, 0};
    t.idByBase[info.dli_fbase] = id;
    return id;
}

HINSTANCE ToHandle(uintptr_t id) { return reinterpret_cast<HINSTANCE>(id); }
uintptr_t FromHandle(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

HINSTANCE ModuleFromAddress(const void* address)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return ToHandle(IdForAddress(t, address));
}

std::string ModulePath(HINSTANCE module)
{
    if (!module)
        return ProgramPath();
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byId.find(FromHandle(module));
    return it == t.byId.end() ? std::string() : it->second.path;
}

std::string ModuleFolder(HINSTANCE module)
{
    const std::string path = ModulePath(module);
    const size_t slash = path.rfind('/');
    // "/opt/app/x.so" gives "/opt/app"; a path without a slash, or the empty path of an unknown
    // handle, gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace orvplat

using orvplat::t_lastLoadError;

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const std::string path = orvplat::ModulePath(module);
    // A long path is cut to leave room for the terminator: 8 characters into a buffer of 5 copies
    // 4 and returns 4.
    const DWORD n = static_cast<DWORD>(path.size() < size ? path.size() : size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return n;
}

HMODULE LoadLibrary(LPCSTR path)
{
    if (!path || !*path) {
        t_lastLoadError = "no module name given";
        return nullptr;
    }
    // Done before the table lock is taken: dlopen runs the module's constructors, and one that
    // calls ModuleFromAddress would otherwise deadlock on the mutex. RTLD_NOW makes unresolved
    // symbols fail here and not at a later call.
    void* dl = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* err = ::dlerror();
        t_lastLoadError = err ? err : std::string("cannot load ") + path;
        return nullptr;
    }
    link_map* lm = nullptr;
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) {
        ::dlclose(dl);
        t_lastLoadError = std::string("cannot locate the loaded module ") + path;
        return nullptr;
    }
    orvplat::ModuleTable& t = orvplat::Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // l_ld points at the object's dynamic section, an address inside the module, which is what the
    // lookup by address needs.
    const uintptr_t id = orvplat::IdForAddress(t, lm->l_ld);
    if (!id) {
        ::dlclose(dl);
        t_lastLoadError = std::string("cannot locate the loaded module ") + path;
        return nullptr;
    }
    orvplat::ModuleRecord& rec = t.byId[id];
    rec.dl = dl;  // dlopen returns the same handle for the same object
    // Each successful dlopen took a loader reference of its own; the count lets FreeLibrary give
    // back exactly as many.
    ++rec.loads;
    return orvplat::ToHandle(id);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name) {
        t_lastLoadError = "no entry point name given";
        return nullptr;
    }
    // Path and loader handle are copied out under the lock, so the loader calls below run without
    // it.
    std::string path;
    void* dl = nullptr;
    {
        orvplat::ModuleTable& t = orvplat::Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.byId.find(orvplat::FromHandle(module));
        if (module && it == t.byId.end()) {
            t_lastLoadError = "invalid module handle";
            return nullptr;
        }
        if (module) {
            dl = it->second.dl;
            path = it->second.path;
        }
    }
    bool own = false;
    if (!dl) {
        // A null module means the program itself. RTLD_NOLOAD gives a handle only if the module is
        // still loaded, so asking for an entry point never loads anything.
        dl = module ? ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) : ::dlopen(nullptr, RTLD_NOW);
        own = dl != nullptr;
    }
    if (!dl) {
        t_lastLoadError = "module is not loaded: " + path;
        return nullptr;
    }
    void* sym = ::dlsym(dl, name);
    // The dlopen above added a reference, which is dropped here. A handle taken from the record
    // belongs to LoadLibrary and stays open.
    if (own)
        ::dlclose(dl);
    if (!sym) {
        t_lastLoadError = std::string("entry point ") + name + " not found in " + (path.empty() ? "program" : path);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module)
{
    void* dl = nullptr;
    {
        orvplat::ModuleTable& t = orvplat::Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.byId.find(orvplat::FromHandle(module));
        // Modules found only by address have no loads, so they cannot be freed through this call.
        if (it == t.byId.end() || it->second.loads == 0)
            return FALSE;
        dl = it->second.dl;
        if (--it->second.loads == 0) {
            // The object may be unmapped now; a later load at that address gets a new id.
            t.idByBase.erase(it->second.base);
            // The record itself stays in byId, so ModulePath still answers for the old handle.
            it->second.dl = nullptr;
        }
    }
    // Called after the lock is released, because unloading can run the module's destructors, and
    // these may call back into the table.
    return ::dlclose(dl) == 0 ? TRUE : FALSE;
}

// The pointer is valid until this thread's next failure replaces the text. Success does not clear
// it, so read it only after a failed call.
const char* GetLastLoadError() { return t_lastLoadError.c_str(); }
