/*
 * Drives class creation end to end against a real test module and a temporary registry. For each
 * fixture test, SetUp has the module register itself, the body looks up or creates classes through
 * those entries, and TearDown frees unused modules and expects the test module to be gone. A test
 * must therefore give back its objects before its body ends. Loading is checked in two ways, by
 * the COM layer's own record and by asking the dynamic loader. The GUID string test needs none of
 * this and runs without the fixture.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/com/atlobject.h"
#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "temp_registry.h"
#include "testmodule/testitf.h"

namespace {

using EntryFn = HRESULT (*)();

// Runs an entry point of a module the way the registration tool does.
HRESULT CallEntry(const char* module, const char* name)
{
    HMODULE h = LoadLibrary(module);
    if (!h)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // The function pointer is valid only while the module is loaded, so the call has to finish
    // before FreeLibrary.
    auto fn = orvplat::ProcAs<EntryFn>(GetProcAddress(h, name));
    HRESULT hr = fn ? fn() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    FreeLibrary(h);
    return hr;
}

bool ReallyLoaded(const char* path)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A successful call still adds a loader reference, which dlclose must give back
    // or the library would stay loaded.
    void* h = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        ::dlclose(h);
    return h != nullptr;
}

std::string Clsid(REFCLSID c) { return "CLSID\\" + orvplat::GuidToString(c); }

class CoCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_EQ(CallEntry(ORVTEST_COM_MODULE, "DllRegisterServer"), S_OK) << orvplat::ErrorMessage();
    }
    void TearDown() override
    {
        // Smart pointers local to the test body are already destroyed here, so no object should
        // hold the module. One leaked reference makes the next check fail.
        CoFreeUnusedLibraries();
        EXPECT_FALSE(orvplat::IsServerLoaded(ORVTEST_COM_MODULE));
        CoUninitialize();
    }
    // Built with the fixture, before SetUp registers anything, and destroyed after TearDown.
    TempRegistry reg;
};

TEST_F(CoCreateTest, ScriptsRegisterProgIdsAndCategoriesAndUnregisterThem)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"OrvTest.Object", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestObject));
    // The versioned name is written in lower case on purpose: ProgID lookup ignores case.
    ASSERT_EQ(CLSIDFromProgID(u"orvtest.object.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestObject));
    LPOLESTR progid = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestObject, &progid), S_OK);
    EXPECT_EQ(std::u16string(progid), u"OrvTest.Object.1");
    // The string was allocated for the caller, who must free it with the COM task allocator.
    CoTaskMemFree(progid);
    std::string path;
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, Clsid(CLSID_TestObject) + "\\InprocServer32", nullptr, path),
              ERROR_SUCCESS);
    EXPECT_EQ(path, ORVTEST_COM_MODULE);

    // Both classes are in the test category (written once in lower case, once in upper case).
    std::vector<CLSID> found;
    ASSERT_EQ(orvplat::ClassesOfCategories({CATID_OrvTest}, found), S_OK);
    ASSERT_EQ(found.size(), 2u);
    // Several categories narrow the result: CLSID_TestObject is in the first one only, so of the
    // two classes found before just CLSID_FailingObject is left.
    ASSERT_EQ(orvplat::ClassesOfCategories({CATID_OrvTest, CATID_OrvTestOther}, found), S_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(IsEqualCLSID(found[0], CLSID_FailingObject));

    CComPtr<ICatInformation> cats;
    ASSERT_EQ(cats.CoCreateInstance(CLSID_StdComponentCategoriesMgr), S_OK);
    CComPtr<IEnumGUID> e;
    ASSERT_EQ(cats->EnumClassesOfCategories(1, &CATID_OrvTestOther, ULONG(-1), nullptr, &e), S_OK);
    GUID g[3];
    ULONG n = 0;
    // Three are asked for and one exists, so Next fills one slot, sets n to 1 and reports the
    // short read with S_FALSE.
    EXPECT_EQ(e->Next(3, g, &n), S_FALSE);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(cats->IsClassOfCategories(CLSID_TestObject, 1, &CATID_OrvTestOther, ULONG(-1), nullptr), S_FALSE);

    ASSERT_EQ(CallEntry(ORVTEST_COM_MODULE, "DllUnregisterServer"), S_OK) << orvplat::ErrorMessage();
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, Clsid(CLSID_TestObject)));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "OrvTest.Object"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "OrvTest.Failing.1"));
    // Unregistering removes the module's own keys but must leave the shared parent key, under
    // which other classes live.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_EQ(CLSIDFromProgID(u"OrvTest.Object", &clsid), CO_E_CLASSSTRING);
}

TEST_F(CoCreateTest, CreatesThroughTheRegistryAndUnloadsAfterTheLastRelease)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"OrvTest.Object", &clsid), S_OK);
    CComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ITestCounter, reinterpret_cast<void**>(&counter)), S_OK)
        << orvplat::ErrorMessage();
    LONG v = 0;
    EXPECT_EQ(counter->Increment(&v), S_OK);
    EXPECT_EQ(v, 1);
    CComPtr<ITestCounter> second;
    ASSERT_EQ(second.CoCreateInstance(clsid), S_OK);
    EXPECT_EQ(second->Increment(&v), S_OK);
    EXPECT_EQ(v, 1);  // objects of their own

    auto lockCount = orvplat::ProcAs<LONG (*)()>(GetProcAddress(nullptr, "OrvTestLockCount"));
    EXPECT_EQ(lockCount, nullptr);  // not linked into the program
    // This takes a loader reference of the test's own. It must be dropped again below, or the
    // final ReallyLoaded check would still find the library.
    HMODULE h = LoadLibrary(ORVTEST_COM_MODULE);
    lockCount = orvplat::ProcAs<LONG (*)()>(GetProcAddress(h, "OrvTestLockCount"));
    ASSERT_NE(lockCount, nullptr);
    // One lock for each living object: counter and second.
    EXPECT_EQ(lockCount(), 2);
    FreeLibrary(h);

    CoFreeUnusedLibraries();
    EXPECT_TRUE(orvplat::IsServerLoaded(ORVTEST_COM_MODULE));  // objects still alive
    // The first release leaves one object alive, so the module has to survive the next sweep; only
    // after the second release may it go.
    counter.Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ReallyLoaded(ORVTEST_COM_MODULE));
    second.Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(orvplat::IsServerLoaded(ORVTEST_COM_MODULE));
    EXPECT_FALSE(ReallyLoaded(ORVTEST_COM_MODULE));
}

// An outer object that aggregates the test object and exposes its counter as its own.
class Outer final : public IUnknown {
public:
    // Passing this as the outer object makes the new object aggregated. Such a creation must ask
    // for IUnknown, because the outer object needs the inner one's private IUnknown to control its
    // lifetime.
    HRESULT Create() { return CoCreateInstance(CLSID_TestObject, this, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&m_inner)); }
    ~Outer()
    {
        // m_inner is null if Create failed. Otherwise this is the reference that Create obtained,
        // and it ends the inner object's life.
        if (m_inner)
            m_inner->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered here and not by the inner object, so that a client sees one
        // identity whichever interface it starts from. Other interfaces are passed on, which
        // requires that Create has succeeded.
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return m_inner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_ref; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG r = --m_ref;
        if (r == 0)
            delete this;
        return r;
    }
    // Starts at 1 for the code that calls new, so one plain Release destroys the object.
    ULONG m_ref = 1;
    IUnknown* m_inner = nullptr;
};

TEST_F(CoCreateTest, AggregatedObjectsDelegateIdentityAndCountsToTheOuterObject)
{
    Outer* outer = new Outer();
    ASSERT_EQ(outer->Create(), S_OK) << orvplat::ErrorMessage();
    ITestCounter* counter = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_ITestCounter, reinterpret_cast<void**>(&counter)), S_OK);
    // The creator's 1 plus 1 for the counter interface. An inner object that kept this count to
    // itself would leave the value at 1.
    EXPECT_EQ(outer->m_ref, 2u);  // the inner interface counts on the outer object
    IUnknown* identity = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
    identity->Release();
    LONG v = 0;
    EXPECT_EQ(counter->Increment(&v), S_OK);
    counter->Release();
    EXPECT_EQ(outer->m_ref, 1u);

    IUnknown* refused = nullptr;
    // Aggregation with an interface other than IUnknown is refused, even for a class that can be
    // aggregated. The next call asks correctly, but for a class that does not support it.
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, outer, CLSCTX_ALL, IID_ITestCounter, reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_FailingObject, outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    // Drops the count from 1 to 0, which deletes the outer object and with it the inner one, in
    // time for the unload check in TearDown.
    outer->Release();
}

TEST_F(CoCreateTest, ClassObjectsAreKeptAndUnknownClassesAreNotAvailable)
{
    HMODULE h = LoadLibrary(ORVTEST_COM_MODULE);
    auto get = orvplat::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(h, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    IClassFactory* a = nullptr;
    IClassFactory* b = nullptr;
    ASSERT_EQ(get(CLSID_TestObject, IID_IClassFactory, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(get(CLSID_TestObject, IID_IClassFactory, reinterpret_cast<void**>(&b)), S_OK);
    // Both requests return the same class object, yet each added a reference, so both pointers are
    // released below.
    EXPECT_EQ(a, b);
    void* none = reinterpret_cast<void*>(1);
    // A category id serves here as a well-formed GUID that names no class in the module.
    EXPECT_EQ(get(CATID_OrvTest, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
    auto canUnload = orvplat::ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(h, "DllCanUnloadNow"));
    EXPECT_EQ(a->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(a->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnload(), S_OK);  // cached class objects hold no lock
    a->Release();
    b->Release();
    FreeLibrary(h);
}

TEST_F(CoCreateTest, ClassesThatCannotBeCreatedFailWithTheirReasonAndLeaveTheRegistryAsItWas)
{
    // The two category ids are borrowed as class ids: one points to a file that does not exist,
    // the other to a module that loads but lacks the needed export.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CLASSES_ROOT, Clsid(CATID_OrvTest) + "\\InprocServer32", nullptr,
                                      reg.Dir() + "/missing.so"),
              ERROR_SUCCESS);
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CLASSES_ROOT, Clsid(CATID_OrvTestOther) + "\\InprocServer32", nullptr,
                                      ORVTEST_BARE_MODULE),
              ERROR_SUCCESS);
    // Taken after the two broken entries are written, so the later comparison covers just the
    // failed creations and lookups.
    const std::string before = reg.Text();
    struct Case {
        CLSID clsid;
        HRESULT hr;
        std::string message;
    } cases[] = {
        {IID_ITestCounter, REGDB_E_CLASSNOTREG, "is not registered"},
        {CATID_OrvTest, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), reg.Dir() + "/missing.so"},
        {CATID_OrvTestOther, CO_E_ERRORINDLL, "does not export DllGetClassObject"},
        {CLSID_FailingObject, TEST_E_REFUSED, "DllGetClassObject"},
    };
    for (const Case& c : cases) {
        IUnknown* p = reinterpret_cast<IUnknown*>(1);
        // Clearing the message keeps text left by the previous case from satisfying the search
        // below.
        orvplat::SetErrorMessage("");
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)), c.hr)
            << orvplat::GuidToString(c.clsid);
        EXPECT_EQ(p, nullptr);
        if (c.hr != TEST_E_REFUSED) {
            EXPECT_NE(orvplat::ErrorMessage().find(c.message), std::string::npos) << orvplat::ErrorMessage();
        }
    }
    // The module was loaded to look for its export, and must not be kept once that fails.
    EXPECT_FALSE(orvplat::IsServerLoaded(ORVTEST_BARE_MODULE));
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"OrvTest.Nothing", &clsid), CO_E_CLASSSTRING);
    EXPECT_NE(orvplat::ErrorMessage().find("\"OrvTest.Nothing\" is not registered"), std::string::npos);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    EXPECT_EQ(reg.Text(), before);

    // A damaged registry is a read failure, not a missing class.
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), "damaged"));
    IUnknown* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)),
              REGDB_E_READREGDB);
    EXPECT_NE(orvplat::ErrorMessage().find(reg.File() + " line 1"), std::string::npos) << orvplat::ErrorMessage();
    EXPECT_EQ(reg.Text(), "damaged");
}

TEST(GuidStringTest, OleFormsOfClassIds)
{
    OLECHAR buf[39];
    // The text takes 38 characters, 36 for digits and hyphens and 2 for braces, plus the
    // terminator. A buffer of 38 is thus one short and gives 0, while 39 fits and returns 39.
    EXPECT_EQ(StringFromGUID2(CLSID_TestObject, buf, 38), 0);
    EXPECT_EQ(StringFromGUID2(CLSID_TestObject, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), u"{6A1D2F30-5B7C-4E11-9A0B-112233445510}");
    CLSID back{};
    EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
    EXPECT_TRUE(IsEqualCLSID(back, CLSID_TestObject));
    // The same digits without braces are not accepted.
    EXPECT_EQ(CLSIDFromString(u"6A1D2F30-5B7C-4E11-9A0B-112233445510", &back), CO_E_CLASSSTRING);
    GUID a{}, b{};
    EXPECT_EQ(CoCreateGuid(&a), S_OK);
    EXPECT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_FALSE(IsEqualGUID(a, b));
    // The top four bits of Data3 hold the version, 4 for random GUIDs: a value such as 0x4E11
    // shifted right by 12 gives 4.
    EXPECT_EQ(a.Data3 >> 12, 4);
}

}  // namespace
