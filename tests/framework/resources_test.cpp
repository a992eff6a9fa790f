// Resource-library lists, the module-wide resource manager and the platform's resource
// chain reading the same satellites; the module binding; the product's English satellite.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework_fixture.h"
#include "platform/com/atlmodule.h"
#include "platform/com/cocreate.h"
#include "platform/com/typeinfo.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/fileio.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"

namespace {

using OrvFDT::DTMResourceDLLList;
using OrvFDT::ResourceManager;

const std::string kFixtures = std::string(ORV_FRAMEWORK_FIXTURES) + "/sat";

// The test program as the module: its state current, bound to the framework, with the
// product folder named for the test (or the installed layout when none is named).
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        com.m_hInst = module;
        OrvFDT::SetProductFolder(module, productFolder);
        ASSERT_TRUE(OrvFDT::Init(module));
    }
    void TearDown() override { OrvFDT::SetProductFolder(module, ""); }

    AFX_MAINTAIN_STATE2 moduleState{AfxGetStaticModuleState()};
    HINSTANCE module = ORV_THIS_MODULE();
    CAtlModule com;
    std::string productFolder = kFixtures;
};

// The string through the platform's door: CString::LoadString along the current state's chain.
std::string ChainString(UINT id)
{
    CString s;
    return s.LoadString(id) ? std::string(s) : std::string("(missing)");
}

std::string ManagerString(ResourceManager& manager, int id)
{
    CString s = "(missing)";
    manager.LoadString(id, s);
    return std::string(s);
}

class ResourceListTest : public ModuleTest {};

TEST_F(ResourceListTest, ManagerAndPlatformChainReadTheSameSatellite)
{
    ResourceManager manager;
    {
        DTMResourceDLLList list;
        ASSERT_TRUE(list.Add("orvfdtfix", &com, true, true));
        list.Attach(&manager);
        CString missing = "stale";
        ASSERT_TRUE(list.Load(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), &missing, true));
        EXPECT_EQ(missing, "");
        const HINSTANCE library = list.GetLibrary(0);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(orvplat::ResourceFilePath(library), kFixtures + "/orvfdtfix.en.xml");

        for (UINT id : {1u, 2u, 17u})
            EXPECT_EQ(ManagerString(manager, static_cast<int>(id)), ChainString(id)) << id;
        EXPECT_EQ(ManagerString(manager, 17), "Temperature in \xC2\xB0" "C");
        // Templates, icons and bitmaps come the same way.
        EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(850), RT_DIALOG), library);
        HINSTANCE holder = nullptr;
        ASSERT_NE(orvplat::FindDialogTemplateInChain(MAKEINTRESOURCE(850), &holder), nullptr);
        EXPECT_EQ(holder, library);

        // A missing id leaves the caller's text as it was, through both doors.
        CString text = "kept";
        EXPECT_FALSE(manager.LoadString(4711, text));
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(text.LoadString(4711));
    }
    // The list went with its owner: the satellite left the manager and the chain.
    EXPECT_EQ(manager.GetListCount(), 0);
    EXPECT_EQ(ManagerString(manager, 1), "(missing)");
    EXPECT_EQ(ChainString(1), "(missing)");
    EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCE(850), RT_DIALOG), nullptr);  // the state's own handle
    EXPECT_EQ(orvplat::FindResourceHolder(MAKEINTRESOURCE(850), RT_DIALOG), nullptr);
}

TEST_F(ResourceListTest, LanguagesFallBackToEnglish)
{
    struct Case {
        LONG language;
        bool languageSpecific;
        const char* one;  // string 1
        const char* two;  // string 2, only in the English file
        LANGID opened;
    } cases[] = {
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), true, "eins", "(missing)", LANG_GERMAN},
        {LANG_GERMAN, true, "eins", "(missing)", LANG_GERMAN},
        {LANG_FRENCH, true, "one", "only in English", LANG_ENGLISH},  // no French file
        {LANG_ENGLISH, true, "one", "only in English", LANG_ENGLISH},
        {LANG_GERMAN, false, "one", "only in English", LANG_ENGLISH},  // one file for all languages
        {0, true, "one", "only in English", LANG_ENGLISH},             // the user's language (English)
    };
    for (const Case& c : cases) {
        ResourceManager manager;
        DTMResourceDLLList list;
        list.Add("orvfdtfix", &com, true, c.languageSpecific);
        list.Attach(&manager);
        EXPECT_TRUE(list.Load(c.language, nullptr, false)) << c.language;
        EXPECT_EQ(PRIMARYLANGID(list.GetLibraryLanguage(0)), c.opened) << c.language;
        EXPECT_EQ(ManagerString(manager, 1), c.one) << c.language;
        EXPECT_EQ(ManagerString(manager, 2), c.two) << c.language;
        EXPECT_EQ(ChainString(1), c.one) << c.language;
    }
}

