// Registration of the device module: its classes, categories, ProgIDs and type library as a
// frame finds them, and their removal.
#include <algorithm>

#include "dtm_fixture.h"

namespace {

using dtmtest::RegisteredModule;

// The identifiers are kept as text in the braced upper-case form because registry values such as a
// ProgID's CLSID entry are compared with them character by character.
const char* const kQLM730 = "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}";
const char* const kQLM730I = "{ADA5237E-BBEE-411D-AD46-51452599C73C}";
const char* const kPO = "{3968DB92-B6FC-43BC-B90E-DA90AFD7A1B1}";
const char* const kPO2 = "{D3BA6E51-45A7-435F-B3EE-7AAE104ACD93}";
const char* const kLibKey = "TypeLib\\{EF4448E4-CDE2-458B-83A3-8D0C32D93F5C}";

constexpr CATID kFdtDtm = {0x036D1490, 0x387B, 0x11D4, {0x86, 0xE1, 0x00, 0xE0, 0x98, 0x72, 0x70, 0xB9}};
constexpr CATID kFdtDtmDevice = {0x036D1491, 0x387B, 0x11D4, {0x86, 0xE1, 0x00, 0xE0, 0x98, 0x72, 0x70, 0xB9}};
constexpr CATID kHart = {0x036D1498, 0x387B, 0x11D4, {0x86, 0xE1, 0x00, 0xE0, 0x98, 0x72, 0x70, 0xB9}};
constexpr CATID kBeamlink2 = {0xe0c4ef39, 0x1cb7, 0x4e15, {0x8b, 0x6f, 0xf4, 0xcd, 0x5e, 0x29, 0x0f, 0x2d}};
constexpr CATID kFFH1 = {0x036D1691, 0x387B, 0x11D4, {0x86, 0xE1, 0x00, 0xE0, 0x98, 0x72, 0x70, 0xB9}};

std::string Read(const std::string& path, const char* value = nullptr)
{
    std::string v;
    return orvplat::RegReadString(HKEY_CLASSES_ROOT, path, value, v) == ERROR_SUCCESS ? v : std::string("<none>");
}

// Asks for the classes that carry all three categories together. Both DTMs are in the first two,
// so the bus category alone decides: HART has to give one class, not two. A failed query is
// reported here but doesn't stop the test; the caller then compares whatever was found.
std::vector<CLSID> DeviceDtmsOn(const CATID& bus)
{
    std::vector<CLSID> found;
    EXPECT_EQ(orvplat::ClassesOfCategories({kFdtDtm, kFdtDtmDevice, bus}, found), S_OK);
    return found;
}

TEST_F(RegisteredModule, AFrameFindsEachDtmUnderItsBusAndNoneUnderFieldbus)
{
    // The whole list is compared, so a second class or a duplicate under the bus fails as surely
    // as a missing one.
    EXPECT_EQ(DeviceDtmsOn(kHart), std::vector<CLSID>{CLSID_QLM730});
    EXPECT_EQ(DeviceDtmsOn(kBeamlink2), std::vector<CLSID>{CLSID_QLM730I});
    // A bus without a device has to give S_OK and an empty list, since the helper checks the
    // result code as well.
    EXPECT_TRUE(DeviceDtmsOn(kFFH1).empty());
    // The presentation objects are no DTMs.
    std::vector<CLSID> dtms;
    orvplat::ClassesOfCategories({kFdtDtm}, dtms);
    // The module registers four classes; the two presentation objects must stay out of this count,
    // or a frame would offer them as devices.
    EXPECT_EQ(dtms.size(), 2u);

    // The category names stand under the class, the Beamlink2 identifier as the script has it.
    const std::string cats = std::string("CLSID\\") + kQLM730I + "\\Implemented Categories\\";
    EXPECT_EQ(Read(cats + "{036D1490-387B-11D4-86E1-00E0987270B9}"), "FDT DTM");
    EXPECT_EQ(Read(cats + "{036D1491-387B-11D4-86E1-00E0987270B9}"), "FDT DTM Device");
    EXPECT_EQ(Read(cats + "{e0c4ef39-1cb7-4e15-8b6f-f4cd5e290f2d}"), "FDT FIELDBUS Beamlink2");
}

// Follows the links in both directions: from the class to its ProgIDs, and from each ProgID back
// to the class. A frame may enter at either end, so one broken link is enough to lose the class.
TEST_F(RegisteredModule, ClassKeysCarryTheProgIdsTheServerAndTheTypeLibrary)
{
    struct Case {
        const char* clsid;
        const char* progId;
        const char* viProgId;
    } cases[] = {
        {kQLM730, "Orvfdtqlm730_3l.QLM730.1", "Orvfdtqlm730_3l.QLM730"},
        {kQLM730I, "Orvfdtqlm730_3l.QLM730I.1", "Orvfdtqlm730_3l.QLM730I"},
        {kPO, "Orvfdtqlm730_3l.QLM730POOCX.1", "Orvfdtqlm730_3l.QLM730POOCX"},
        {kPO2, "Orvfdtqlm730_3l.QLM730PO2OCX.1", "Orvfdtqlm730_3l.QLM730PO2OCX"},
    };
    for (const Case& c : cases) {
        const std::string key = std::string("CLSID\\") + c.clsid;
        // The class key's own default value is the version-independent ProgID, the same text as in
        // its VersionIndependentProgID subkey.
        EXPECT_EQ(Read(key), c.viProgId);
        EXPECT_EQ(Read(key + "\\ProgID"), c.progId);
        EXPECT_EQ(Read(key + "\\VersionIndependentProgID"), c.viProgId);
        EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\Programmable")) << c.clsid;
        EXPECT_EQ(Read(key + "\\InprocServer32"), dtmtest::ModulePath());
        EXPECT_EQ(Read(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Read(key + "\\TypeLib"), "{EF4448E4-CDE2-458B-83A3-8D0C32D93F5C}");
        EXPECT_EQ(Read(std::string(c.progId) + "\\CLSID"), c.clsid);
        EXPECT_EQ(Read(std::string(c.viProgId) + "\\CLSID"), c.clsid);
        // CurVer leads from the name without a version to the one with it, for example from
        // Orvfdtqlm730_3l.QLM730 to Orvfdtqlm730_3l.QLM730.1.
        EXPECT_EQ(Read(std::string(c.viProgId) + "\\CurVer"), c.progId);
        // COM's own lookup has to succeed on these keys too; which class the name leads to is
        // compared as text above.
        CLSID clsid = CLSID_NULL;
        EXPECT_EQ(CLSIDFromProgID(orvplat::Utf8ToUtf16(c.viProgId).c_str(), &clsid), S_OK);
    }
    // The presentation objects are controls.
    for (const auto& [clsid, bitmap] : {std::pair{kPO, "117"}, std::pair{kPO2, "113"}}) {
        const std::string key = std::string("CLSID\\") + clsid;
        EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\Control"));
        EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\Insertable"));
        // The value is the module path, a comma, a blank and the bitmap's resource number, so the
        // blank after the comma matters to this comparison.
        EXPECT_EQ(Read(key + "\\ToolboxBitmap32"), dtmtest::ModulePath() + ", " + bitmap);
        EXPECT_EQ(Read(key + "\\MiscStatus"), "0");
        // The subkey 1 is the entry for the content aspect and takes precedence over the general
        // value 0 of its parent key.
        EXPECT_EQ(Read(key + "\\MiscStatus\\1"), "131473");
        EXPECT_EQ(Read(key + "\\Version"), "1.0");
        EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\Implemented Categories"));
    }
    // The module's own type library.
    EXPECT_EQ(Read(std::string(kLibKey) + "\\3.0"), "OrvFDTQLM730 Typbibliothek");
    EXPECT_EQ(Read(std::string(kLibKey) + "\\3.0\\0\\win32"), dtmtest::ModulePath());
    // Loading by identifier and version goes through the registry entries just read, so this shows
    // that they lead to a loadable library. The steps that yield a pointer use ASSERT because the
    // next line dereferences it.
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_ORVFDTQLM730Lib, 3, 0, 0, &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 8u);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID_IQLM730I, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // The dispatch interface is declared without any methods of its own.
    EXPECT_EQ(attr->cFuncs, 0);
    // The attributes belong to the type info and must be given back before it is released; these
    // raw pointers are not released by themselves.
    info->ReleaseTypeAttr(attr);
    info->Release();
    lib->Release();
}

// Starts from the registered module, spoils one class key, registers again, then unregisters. The
// order matters: the stray category has to be there before the second registration, and the
// removal is checked last because it takes away what the earlier checks read.
TEST_F(RegisteredModule, RegisteringTwiceKeepsOneCategorySetAndUnregisteringKeepsTheClsidKey)
{
    // A stray category under the class goes when the key is made again.
    const std::string cats = std::string("CLSID\\") + kQLM730 + "\\Implemented Categories";
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CLASSES_ROOT, cats + "\\{00000000-1111-2222-3333-444444444444}", nullptr,
                                      "stray"),
              ERROR_SUCCESS);
    std::string out;
    ASSERT_EQ(dtmtest::Regsvr("", &out), 0) << out;
    std::vector<std::string> names;
    ASSERT_EQ(orvplat::RegSubKeyNames(HKEY_CLASSES_ROOT, cats, names), ERROR_SUCCESS);
    // Three are left: DTM, DTM device and the HART bus. Had the stray key survived, there would be
    // four.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(DeviceDtmsOn(kHart), std::vector<CLSID>{CLSID_QLM730});

    ASSERT_EQ(dtmtest::Regsvr("/u", &out), 0) << out;
    for (const char* clsid : {kQLM730, kQLM730I, kPO, kPO2})
        EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid)) << clsid;
    for (const char* progId : {"Orvfdtqlm730_3l.QLM730.1", "Orvfdtqlm730_3l.QLM730", "Orvfdtqlm730_3l.QLM730I.1",
                               "Orvfdtqlm730_3l.QLM730I", "Orvfdtqlm730_3l.QLM730POOCX.1",
                               "Orvfdtqlm730_3l.QLM730POOCX", "Orvfdtqlm730_3l.QLM730PO2OCX.1",
                               "Orvfdtqlm730_3l.QLM730PO2OCX"})
        EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, progId)) << progId;
    // The type library goes with the classes, at the level of its identifier and not just its
    // version 3.0.
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, kLibKey));
    // Removal has to stop at the module's own subkeys. Deleting the parent CLSID key would take
    // every other class on the machine with it.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(DeviceDtmsOn(kHart).empty());
    // The interface libraries registered beside the module stay.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\{3B88DF66-AF44-4789-A24D-6E11C92AF260}"));
}

}  // namespace
