/*
 * Tests a type-library module from three sides: the registration tool run as a separate command,
 * the module's exported entry points called in process, and the library read back through ITypeLib
 * and ITypeInfo. The tests built on the fixture share a private registry file named by an
 * environment variable, which the child tool inherits, so what the tool writes is what the
 * in-process registry calls then read. The tables in the library test give the expected names,
 * counts and values, and compile-time checks hold the C++ enumerations to some of the same
 * numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OrvFdt2.h"
#include "platform/com/cocreate.h"
#include "platform/com/moduledata.h"
#include "platform/com/registry.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/fileio.h"
#include "platform/win32/text.h"
#include "tests/support/modulecall.h"

namespace {

// The same identifier as in kLibKey, here in binary form for the API calls and there as registry
// text; the two must be changed together.
inline constexpr GUID kLibid = {0x9f930d9d, 0xb16a, 0x4aab, {0xb2, 0x3d, 0xed, 0x03, 0xb7, 0x0b, 0x69, 0x95}};
const std::string kLibKey = "TypeLib\\{9F930D9D-B16A-4AAB-B23D-ED03B70B6995}";

// Each test gets its own temporary directory, so registrations cannot leak from one test to
// another or into the user's registry file.
class TypeLibModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/orvfdt-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // Only the name is fixed here; SetUp does not create the file.
        file = dir + "/registry.reg";
        ::setenv("ORVPLAT_REGISTRY", file.c_str(), 1);
        // The canonical path is absolute and free of symbolic links. The first test compares it
        // literally with the path the module registers for itself, so another spelling of the same
        // file would fail.
        module = std::filesystem::canonical(ORVFDT_MODULE).string();
    }
    void TearDown() override
    {
        ::unsetenv("ORVPLAT_REGISTRY");
        std::filesystem::remove_all(dir);
    }

    // Runs the registration tool; its exit code, and its output in *out.
    int Regsvr(const std::string& args, std::string* out = nullptr)
    {
        // The arguments are pasted in as they are, so callers put paths in single quotes
        // themselves. Standard error is merged into the output, which lets tests look for messages
        // on either stream.
        return orvtest::RunCommand(std::string("'") + REGSVR_PROGRAM + "' " + args + " 2>&1", out);
    }

    // Returns the raw registry file, so that a test can prove nothing changed by comparing the
    // text before and after.
    std::string Text() const
    {
        std::string t;
        orvplat::ReadFile(file, t);
        return t;
    }

    std::string dir, file, module;
};

// Goes through two full cycles, machine-wide and then per user. Each cycle must end with the
// library key gone, or the next checks would see leftovers.
TEST_F(TypeLibModuleTest, RegsvrRegistersTheLibraryWithTheModulePathAndRemovesIt)
{
    std::string out;
    ASSERT_EQ(Regsvr("'" + module + "'", &out), 0) << out;
    std::string v;
    // The null value name reads the key's default value. The path below the library key is version
    // 3.0, locale 0, platform win32.
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, kLibKey + "\\3.0\\0\\win32", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, module);
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, kLibKey + "\\3.0\\HELPDIR", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, std::filesystem::path(module).parent_path().string());
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, kLibKey + "\\3.0", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "OrvFdt2");
    // HKEY_CLASSES_ROOT is a merged view of the machine and user classes, so this check shows
    // which of the two a plain registration wrote to.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\" + kLibKey));
    // The lower-case LIBID finds the same registration.
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(kLibid, 3, 0, 0, &lib), S_OK) << orvplat::ErrorMessage();
    lib->Release();

    ASSERT_EQ(Regsvr("/u '" + module + "'", &out), 0) << out;
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, kLibKey));
    // Removal has to take the interface entries along, not just the TypeLib key.
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "Interface\\{0C702438-EB3C-4F17-B83E-549345953096}"));
    EXPECT_EQ(LoadRegTypeLib(kLibid, 3, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);

    ASSERT_EQ(Regsvr("/peruser '" + module + "'", &out), 0) << out;
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Software\\Classes\\" + kLibKey + "\\3.0\\0\\win32"));
    // The machine branch was emptied by the first /u, so a key found here could only come from the
    // /peruser run.
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\" + kLibKey));
    ASSERT_EQ(Regsvr("/u /peruser '" + module + "'", &out), 0) << out;
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, kLibKey));
}

// Exit codes tell the failures apart: 1 for bad usage, 3 for a module that cannot be loaded, 4 for
// a missing entry point, 5 when the registration itself fails.
TEST_F(TypeLibModuleTest, RegsvrReportsBadInputAndLeavesTheRegistryAsItWas)
{
    std::string out;
    // Registers first so that the comparison text has real content; an unwanted removal would then
    // show up as well as an unwanted addition.
    ASSERT_EQ(Regsvr("'" + module + "'", &out), 0) << out;
    const std::string before = Text();
    struct Case {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"", 1, "usage: regsvr"},
        {"-x '" + module + "'", 1, "unknown option -x"},
        {"'" + dir + "/missing.so'", 3, "cannot load " + dir + "/missing.so"},
        {"'" ORVTEST_BARE_MODULE "'", 4, "has no entry point DllRegisterServer"},
        {"/u '" ORVTEST_BARE_MODULE "'", 4, "has no entry point DllUnregisterServer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Regsvr(c.args, &out), c.code) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(Text(), before);
    }
    ASSERT_TRUE(orvplat::WriteFileAtomic(file, "ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER]\ngarbage\n"));
    EXPECT_EQ(Regsvr("'" + module + "'", &out), 5);
    EXPECT_NE(out.find("0x8002801C TYPE_E_REGISTRYACCESS"), std::string::npos) << out;
    EXPECT_NE(out.find(file + " line 3"), std::string::npos) << out;
    // A registry file that cannot be parsed must be left exactly as it is, not replaced by a fresh
    // one.
    EXPECT_EQ(Text(), "ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER]\ngarbage\n");
}

TEST_F(TypeLibModuleTest, TheModuleServesNoClassAndCanUnloadAtOnce)
{
    HMODULE h = LoadLibrary(module.c_str());
    ASSERT_NE(h, nullptr) << GetLastLoadError();
    auto canUnload = orvplat::ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(h, "DllCanUnloadNow"));
    auto getClass = orvplat::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(h, "DllGetClassObject"));
    ASSERT_NE(canUnload, nullptr);
    ASSERT_NE(getClass, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    // The fifth entry is the library's own identifier and the last is the null GUID; neither may
    // be taken for a class.
    const char* classes[] = {
        "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}", "{ADA5237E-BBEE-411D-AD46-51452599C73C}",
        "{3968DB92-B6FC-43BC-B90E-DA90AFD7A1B1}", "{D3BA6E51-45A7-435F-B3EE-7AAE104ACD93}",
        "{9f930d9d-b16a-4aab-b23d-ed03b70b6995}", "{00000000-0000-0000-0000-000000000000}",
    };
    for (const char* text : classes) {
        CLSID clsid;
        ASSERT_TRUE(orvplat::ParseGuid(text, clsid));
        for (const IID* iid : {&IID_IClassFactory, &IID_IUnknown}) {
            // Starts as a non-null dummy, so the null check below proves that the entry point
            // cleared the pointer on failure.
            void* p = reinterpret_cast<void*>(1);
            EXPECT_EQ(getClass(clsid, *iid, &p), CLASS_E_CLASSNOTAVAILABLE) << text;
            EXPECT_EQ(p, nullptr);
        }
    }
    // Asked again because the refused requests must not leave a reference that keeps the module
    // loaded.
    EXPECT_EQ(canUnload(), S_OK);

    // Besides the four entry points the module exports only its data blocks.
    EXPECT_EQ(GetProcAddress(h, "orv_this_module_anchor"), nullptr);
    // A string_view owns no text, so it is examined before FreeLibrary. The newline in each search
    // string ends the value: 1.1.2 would not match 1.1.20.
    std::string_view version;
    ASSERT_TRUE(orvplat::FindModuleData(h, "VERSION", 1, version));
    EXPECT_NE(version.find("InternalName=OrvFDTPS\n"), std::string::npos);
    EXPECT_NE(version.find("FileVersion=1.1.2\n"), std::string::npos);
    FreeLibrary(h);
}

// The expected shape of one enumeration. The values first and last belong to the first and last
// constants in library order, and count need not equal last - first + 1.
struct EnumShape {
    const char* name;
    const char* alias;  // "" when the enumeration has no second name
    UINT count;
    LONG first;
    LONG last;
};

TEST_F(TypeLibModuleTest, TheLibraryHoldsTheEnumerationsRecordsAndTheInterfaceIndex)
{
    const std::u16string path = orvplat::Utf8ToUtf16(module);
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(path.c_str(), &lib), S_OK) << orvplat::ErrorMessage();
    TLIBATTR* la = nullptr;
    lib->GetLibAttr(&la);
    EXPECT_TRUE(IsEqualGUID(la->guid, kLibid));
    EXPECT_EQ(la->wMajorVerNum, 3);
    EXPECT_EQ(la->wMinorVerNum, 0);
    EXPECT_EQ(la->lcid, 0u);
    EXPECT_EQ(la->syskind, SYS_WIN32);
    lib->ReleaseTLibAttr(la);

    // Finds a type by name. The count goes in as room for one match and comes back as the number
    // found; MEMBERID_NIL means the name is that of the type itself, not of a member. On success
    // the caller must release *out.
    auto find = [&](const char16_t* name, ITypeInfo** out) {
        std::u16string n(name);
        MEMBERID id = 0;
        USHORT count = 1;
        *out = nullptr;
        return SUCCEEDED(lib->FindName(n.data(), 0, out, &id, &count)) && count == 1 && id == MEMBERID_NIL;
    };
    // eDataStorageType runs without gaps from -1 to 58, hence 60 constants. DownloadBehaviour has
    // only 4 constants but ends at 5, because its values are 0, 1, 2 and 5.
    const EnumShape enums[] = {
        {"eDeviceCommand", "DeviceCommand", 23, 0, 22},
        {"databaseSource", "", 4, 0, 3},
        {"paramStatus", "", 15, 0, 14},
        {"eBusCategory", "BusCategory", 9, 0, 8},
        {"eDataStorageType", "DataStorageType", 60, -1, 58},
        {"eFDTApplicationId", "FDTApplicationId", 13, 0, 2048},
        {"CommunicationContent", "", 55, 0, 54},
        {"FDTCommunicationError", "", 10, 1, 10},
        {"eFDTOperationPhase", "FDTOperationPhase", 5, 0, 4},
        {"NavigationIcon", "", 16, 0, 15},
        {"FFDeviceType", "", 4, 0, 3},
        {"eStatusFlag", "StatusFlag", 4, 0, 3},
        {"eFDTUserLevel", "", 5, 0, 4},
        {"eFFConnectOption", "FFConnectOption", 3, 0, 2},
        {"eFFAbortIdentifier", "FFAbortIdentifier", 4, 0, 3},
        {"eFFLogicalStatus", "FFLogicalStatus", 4, 0, 3},
        {"eFFPhysicalStatus", "FFPhysicalStatus", 4, 0, 3},
        {"FFGetOdRequestType", "", 7, 0, 6},
        {"eFFResponseType", "FFResponseType", 5, 0, 4},
        {"eFFReasonCode", "FFReasonCode", 22, 0, 21},
        {"FFSmServiceID", "", 7, 0, 6},
        {"eSmFindTagQueryType", "SmFindTagQueryType", 3, 0, 2},
        {"ItemType", "", 2, 0, 1},
        {"ItemKind", "", 23, 0, 22},
        {"QualityBits", "", 17, 0, 16},
        {"eSeverityFlag", "severityFlag", 10, 0, 9},
        {"eProtocolParamLength", "protocolParamLength", 6, 0, 5},
        {"InheritState", "", 3, 0, 2},
        {"DownloadBehaviour", "", 4, 0, 5},
        {"UploadBehaviour", "", 3, 0, 5},
        {"eIndexGroup", "IndexGroup", 18, 0, 17},
        {"eDevParamMeaning", "DevParamMeaning", 11, 0, 10},
    };
    UINT enumCount = 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND k;
        lib->GetTypeInfoType(i, &k);
        enumCount += k == TKIND_ENUM;
    }
    // Together with the lookups by name below, equal totals mean that the library has no
    // enumeration missing from the table.
    EXPECT_EQ(enumCount, std::size(enums));
    for (const EnumShape& e : enums) {
        ITypeInfo* info = nullptr;
        const std::u16string name = orvplat::Utf8ToUtf16(e.name);
        ASSERT_TRUE(find(name.c_str(), &info)) << e.name;
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        EXPECT_EQ(ta->typekind, TKIND_ENUM) << e.name;
        // Stops the test on a mismatch, since e.count - 1 is used as an index just below.
        ASSERT_EQ(ta->cVars, e.count) << e.name;
        VARDESC* first = nullptr;
        VARDESC* last = nullptr;
        info->GetVarDesc(0, &first);
        info->GetVarDesc(e.count - 1, &last);
        EXPECT_EQ(first->lpvarValue->lVal, e.first) << e.name;
        EXPECT_EQ(last->lpvarValue->lVal, e.last) << e.name;
        info->Release();
        if (*e.alias) {
            const std::u16string alias = orvplat::Utf8ToUtf16(e.alias);
            // The second name must be an alias whose reference leads back to the enumeration, not
            // a separate copy of it.
            ASSERT_TRUE(find(alias.c_str(), &info)) << e.alias;
            info->GetTypeAttr(&ta);
            EXPECT_EQ(ta->typekind, TKIND_ALIAS) << e.alias;
            ITypeInfo* target = nullptr;
            ASSERT_EQ(info->GetRefTypeInfo(ta->tdescAlias.hreftype, &target), S_OK);
            BSTR targetName = nullptr;
            target->GetDocumentation(MEMBERID_NIL, &targetName, nullptr, nullptr, nullptr);
            EXPECT_EQ(orvplat::Utf8FromBstr(targetName), e.name);
            SysFreeString(targetName);
            target->Release();
            info->Release();
        }
    }

    // A null alias means that no second name is checked; otherwise only the existence of that name
    // is tested.
    struct Record {
        const char16_t* name;
        UINT fields;
        const char16_t* alias;
    } records[] = {{u"DeviceParameterDescriptor", 17, nullptr},
                   {u"sFDTUserInformation", 3, u"FDTUserInformation"},
                   {u"sDevCmdInfo", 12, u"DevCmdInfo"}};
    for (const Record& r : records) {
        ITypeInfo* info = nullptr;
        ASSERT_TRUE(find(r.name, &info));
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        EXPECT_EQ(ta->typekind, TKIND_RECORD);
        EXPECT_EQ(ta->cVars, r.fields);
        info->Release();
        if (r.alias) {
            ASSERT_TRUE(find(r.alias, &info));
            info->Release();
        }
    }
    ITypeInfo* bitmap = nullptr;
    ASSERT_TRUE(find(u"wireHBITMAP", &bitmap));
    TYPEATTR* ta = nullptr;
    bitmap->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_ALIAS);
    // The alias stands for a pointer type, not for a record directly.
    EXPECT_EQ(ta->tdescAlias.vt, VT_PTR);
    bitmap->Release();

    // The interface index: 51 interfaces, 37 of them dual.
    struct Itf {
        // Expected kind and direct base of a sample of interfaces, looked up by IID.
        const IID* iid;
        TYPEKIND kind;
        const char16_t* base;
    } itfs[] = {
        {&IID_IDtmOrvBO, TKIND_INTERFACE, u"IUnknown"},
        {&IID_IDtmOrvPO, TKIND_DISPATCH, u"IDispatch"},
        {&IID_IDtmOrvDebug, TKIND_DISPATCH, u"IDispatch"},
        {&IID_IXMLManager, TKIND_INTERFACE, u"IUnknown"},
        {&IID__Collection, TKIND_DISPATCH, u"IDispatch"},
        {&IID_IXMLPBDPV1CommunicationEx, TKIND_INTERFACE, u"IXMLPBDPV1Communication"},
    };
    for (const Itf& i : itfs) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*i.iid, &info), S_OK) << orvplat::GuidToString(*i.iid);
        info->GetTypeAttr(&ta);
        EXPECT_EQ(ta->typekind, i.kind);
        // In this sample, exactly the interfaces reported as TKIND_DISPATCH must carry the dual
        // flag.
        EXPECT_EQ((ta->wTypeFlags & TYPEFLAG_FDUAL) != 0, i.kind == TKIND_DISPATCH);
        HREFTYPE ref = 0;
        // Implemented type 0 of an interface is its base. It is reached in two steps, from index
        // to reference handle and from handle to type information.
        ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
        ITypeInfo* base = nullptr;
        ASSERT_EQ(info->GetRefTypeInfo(ref, &base), S_OK);
        BSTR baseName = nullptr;
        base->GetDocumentation(MEMBERID_NIL, &baseName, nullptr, nullptr, nullptr);
        EXPECT_EQ(orvplat::Utf8FromBstr(baseName), orvplat::Utf16ToUtf8(i.base));
        SysFreeString(baseName);
        base->Release();
        info->Release();
    }
    // Dual interfaces are counted in both totals, so 51 and 37 leave 14 interfaces that are not
    // dual.
    UINT interfaces = 0, duals = 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        lib->GetTypeInfo(i, &info);
        info->GetTypeAttr(&ta);
        interfaces += ta->typekind == TKIND_INTERFACE || ta->typekind == TKIND_DISPATCH;
        duals += (ta->wTypeFlags & TYPEFLAG_FDUAL) != 0;
        // A library without coclasses agrees with DllGetClassObject refusing the classes tried
        // above.
        EXPECT_NE(ta->typekind, TKIND_COCLASS);
        info->Release();
    }
    EXPECT_EQ(interfaces, 51u);
    EXPECT_EQ(duals, 37u);
    lib->Release();

    // The same library is in the .tlb file beside the module.
    const std::u16string beside = orvplat::Utf8ToUtf16(module.substr(0, module.size() - 3) + ".tlb");
    // The path is the module's with its last three characters replaced, so a module x.so is paired
    // with x.tlb.
    ASSERT_EQ(LoadTypeLib(beside.c_str(), &lib), S_OK) << orvplat::ErrorMessage();
    lib->GetLibAttr(&la);
    EXPECT_TRUE(IsEqualGUID(la->guid, kLibid));
    lib->ReleaseTLibAttr(la);
    lib->Release();
}

// The C++ declarations carry the same numbers as the library.
static_assert(DataEndInput == -1 && DataReal == 0 && dtUri == 58);
// The jump from 2 to 5 is why the table above expects 4 constants with a last value of 5.
static_assert(nodownload == 0 && onlyIfChanged == 1 && downloadEveryTime == 2 && nodownloadcmd == 5);
static_assert(noupload == 0 && uploadEveryTime == 1 && nouploadcmd == 5);
// These identifiers combine as bits: 20 is 16 + 4.
static_assert(fdtOfflineParameterize == 1 && fdtOnlineCompare == 2048 && (fdtDiagnosis | fdtObserve) == 20);
static_assert(bcHart == 2 && bcFFH1 == 3 && bcBeamlink2 == 8);
static_assert(statusGood == 4 && statusFailure == 8 && diagPassiv == 9);
static_assert(CMDcalibrateMode == 4 && CMDtableOpcodeEnd == 22);
// Four bytes match the 32-bit lVal through which the library test reads the constants.
static_assert(sizeof(eDataStorageType) == 4 && sizeof(DeviceCommand) == 4);
// Both names must denote the very same type; being convertible is not enough.
static_assert(std::is_same_v<DeviceCommand, eDeviceCommand> && std::is_same_v<FDTUserInformation, sFDTUserInformation>);

TEST(TypeLibEnumTest, EnumerationsAreSigned32BitIntegers)
{
    const eDataStorageType end = DataEndInput;
    EXPECT_EQ(static_cast<LONG>(end), -1);
    // Holds only with a signed underlying type; unsigned, -1 would turn into the largest value and
    // compare greater than 0.
    EXPECT_LT(end, DataReal);
    // The initializers follow the field order of the record, so this also fixes userLevel as its
    // first field.
    FDTUserInformation info{fdtMaintenance, VARIANT_TRUE, VARIANT_FALSE};
    EXPECT_EQ(info.userLevel, 2);
}

}  // namespace