TEST_F(ResourceListTest, MissingRequiredLibrariesAreNamedAndFailTheLoad)
{
    ResourceManager manager;
    DTMResourceDLLList list;
    list.Add("orvfdtfix", &com, true, true);
    list.Add("orvfdtnone", &com, true, true);
    list.Add("orvfdtoptional", &com, false, true);
    list.Add("orvfdtbroken", &com, true, true);
    list.Attach(&manager);

    CString missing;
    {
        orvplat::ScopedLogCapture quiet;
        EXPECT_FALSE(list.Load(LANG_GERMAN, &missing, false));
        EXPECT_EQ(quiet.Lines(), 0) << quiet.Text();
    }
    EXPECT_EQ(missing, "orvfdtnone, orvfdtbroken");
    // The libraries that opened serve all the same.
    EXPECT_EQ(ManagerString(manager, 1), "eins");
    EXPECT_EQ(list.GetLibrary(1), nullptr);

    orvplat::ScopedLogCapture log;
    EXPECT_FALSE(list.Load(LANG_GERMAN, &missing, true));
    EXPECT_EQ(missing, "orvfdtnone, orvfdtbroken");
    EXPECT_NE(log.Text().find(kFixtures + "/orvfdtnone.de.xml"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("orvfdtbroken.en.xml:"), std::string::npos) << log.Text();  // file and line
    EXPECT_EQ(log.Text().find("orvfdtoptional"), std::string::npos) << log.Text();

    DTMResourceDLLList complete;
    complete.Add("orvfdtfix", &com, true, true);
    complete.Add("orvfdtoptional", &com, false, true);
    missing = "stale";
    EXPECT_TRUE(complete.Load(LANG_ENGLISH, &missing, true));
    EXPECT_EQ(missing, "");
}

TEST_F(ResourceListTest, ManagerKeepsNoListAndToleratesEitherEndingFirst)
{
    // Strings come from the lists in attach order, each list's libraries in entry order.
    auto manager = std::make_unique<ResourceManager>();
    auto first = std::make_unique<DTMResourceDLLList>();
    auto second = std::make_unique<DTMResourceDLLList>();
    first->Add("orvfdtfix", &com, true, true);
    second->Add("orvfdtsecond", &com, true, true);
    second->Add("orvfdtfix", &com, true, true);
    second->Attach(manager.get());
    first->Attach(manager.get());
    first->Attach(manager.get());  // once only
    EXPECT_EQ(manager->GetListCount(), 2);
    EXPECT_EQ(ManagerString(*manager, 1), "second one");
    EXPECT_EQ(ManagerString(*manager, 3), "only in the second library");

    // Both lists hold the same English file: one library, on the chain until the last goes.
    ASSERT_NE(first->GetLibrary(0), nullptr);
    EXPECT_EQ(first->GetLibrary(0), second->GetLibrary(1));
    second.reset();
    EXPECT_EQ(manager->GetListCount(), 1);
    EXPECT_EQ(ManagerString(*manager, 1), "one");
    EXPECT_EQ(ChainString(1), "one");
    EXPECT_EQ(ChainString(3), "(missing)");

    // A manager that ends first lets its lists go; they keep their libraries.
    manager.reset();
    EXPECT_EQ(first->GetResourceManager(), nullptr);
    CString text;
    EXPECT_TRUE(first->LoadString(1, text));
    EXPECT_EQ(text, "one");
    ResourceManager other;
    first->Attach(&other);
    EXPECT_TRUE(other.IsAttached(first.get()));
    first->Attach(nullptr);
    EXPECT_EQ(other.GetListCount(), 0);
    first.reset();
    EXPECT_EQ(ChainString(1), "(missing)");
}

TEST_F(ResourceListTest, AttachingLoadsAListThatWasNeverLoaded)
{
    // A business object only attaches its list; its texts are there at once, through both doors.
    ResourceManager manager;
    DTMResourceDLLList list;
    list.Add("orvfdtfix", &com, true, true);
    EXPECT_FALSE(list.IsLoaded());
    list.Attach(&manager);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(ManagerString(manager, 2), "only in English");
    EXPECT_EQ(ChainString(2), "only in English");
    // A later load for the object's language replaces it.
    EXPECT_TRUE(list.Load(LANG_GERMAN));
    EXPECT_EQ(ManagerString(manager, 1), "eins");
    EXPECT_EQ(ChainString(2), "(missing)");
}

// ---- the module binding

class ModuleBindingTest : public ModuleTest {
protected:
    ModuleBindingTest() { productFolder.clear(); }
};

TEST_F(ModuleBindingTest, InstalledLayoutPutsTheProductFolderBesideTheModule)
{
    const std::string install = OrvFDT::GetInstallFolder(module);
    EXPECT_EQ(install, orvplat::ModuleFolder(module));
    EXPECT_TRUE(OrvFDT::IsInitialized(module));
    EXPECT_EQ(OrvFDT::GetModuleStateOf(module), AfxGetStaticModuleState());
    // The build gives programs and modules the product folder as installed.
    const std::string product = OrvFDT::GetProductFolder(module);
    EXPECT_EQ(product, install + "/sdrx730");
    EXPECT_TRUE(std::filesystem::exists(product + "/qlm730hartdevparameter.xml"));

    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"sdrx730\\def734sa_h", product + "/def734sa_h"},
        {"sdrx730.chm", install + "/sdrx730.chm"},
        {"/tmp/x.xml", "/tmp/x.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvFDT::ResolveInstallPath(module, c.name), c.path) << c.name;

    // A product folder named for a module running elsewhere takes the product's names.
    OrvFDT::SetProductFolder(module, kFixtures);
    EXPECT_EQ(OrvFDT::GetProductFolder(module), kFixtures);
    EXPECT_EQ(OrvFDT::ResolveInstallPath(module, "sdrx730\\def734sa_h"), kFixtures + "/def734sa_h");
}

TEST_F(ModuleBindingTest, LibraryConstantsNameRegisteredLibraries)
{
    char tmpl[] = "/tmp/orvfdt-libid-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    ::setenv("ORVPLAT_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    for (const char* path : {ORVFDT_MODULE, FDT100_MODULE}) {
        HMODULE h = LoadLibrary(path);
        ASSERT_NE(h, nullptr) << path;
        auto reg = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg(), S_OK) << path;
        FreeLibrary(h);
    }
    // The module asks for version 1.0 of both: the type information of its debug interface
    // and of the dual FDT interfaces.
    const struct {
        const GUID& libid;
        const IID& iid;
    } asks[] = {{OrvFDT::LIBID_ORVFDT, IID_IDtmOrvDebug}, {OrvFDT::LIBID_FDT100, IID_IDtm}};
    for (const auto& a : asks) {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(orvplat::GetRegisteredTypeInfo(a.libid, 1, 0, a.iid, &info), S_OK);
        if (info)
            info->Release();
    }
    EXPECT_TRUE(IsEqualGUID(OrvFDT::LIBID_ORVFDT, LIBID_OrvFdt2));
    ::unsetenv("ORVPLAT_REGISTRY");
    std::filesystem::remove_all(dir);
}

