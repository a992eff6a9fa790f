// fdt100: carries the FDT 1.2 type library FDT100 and registers it, so that the dual FDT
// interfaces of business objects, presentation objects and channels find their type
// information. It serves no class.
#include "platform/com/atlobject.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
END_OBJECT_MAP()

struct ModuleEntry {
    ModuleEntry() { _Module.Init(ObjectMap, ORV_THIS_MODULE()); }
    ~ModuleEntry() { _Module.Term(); }
} s_entry;

}  // namespace

STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }

// Registers the type library carried by this module (or the .tlb beside it) with the module's
// path; per user when per-user registration was asked for.
STDAPI DllRegisterServer() { return _Module.DllRegisterServer(TRUE); }

STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(TRUE); }
