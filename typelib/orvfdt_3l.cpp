// The type-library module: carries the interface type library OrvFdt2 and registers it.
// It serves no class.
#include "platform/com/atlobject.h"
#include "platform/mfc/modulestate.h"
#include "platform/mfc/winapp.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
END_OBJECT_MAP()

class COrvFDT2App : public CWinApp {
public:
    BOOL InitInstance() override
    {
        _Module.Init(ObjectMap, AfxGetStaticModuleState()->m_hCurrentInstanceHandle);
        return CWinApp::InitInstance();
    }
    int ExitInstance() override
    {
        _Module.Term();
        return CWinApp::ExitInstance();
    }
};

COrvFDT2App theApp;

// Load and unload of the module run the application's start and end.
struct ModuleEntry {
    ModuleEntry() { orvplat::StartModuleApp(AfxGetStaticModuleState()); }
    ~ModuleEntry() { orvplat::StopModuleApp(AfxGetStaticModuleState()); }
} s_entry;

}  // namespace

// The exports, in the order of their ordinals.

STDAPI DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }

// Registers the type library carried by this module (or the .tlb beside it) with the module's
// path; per user when per-user registration was asked for.
STDAPI DllRegisterServer() { return _Module.DllRegisterServer(TRUE); }

STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(TRUE); }
