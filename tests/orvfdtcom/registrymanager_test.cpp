// The registry manager as its callers and an installer meet it: registration by script, the
// folders and the log mask from the registry, both invoke kinds through IDispatch, and the
// factory-tool access code kept in a file of its owner's only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "OrvFdt2.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/win32/fileio.h"
#include "platform/win32/platlog.h"
#include "tests/support/registrymanager.h"

namespace {

using orvtest::kRegistryManagerSettings;
using orvtest::RegistryManagerSetup;

// Creates an object the way an outside caller does, from ProgID to class id to instance. On
// failure the pointer is null and result, when given, receives the code of the step that failed.
template <class I>
CComPtr<I> CreateByProgId(const char16_t* progId, HRESULT* result = nullptr)
{
    CComPtr<I> p;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    // An unknown ProgID stops here, so its own error code is reported and not one from
    // CoCreateInstance with an empty class id.
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ::orvplat::UuidOf<I>::value, reinterpret_cast<void**>(&p));
    if (result)
        *result = hr;
    return p;
}

// Each call creates an object anew, so whatever a second call can read back must have been stored
// outside the first object.
CComPtr<IRegistryManager> Manager() { return CreateByProgId<IRegistryManager>(u"OrvFDTCOM_3l.RegistryManager"); }
CComPtr<IRegistryManager2> Manager2() { return CreateByProgId<IRegistryManager2>(u"OrvFDTCOM_3l.RegistryManager2"); }

// One member through IDispatch without arguments; the answer in *result.
HRESULT InvokeGet(IDispatch* disp, DISPID id, WORD flags, VARIANT* result)
{
    // No arguments and no named arguments: the members invoked this way hand back their value
    // through result alone.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return disp->Invoke(id, IID_NULL, 0, flags, &none, result, nullptr, nullptr);
}

std::string Utf8(BSTR b) { return orvplat::Utf8FromBstr(b); }

// Reads the registry file as raw text, so that one search covers keys, value names and data
// together.
std::string RegistryText(const std::string& dir)
{
    std::string text;
    orvplat::ReadFile(dir + "/registry.reg", text);
    return text;
}

// Follows the registration as COM does, from ProgID to CLSID to server path, then unregisters the
// module and checks which keys are gone and which one stays.
TEST(RegistryManagerModule, RegistersBothProgIdsAndTheInstallationsFoldersAndUnregistersThemKeepingTheUsersMask)
{
    RegistryManagerSetup setup;
    std::string clsid;
    ASSERT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, "OrvFDTCOM_3l.RegistryManager\\CLSID", nullptr, clsid), ERROR_SUCCESS);
    std::string server;
    ASSERT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", nullptr, server), ERROR_SUCCESS);
    // The two paths may be spelled differently, for instance through a symbolic link, so their
    // canonical forms are compared.
    EXPECT_EQ(std::filesystem::canonical(server), std::filesystem::canonical(ORVFDTCOM_MODULE));
    std::string curVer;
    // CurVer leads from the version-independent ProgID to the versioned one, here with the suffix
    // .1.
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, "OrvFDTCOM_3l.RegistryManager2\\CurVer", nullptr, curVer), ERROR_SUCCESS);
    EXPECT_EQ(curVer, "OrvFDTCOM_3l.RegistryManager2.1");

    // The installation's folders beside the module, the user's in the user's data folder.
    const std::string install = std::filesystem::path(server).parent_path().string() + "/OrvFDT";
    const std::string data = setup.dir + "/data/OrvFDT";
    const std::vector<std::pair<const char*, std::string>> folders = {
        {"XMLOrvFDTPath", install + "/XML"},
        {"HelpPath", install + "/Help"},
        {"LogfilePath", data + "/Log"},
        {"AppDataPath", data},
    };
    for (const auto& [name, expected] : folders) {
        std::string folder;
        EXPECT_EQ(orvplat::RegReadString(HKEY_LOCAL_MACHINE, kRegistryManagerSettings, name, folder), ERROR_SUCCESS) << name;
        EXPECT_EQ(folder, expected) << name;
    }

    // Storing a mask first gives the user's settings key something to hold; the check after
    // unregistering relies on it.
    ASSERT_EQ(Manager2()->SetLogMask(0x1011), S_OK);
    ASSERT_EQ(orvtest::CallEntry(ORVFDTCOM_MODULE, "DllUnregisterServer"), S_OK);
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "OrvFDTCOM_3l.RegistryManager"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "OrvFDTCOM_3l.RegistryManager2.1"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + clsid));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, kRegistryManagerSettings));
    // The same key path is used under two roots. Unregistering removes the machine's settings but
    // leaves the user's, where the log mask is kept.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, kRegistryManagerSettings));
    HRESULT hr = S_OK;
    // hr starts as S_OK, so CO_E_CLASSSTRING can only come from the ProgID lookup, which no longer
    // finds the class.
    EXPECT_FALSE(CreateByProgId<IRegistryManager>(u"OrvFDTCOM_3l.RegistryManager", &hr));
    EXPECT_EQ(hr, CO_E_CLASSSTRING);
}

