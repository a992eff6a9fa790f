// A server module for the tests: two classes registered by scripts, one of them refusing to
// be constructed.
#include "platform/com/atlobject.h"
#include "platform/com/cocreate.h"
#include "testitf.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

HRESULT UpdateWithClassId(UINT script, REFCLSID clsid, BOOL bRegister)
{
    OLECHAR text[40];
    StringFromGUID2(clsid, text, 40);
    _ATL_REGMAP_ENTRY map[] = {{u"CLASSID", text}, {nullptr, nullptr}};
    return _pAtlModule->UpdateRegistryFromResource(script, bRegister, map);
}

class CTestObject : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestObject, &CLSID_TestObject>,
                    public ITestCounter {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return UpdateWithClassId(101, CLSID_TestObject, bRegister); }

    BEGIN_COM_MAP(CTestObject)
    COM_INTERFACE_ENTRY(ITestCounter)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        // Taking and dropping a reference here must not destroy the object.
        AddRef();
        Release();
        return S_OK;
    }

    STDMETHODIMP Increment(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = ++m_count;
        return S_OK;
    }
    STDMETHODIMP get_Count(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = m_count;
        return S_OK;
    }

private:
    LONG m_count = 0;
};

class CFailingObject : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CFailingObject, &CLSID_FailingObject>,
                       public ITestCounter {
public:
    DECLARE_NOT_AGGREGATABLE(CFailingObject)
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return UpdateWithClassId(102, CLSID_FailingObject, bRegister); }

    BEGIN_COM_MAP(CFailingObject)
    COM_INTERFACE_ENTRY(ITestCounter)
    END_COM_MAP()

    HRESULT FinalConstruct() { return TEST_E_REFUSED; }
    STDMETHODIMP Increment(LONG*) override { return E_UNEXPECTED; }
    STDMETHODIMP get_Count(LONG*) override { return E_UNEXPECTED; }
};

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_TestObject, CTestObject)
OBJECT_ENTRY(CLSID_FailingObject, CFailingObject)
END_OBJECT_MAP()

struct ModuleStart {
    ModuleStart() { _Module.Init(ObjectMap, ORV_THIS_MODULE()); }
    ~ModuleStart() { _Module.Term(); }
} s_start;

}  // namespace

STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() { return _Module.DllRegisterServer(FALSE); }
STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(FALSE); }
STDAPI_(LONG) OrvTestLockCount() { return _Module.GetLockCount(); }