// ---- the product's English satellite, found as installed

class ProductSatelliteTest : public ModuleTest {
protected:
    ProductSatelliteTest() { productFolder.clear(); }
    void SetUp() override
    {
        ModuleTest::SetUp();
        list.Add("orvfdtqlm730", &com, true, true);
        list.Attach(&manager);
        CString missing;
        ASSERT_TRUE(list.Load(LANG_ENGLISH, &missing, true)) << missing.GetString();
    }
    CString Text(int id)
    {
        CString s;
        EXPECT_TRUE(manager.LoadString(id, s)) << id;
        return s;
    }
    ResourceManager manager;
    DTMResourceDLLList list;
};

TEST_F(ProductSatelliteTest, EveryFrameworkAndDeviceIdExistsThroughBothDoors)
{
    // Messages of the framework and the device hooks, the device-status texts, the coded lists
    // of the document.
    std::vector<int> ids = {34702, 34723, 34726, 27818, 27895, 28565, 28641, 35035, 35044,
                            27965, 27968, 27970, 28595};
    for (int id : {28344, 28419, 28445, 28345, 28420, 28446, 28333, 28408, 28434, 28335, 28410, 28436, 28336, 28411,
                   28437, 28598, 28599, 28600, 28340, 28415, 28438, 28337, 28412, 28439, 28338, 28413, 28440})
        ids.push_back(id);
    for (int id = 28513; id <= 28560; ++id)
        ids.push_back(id);
    for (int id : {28618, 28619, 28620, 28649, 28650, 28651})
        ids.push_back(id);
    for (int id = 28662; id <= 28673; ++id)
        ids.push_back(id);
    for (int id : ids) {
        const CString viaManager = Text(id);
        EXPECT_FALSE(viaManager.IsEmpty()) << id;
        EXPECT_EQ(std::string(viaManager), ChainString(static_cast<UINT>(id))) << id;
    }
}