TEST(RegistryManagerModule, AnswersEachFolderFromTheRegistryThroughItsVtableAndBothInvokeKinds)
{
    RegistryManagerSetup setup;
    // Ties together the three ways to one folder: its registry value name, its dispatch id and its
    // vtable member. A new folder needs all three in one row.
    struct Folder {
        const char* name;
        DISPID id;
        HRESULT (STDMETHODCALLTYPE IRegistryManager::*get)(BSTR*);
    };
    const Folder folders[] = {
        {"XMLOrvFDTPath", 2, &IRegistryManager::XMLOrvFDTPath},
        {"HelpPath", 3, &IRegistryManager::HelpPath},
        {"LogfilePath", 4, &IRegistryManager::LogfilePath},
        {"AppDataPath", 13, &IRegistryManager::AppDataPath},
    };
    // Every folder gets a path with its own name in it, so an answer taken from the wrong value is
    // noticed. The Ä checks that text outside ASCII survives the way through the registry and
    // BSTR.
    for (const Folder& f : folders)
        RegistryManagerSetup::SetFolder(f.name, std::string("/srv/orvfdt/") + f.name + "/Ä");

    CComPtr<IRegistryManager> manager = Manager();
    ASSERT_TRUE(manager);
    for (const Folder& f : folders) {
        const std::string expected = std::string("/srv/orvfdt/") + f.name + "/Ä";
        CComBSTR path;
        // Calls the vtable member that the row points to; manager is dereferenced first because
        // the .* operator needs the object itself.
        EXPECT_EQ(((*manager).*f.get)(&path), S_OK) << f.name;
        EXPECT_EQ(Utf8(path), expected) << f.name;
        // Automation callers may ask for a value as a method, as a property, or with both flags
        // set when their syntax cannot tell the two apart. All three must give the same text.
        for (WORD flags : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}) {
            CComVariant result;
            EXPECT_EQ(InvokeGet(manager, f.id, flags, &result), S_OK) << f.name << " flags " << flags;
            EXPECT_EQ(result.vt, VT_BSTR);
            EXPECT_EQ(Utf8(result.bstrVal), expected) << f.name << " flags " << flags;
        }
    }
}

// Separates two conditions: a value that does not exist counts as an empty folder and succeeds,
// while a value of the wrong registry type is an error.
TEST(RegistryManagerModule, AMissingFolderIsEmptyAndOneThatIsNoTextFails)
{
    RegistryManagerSetup setup;
    // Removes the whole settings key and not just one value, so HelpPath is read with even its key
    // absent.
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, kRegistryManagerSettings), ERROR_SUCCESS);
    CComPtr<IRegistryManager> manager = Manager();
    ASSERT_TRUE(manager);
    CComBSTR path;
    EXPECT_EQ(manager->HelpPath(&path), S_OK);
    EXPECT_EQ(Utf8(path), "");

    HKEY key = nullptr;
    // The key was deleted above and has to be created again before a value can be set in it.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRegistryManagerSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    // Stores a number where the folder text is expected; 4 is the size in bytes of a REG_DWORD.
    ASSERT_EQ(RegSetValueEx(key, "AppDataPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    BSTR bad = nullptr;
    // On failure the output stays null, so the caller has no string to free.
    EXPECT_TRUE(FAILED(manager->AppDataPath(&bad)));
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(manager->AppDataPath(nullptr), E_POINTER);
}

TEST(RegistryManagerModule, StoresTheLogMaskForTheUserAndRejectsAStoredValueThatIsNoNumber)
{
    RegistryManagerSetup setup;
    CComPtr<IRegistryManager2> manager = Manager2();
    ASSERT_TRUE(manager);
    // 99 is a marker: reading 0 afterwards shows that the call wrote the default and did not just
    // leave the variable alone.
    ULONG mask = 99;
    EXPECT_EQ(manager->logmask(&mask), S_OK);
    EXPECT_EQ(mask, 0u);  // nothing stored yet

    ASSERT_EQ(manager->SetLogMask(0x10037), S_OK);
    // The object that stored the mask is released before the next one is made, so the value has to
    // come from the registry.
    manager.Release();
    // A new object per use finds what the earlier one stored, also through IDispatch.
    manager = Manager2();
    EXPECT_EQ(manager->logmask(&mask), S_OK);
    EXPECT_EQ(mask, 0x10037u);
    for (WORD flags : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET)}) {
        CComVariant result;
        // Dispatch ids belong to their interface: 2 is the log mask on IRegistryManager2 but
        // XMLOrvFDTPath on IRegistryManager.
        ASSERT_EQ(InvokeGet(manager, 2, flags, &result), S_OK);
        EXPECT_EQ(result.vt, VT_UI4);
        EXPECT_EQ(result.ulVal, 0x10037u);
    }

    // Writes text past the manager, as an edit of the registry by hand would. It is not read as 0:
    // the call fails and leaves the caller's 5 in place.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CURRENT_USER, kRegistryManagerSettings, "LogMask", "all"), ERROR_SUCCESS);
    mask = 5;
    EXPECT_TRUE(FAILED(manager->logmask(&mask)));
    EXPECT_EQ(mask, 5u);
}

