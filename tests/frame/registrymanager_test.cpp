// The frame's registration installs the registry manager with the product's modules: callers
// create it by either ProgID; after unregistration they find none and go on without it.
#include "OrvFdt2.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "tests/frame/frame_fixture.h"

namespace {

using frametest::FrameTest;

// Looks the ProgID up first and hands a failure of that step back unchanged, so a caller can tell
// a name that is not registered (CO_E_CLASSSTRING) from a class that is registered but cannot be
// created.
HRESULT CreateByProgId(const char16_t* progId, REFIID iid, IUnknown** out)
{
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(progId, &clsid);
    return FAILED(hr) ? hr : CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(out));
}

TEST_F(FrameTest, RegistrationMakesTheRegistryManagerCreatableByBothProgIds)
{
    CComPtr<IUnknown> manager, manager2;
    ASSERT_EQ(CreateByProgId(u"OrvFDTCOM_3l.RegistryManager", IID_IRegistryManager, &manager), S_OK)
        << orvplat::ErrorMessage();
    ASSERT_EQ(CreateByProgId(u"OrvFDTCOM_3l.RegistryManager2", IID_IRegistryManager2, &manager2), S_OK)
        << orvplat::ErrorMessage();
    CComBSTR help;
    // The cast holds because the object was asked for with IID_IRegistryManager, so the pointer
    // kept as IUnknown is that interface.
    EXPECT_EQ(static_cast<IRegistryManager*>(manager.p)->HelpPath(&help), S_OK);
    EXPECT_NE(orvplat::Utf8FromBstr(help).find("/OrvFDT/Help"), std::string::npos);
    // Both references go before the unregistration, so no object held by this test keeps the
    // module in use when CoFreeUnusedLibraries runs.
    manager.Release();
    manager2.Release();

    const frametest::RunResult r = Frame(std::string("unregister --product '") + PRODUCT_MODULES + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("/OrvFDTCOM_3l.so\n"), std::string::npos) << r.out;
    CoFreeUnusedLibraries();
    CComPtr<IUnknown> none;
    EXPECT_EQ(CreateByProgId(u"OrvFDTCOM_3l.RegistryManager", IID_IRegistryManager, &none), CO_E_CLASSSTRING);
}

}  // namespace