TEST_F(ProductSatelliteTest, CodedListsHoldWhatTheirReadersLookFor)
{
    // Presets are the variant names exactly: default file names are built from them.
    const CString presets = Text(27895);
    for (int code : {12, 18}) {
        const CString variant = OrvFDT::ResourceTokenizerWithCode(code, presets);
        EXPECT_TRUE(variant == "734SA" || variant == "734SB") << variant.GetString();
        for (const char* suffix : {"_h", "_i", "_f", ""}) {
            const std::string name = "sdrx730\\def" + std::string(variant) + suffix;
            EXPECT_TRUE(std::filesystem::exists(OrvFDT::ResolveInstallPath(module, name.c_str()))) << name;
        }
    }
    EXPECT_EQ(OrvFDT::ResourceTokenizer(12, Text(27818)), "734SA");
    EXPECT_EQ(OrvFDT::ResourceTokenizer(18, Text(27818)), "734SB");
    // The classification names the variant in parentheses; the defaults' text is code 12's.
    EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(12, Text(28641)), "Level (734SA)");
    EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(18, Text(28641)), "Level (734SB)");
    EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(13, Text(28641)), "");

    const char* blocks[] = {"RB", "TB", "AI", "AI2", "PID", "IS", "OS", "AR"};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(i, Text(28565)), blocks[i - 1]);
        EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode(blocks[i - 1], Text(28565)), i);
    }
    // Mode codes: the smaller code is the stronger requirement; names as the device renders them.
    const struct {
        const char* mode;
        int code;
    } modes[] = {{"OOS", 1}, {"Man", 8}, {"Auto", 16}, {"Cas", 32}, {"RCas", 64}, {"ROut", 128}};
    for (const auto& m : modes)
        EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode(m.mode, Text(35044)), m.code) << m.mode;
    EXPECT_EQ(Text(35035), " | ");

    // Units by their HART and fieldbus codes; the names the unit conversions compare.
    const struct {
        int id;
        int code;
        const char* unit;
    } units[] = {{27965, 57, "%"},     {27965, 68, "N"},     {27965, 61, "kg"},   {27965, 45, "meters"},
                 {27965, 7, "bar"},    {27968, 1342, "%"},   {27968, 1120, "N"},  {27968, 1088, "kg"},
                 {27970, 32, "\xC2\xB0" "C"}, {27970, 33, "\xC2\xB0" "F"}, {28595, 1001, "\xC2\xB0" "C"},
                 {28595, 1002, "\xC2\xB0" "F"}, {27966, 68, "N"},   {27969, 1120, "N"}};
    for (const auto& u : units)
        EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(u.code, Text(u.id)), u.unit) << u.id << " " << u.code;
}

}  // namespace