// Checks where the access code ends up as well as that it can be read back: in one file with
// owner-only permissions, and neither in the registry text nor in the captured log.
TEST(RegistryManagerModule, KeepsTheAccessCodeInAFileOnlyItsOwnerMayReadAndNeverInTheRegistryOrTheLog)
{
    RegistryManagerSetup setup;
    CComPtr<IRegistryManager2> manager = Manager2();
    ASSERT_TRUE(manager);
    CComBSTR code;
    // With no code stored yet the call succeeds with an empty text, so callers need not treat a
    // first use as an error.
    EXPECT_EQ(manager->FToolAccess(&code), S_OK);
    EXPECT_EQ(Utf8(code), "");

    // The capture starts before the first write, so it covers both writes and the read that
    // follows.
    orvplat::ScopedLogCapture log;
    ASSERT_EQ(manager->SetFToolAccess(CComBSTR("K7-secret-4711")), S_OK);
    const std::string file = setup.dir + "/profile/OrvFDTCOM_3l.access";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask 0777 drops the file type bits of st_mode; 0600 then means read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file that someone opened up is replaced by one for the owner only.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // Writing into the existing file would leave its mode at 0644, so the second write must bring
    // the permissions back as well as change the code.
    ASSERT_EQ(manager->SetFToolAccess(CComBSTR("K8-secret-0815")), S_OK);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CComBSTR back;
    EXPECT_EQ(manager->FToolAccess(&back), S_OK);
    EXPECT_EQ(Utf8(back), "K8-secret-0815");
    // Both codes contain the word "secret", so one search finds either of them, the replaced one
    // included.
    EXPECT_EQ(RegistryText(setup.dir).find("secret"), std::string::npos);
    EXPECT_FALSE(log.Contains("secret")) << log.Text();
    // Nothing beside the file is left from the writes.
    int entries = 0;
    // Counts every entry in the profile folder; a temporary file left by either write would make
    // it more than one.
    for (const auto& e : std::filesystem::directory_iterator(setup.dir + "/profile")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(RegistryManagerModule, MembersNoCallerUsesAnswerNotImplementedAndTheModuleUnloadsWhenReleased)
{
    RegistryManagerSetup setup;
    {
        // The inner block ends the life of both managers before the last check, which needs every
        // reference to the module's objects released.
        CComPtr<IRegistryManager> manager = Manager();
        CComPtr<IRegistryManager2> manager2 = Manager2();
        ASSERT_TRUE(manager && manager2);
        CComBSTR text;
        EXPECT_EQ(manager->XMLSchemaPath(&text), E_NOTIMPL);
        // The general lookup by name is not implemented even for FToolAccess, so the access code
        // cannot be fetched through it.
        EXPECT_EQ(manager->GetEntryAsString(CComBSTR("FToolAccess"), &text), E_NOTIMPL);
        EXPECT_EQ(manager->CurrentVersion(&text), E_NOTIMPL);
        SHORT size = 0;
        EXPECT_EQ(manager2->RequestBlockSize(&size), E_NOTIMPL);
        EXPECT_EQ(manager2->SetSettingMask(1), E_NOTIMPL);
        // S_FALSE tells COM to keep the module loaded while the two managers are alive; once they
        // are released, the same entry answers S_OK.
        EXPECT_EQ(orvtest::CallEntry(ORVFDTCOM_MODULE, "DllCanUnloadNow"), S_FALSE);
    }
    EXPECT_EQ(orvtest::CallEntry(ORVFDTCOM_MODULE, "DllCanUnloadNow"), S_OK);
}

}  // namespace
