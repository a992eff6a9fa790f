// The installation's COM server: the module object with the registry manager's two classes,
// their registration and the four exports.
#include <string>

#include "orvfdtcom/RegistryManager.h"
#include "orvfdtcom/RegistrySettings.h"
#include "platform/com/atlmodule.h"
#include "platform/com/cocreate.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_RegistryManager, CRegistryManager)
OBJECT_ENTRY(CLSID_RegistryManager2, CRegistryManager2)
END_OBJECT_MAP()

struct ModuleEntry {
    ModuleEntry() { _Module.Init(ObjectMap, ORV_THIS_MODULE()); }
    ~ModuleEntry() { _Module.Term(); }
} s_entry;

std::u16string RegistryForm(REFGUID guid)
{
    OLECHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

}  // namespace

HRESULT RegistryManagerUpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId,
                                      BOOL bRegister)
{
    const std::u16string classId = RegistryForm(clsid);
    const std::u16string prog = orvplat::Utf8ToUtf16(progId);
    const std::u16string viProg = orvplat::Utf8ToUtf16(viProgId);
    const std::u16string install = orvplat::Utf8ToUtf16(orvfdtcom::InstallFolder(orvplat::ModulePath(_Module.m_hInst)));
    const std::u16string data = orvplat::Utf8ToUtf16(orvfdtcom::UserDataFolder());
    _ATL_REGMAP_ENTRY map[] = {
        {u"CLASSID", classId.c_str()},
        {u"PROGID", prog.c_str()},
        {u"VIPROGID", viProg.c_str()},
        {u"THREADINGMODEL", u"Apartment"},
        {u"INSTALLFOLDER", install.c_str()},
        {u"DATAFOLDER", data.c_str()},
        {nullptr, nullptr},
    };
    return _Module.UpdateRegistryFromResource(script, bRegister, map);
}

// ---- the exports

STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }

// The classes and the installation's folders; the type information of the interfaces comes
// from the registered interface library OrvFdt2.
STDAPI DllRegisterServer() { return _Module.RegisterServer(FALSE); }

STDAPI DllUnregisterServer() { return _Module.UnregisterServer(FALSE); }
