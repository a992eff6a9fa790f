/*
 * Keeps a process-wide table, keyed by module handle, of what each module was bound to, and turns
 * that into folders and paths. Init and SetProductFolder write entries; the other functions read
 * them under the same mutex. Paths build up in steps: install folder from the module's file,
 * product folder from that or an override, then a resolved file name.
 */
#include "framework/resources/fdtmodule.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

#include "platform/mfc/modulestate.h"
#include "platform/win32/fileio.h"
#include "platform/win32/module.h"

namespace OrvFDT {

namespace {

// An entry can exist without Init: SetProductFolder creates one too, so readers test initialized
// and not mere presence.
struct Binding {
    bool initialized = false;
    AFX_MODULE_STATE* state = nullptr;
    // Empty means no override. Init leaves this field alone, so a folder named before Init still
    // counts after it.
    std::string productOverride;
};

struct Bindings {
    std::mutex mutex;
    std::map<HINSTANCE, Binding> modules;
};

// Outlives the modules' static objects, whose destructors may still ask for their folders.
Bindings& Table()
{
    static Bindings* table = new Bindings();
    return *table;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

BOOL Init(HINSTANCE module)
{
    // An unknown module is still recorded as initialized; only the result is FALSE.
    const bool known = !orvplat::ModulePath(module).empty();
    Bindings& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    Binding& b = t.modules[module];
    b.initialized = true;
    b.state = orvplat::CurrentModuleState();
    return known ? TRUE : FALSE;
}

bool IsInitialized(HINSTANCE module)
{
    Bindings& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.modules.find(module);
    return it != t.modules.end() && it->second.initialized;
}

std::string GetInstallFolder(HINSTANCE module)
{
    if (orvplat::ModulePath(module).empty())
        return std::string();
    return orvplat::ModuleFolder(module);
}

std::string GetProductFolder(HINSTANCE module)
{
    {
        // The inner scope drops the lock before the folder test goes to the file system.
        Bindings& t = Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.modules.find(module);
        if (it != t.modules.end() && !it->second.productOverride.empty())
            return it->second.productOverride;
    }
    const std::string install = GetInstallFolder(module);
    if (install.empty())
        return install;
    const std::string product = install + "/" + kProductFolderName;
    return IsFolder(product) ? product : install;
}

void SetProductFolder(HINSTANCE module, const std::string& folder)
{
    Bindings& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.modules[module].productOverride = folder;
}

std::string ResolveInstallPath(HINSTANCE module, const char* relativeName)
{
    const std::string name = orvplat::MapPath(relativeName ? relativeName : "");
    if (!name.empty() && name[0] == '/')
        return name;
    // Names inside the product folder follow it wherever it was put.
    const std::string prefix = std::string(kProductFolderName) + "/";
    // The prefix includes the slash, so "sdrx730/a" with override "/data/p" gives "/data/p/a",
    // while "sdrx730x/a" goes to the install folder.
    if (name.compare(0, prefix.size(), prefix) == 0) {
        const std::string product = GetProductFolder(module);
        if (!product.empty())
            return product + "/" + name.substr(prefix.size());
    }
    const std::string install = GetInstallFolder(module);
    // With no known folder the mapped name is returned still relative.
    return install.empty() ? name : install + "/" + name;
}

AFX_MODULE_STATE* GetModuleStateOf(HINSTANCE module)
{
    Bindings& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.modules.find(module);
    return it != t.modules.end() && it->second.initialized ? it->second.state : nullptr;
}

}  // namespace OrvFDT
