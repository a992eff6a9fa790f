// The device DTM module: its module-wide objects, the application object with the module's
// start and stop, the object map and the four exports.
#include <string>

#include "base/orvfdtbase.h"
#include "dtm/core/QLM730.h"
#include "dtm/core/QLM730Module.h"
#include "dtm/core/QLM730PO2OCX.h"
#include "dtm/core/QLM730POOCX.h"
#include "framework/resources/fdtmodule.h"
#include "platform/com/cocreate.h"
#include "platform/mfc/modulestate.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/text.h"

ORV_DEFINE_MODULE_ANCHOR();

// ---- module-wide objects, in the order they are made (and the reverse they go)

OrvFDT::ResourceManager g_ResourceManager;
// Namespace-scope objects in one source file are constructed in the order they are defined, so
// this module object exists before theApp and before s_entry starts the application.
CComModule _Module;

class CQLM730App : public CWinApp {
public:
    CQLM730App() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
};

CQLM730App theApp;

namespace {

// The registry forms of the class ids and of the module's LIBID.
std::u16string RegistryForm(REFGUID guid)
{
    // The braced registry form of a GUID has 38 characters, 39 with its terminator, so it fits in
    // 40.
    OLECHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

const std::u16string s_strQLM730 = RegistryForm(CLSID_QLM730);
const std::u16string s_strQLM730I = RegistryForm(CLSID_QLM730I);
const std::u16string s_strQLM730POOCX = RegistryForm(CLSID_QLM730POOCX);
const std::u16string s_strQLM730PO2OCX = RegistryForm(CLSID_QLM730PO2OCX);
const std::u16string s_strLibid = RegistryForm(LIBID_ORVFDTQLM730Lib);

const std::u16string& ClassIdText(REFCLSID clsid)
{
    if (IsEqualCLSID(clsid, CLSID_QLM730))
        return s_strQLM730;
    if (IsEqualCLSID(clsid, CLSID_QLM730I))
        return s_strQLM730I;
    if (IsEqualCLSID(clsid, CLSID_QLM730POOCX))
        return s_strQLM730POOCX;
    // Any class id other than the three tested above gets the text of CLSID_QLM730PO2OCX, so a new
    // class needs its own branch here.
    return s_strQLM730PO2OCX;
}

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_QLM730, QLM730)
OBJECT_ENTRY(CLSID_QLM730I, QLM730I)
OBJECT_ENTRY(CLSID_QLM730POOCX, QLM730POOCX)
OBJECT_ENTRY(CLSID_QLM730PO2OCX, QLM730PO2OCX)
END_OBJECT_MAP()

// Load and unload of the module run the application's start and stop.
struct ModuleEntry {
    // s_entry is defined last, so the application object, _Module and the registry strings are
    // ready when the start runs. It is destroyed first, so the stop still finds them alive.
    ModuleEntry() { orvplat::StartModuleApp(AfxGetStaticModuleState()); }
    ~ModuleEntry() { orvplat::StopModuleApp(AfxGetStaticModuleState()); }
} s_entry;

}  // namespace

HRESULT QLM730UpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId, BOOL bRegister)
{
    // The map below holds only pointers into these strings, so they must live until
    // UpdateRegistryFromResource returns.
    const std::u16string prog = orvplat::Utf8ToUtf16(progId);
    const std::u16string viProg = orvplat::Utf8ToUtf16(viProgId);
    _ATL_REGMAP_ENTRY map[] = {
        {u"CLASSID", ClassIdText(clsid).c_str()},
        {u"PROGID", prog.c_str()},
        {u"VIPROGID", viProg.c_str()},
        {u"TLBID", s_strLibid.c_str()},
        {u"THREADINGMODEL", u"Apartment"},
        {nullptr, nullptr},
    };
    // The same replacements serve both directions; bRegister decides whether the script's entries
    // are added or removed.
    return _Module.UpdateRegistryFromResource(script, bRegister, map);
}

BOOL CQLM730App::InitInstance()
{
    const HINSTANCE instance = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
    // The module must know its object map before DllGetClassObject or the registration exports can
    // find a class.
    _Module.Init(ObjectMap, instance, &LIBID_ORVFDTQLM730Lib);
    OrvFDT::Init(instance);
    OrvFDTBase::Init();
    AfxEnableControlContainer();
    return CWinApp::InitInstance();
}

int CQLM730App::ExitInstance()
{
    _Module.Term();
    return CWinApp::ExitInstance();
}

// ---- the exports

STDAPI DllCanUnloadNow()
{
    // An export is entered with the caller's MFC state current; this switches to the module's own
    // until the function returns.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }

STDAPI DllRegisterServer() { return _Module.RegisterServer(TRUE); }

STDAPI DllUnregisterServer() { return _Module.UnregisterServer(TRUE); }
