// A server module for the tests: two classes registered by scripts, one of them refusing to
// be constructed.
#include "platform/com/atlobject.h"
#include "platform/com/cocreate.h"
#include "platform/com/dispatchimpl.h"
#include "testitf.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

// Runs a registration script from the module's resources with %CLASSID% replaced by the class's
// own GUID, so the scripts need not repeat it.
HRESULT UpdateWithClassId(UINT script, REFCLSID clsid, BOOL bRegister)
{
    // A GUID in braces takes 38 characters and a terminating zero, so 40 is enough.
    OLECHAR text[40];
    StringFromGUID2(clsid, text, 40);
    // The pair of nulls marks the end of the list.
    _ATL_REGMAP_ENTRY map[] = {{u"CLASSID", text}, {nullptr, nullptr}};
    return _pAtlModule->UpdateRegistryFromResource(script, bRegister, map);
}

// The working test class. It offers a plain interface and a dispatch one, and its methods each
// exercise one way of passing arguments: in, out, in and out, enum, array, variant and interface
// pointer.
class CTestObject : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestObject, &CLSID_TestObject>,
                    public ITestCounter,
                    public IDispatchImpl<ITestCalc, &IID_ITestCalc, &LIBID_OrvTestLib, 1, 0> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return UpdateWithClassId(101, CLSID_TestObject, bRegister); }

    // IDispatch is reached through ITestCalc, which IDispatchImpl implements.
    BEGIN_COM_MAP(CTestObject)
    COM_INTERFACE_ENTRY(ITestCounter)
    COM_INTERFACE_ENTRY(ITestCalc)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        // Taking and dropping a reference here must not destroy the object.
        AddRef();
        // Takes the count back to where it was before AddRef. If the creator did not guard the
        // object during construction, that would be zero and the object would be gone.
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

    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = a + b;
        return S_OK;
    }
    STDMETHODIMP get_Name(BSTR* name) override
    {
        *name = SysAllocStringLen(m_name.data(), static_cast<UINT>(m_name.size()));
        return S_OK;
    }
    STDMETHODIMP put_Name(BSTR name) override
    {
        // A null BSTR is an empty string: its length is 0, and the literal gives assign a valid
        // pointer.
        m_name.assign(name ? name : u"", SysStringLen(name));
        return S_OK;
    }
    // Both arguments are read and then replaced: "abc" and 2.5 come back as "cba" and -2.5.
    STDMETHODIMP Swap(BSTR* text, DOUBLE* value) override
    {
        // Reverses the text and negates the value.
        std::u16string t(*text ? *text : u"", SysStringLen(*text));
        // The old string is freed only after its text has been copied, and before the pointer is
        // overwritten, which would otherwise leak it.
        SysFreeString(*text);
        *text = SysAllocStringLen(std::u16string(t.rbegin(), t.rend()).c_str(), static_cast<UINT>(t.size()));
        *value = -*value;
        return S_OK;
    }
    // Next and known are decided separately: shapeSquare gives shapeNegative with VARIANT_TRUE,
    // while other values besides shapeRound give shapeNegative with VARIANT_FALSE.
    STDMETHODIMP Classify(Shape shape, Shape* next, VARIANT_BOOL* known) override
    {
        *next = shape == shapeRound ? shapeSquare : shapeNegative;
        *known = (shape == shapeRound || shape == shapeSquare) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Hands the caller's number back as the result, so a test can choose the HRESULT it wants to
    // see.
    STDMETHODIMP Fail(LONG code) override { return static_cast<HRESULT>(code); }
    STDMETHODIMP Sum(SAFEARRAY* data, LONG* total) override
    {
        *total = 0;
        BYTE* bytes = nullptr;
        if (FAILED(SafeArrayAccessData(data, reinterpret_cast<void**>(&bytes))))
            return E_INVALIDARG;
        // Counts elements from zero whatever the array's lower bound; bytes 10, 20 and 30 give 60.
        for (ULONG i = 0; i < data->rgsabound[0].cElements; ++i)
            *total += bytes[i];
        // Drops the lock taken by the access call; while it is held, the caller cannot destroy the
        // array.
        SafeArrayUnaccessData(data);
        return S_OK;
    }
    // The copy has its own storage, which the caller clears.
    STDMETHODIMP Echo(VARIANT value, VARIANT* copy) override { return VariantCopy(copy, &value); }
    STDMETHODIMP Self(ITestCalc** me) override
    {
        *me = this;
        // The pointer handed out carries its own reference, which the caller releases.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP Record(TestRecord*) override { return S_OK; }
    // An optional argument that was left out arrives as an error variant holding
    // DISP_E_PARAMNOTFOUND, not as an empty one, so an explicit VT_EMPTY still counts as given.
    STDMETHODIMP Count(LONG, VARIANT second, LONG* given) override
    {
        *given = (second.vt == VT_ERROR && second.scode == DISP_E_PARAMNOTFOUND) ? 1 : 2;
        return S_OK;
    }

    // Calls back into an object supplied by the caller and passes its result and string on
    // unchanged.
    STDMETHODIMP Greet(ITestPeer* peer, BSTR* answer) override
    {
        if (!peer)
            return E_POINTER;
        return peer->get_Name(answer);
    }

private:
    LONG m_count = 0;
    std::u16string m_name = u"calc";
};

// Creating this class fails with TEST_E_REFUSED from FinalConstruct, so the error path of object
// creation can be tested while registration still works as usual.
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

// Defined ahead of s_start in the same file, so it is constructed before Init runs and destroyed
// after Term.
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
STDAPI DllRegisterServer() { return _Module.DllRegisterServer(TRUE); }
STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(TRUE); }
// Exposes the module's lock count so that a test can see whether references are still held.
STDAPI_(LONG) OrvTestLockCount() { return _Module.GetLockCount(); }
