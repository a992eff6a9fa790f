// How the library's pages reach the registry manager: a fresh object per read, and an empty
// folder (or the mask kept) whenever it is not there or cannot answer.
#include <gtest/gtest.h>

#include "base/pages/RegistryManagerAccess.h"
#include "platform/win32/fileio.h"
#include "tests/support/registrymanager.h"

namespace {

using orvtest::RegistryManagerSetup;
using eFolder = COrvRegistryManager::eFolder;

// Pairs a folder identifier with the registry setting that holds it, so the tests can loop over
// both and name the failing setting in the output.
const struct {
    eFolder folder;
    const char* setting;
} kFolders[] = {
    {COrvRegistryManager::folderXMLOrvFDT, "XMLOrvFDTPath"},
    {COrvRegistryManager::folderHelp, "HelpPath"},
    {COrvRegistryManager::folderLogfile, "LogfilePath"},
    {COrvRegistryManager::folderAppData, "AppDataPath"},
};

TEST(RegistryManagerAccess, ReadsEachFolderAndTheLogMaskFromTheRegisteredManager)
{
    RegistryManagerSetup setup;
    // The path ends in the setting's own name, so the four stored values differ. A folder read
    // from the wrong setting would show up in the comparison below.
    for (const auto& f : kFolders)
        RegistryManagerSetup::SetFolder(f.setting, setup.dir + "/" + f.setting);
    for (const auto& f : kFolders)
        EXPECT_EQ(COrvRegistryManager::GetFolder(f.folder), CString((setup.dir + "/" + f.setting).c_str())) << f.setting;

    // Starts at 1 so that the 0 read next must have been written by the call and is not a
    // leftover.
    DWORD mask = 1;
    EXPECT_TRUE(COrvRegistryManager::GetLogMask(mask));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(COrvRegistryManager::SetLogMask(0x1013));
    EXPECT_TRUE(COrvRegistryManager::GetLogMask(mask));
    EXPECT_EQ(mask, 0x1013u);
}

TEST(RegistryManagerAccess, WithoutTheManagerEveryFolderIsEmptyAndTheMaskIsKept)
{
    RegistryManagerSetup setup(false);
    for (const auto& f : kFolders)
        EXPECT_TRUE(COrvRegistryManager::GetFolder(f.folder).IsEmpty()) << f.setting;
    // A nonzero start value shows that the failing read leaves the caller's variable alone instead
    // of clearing it.
    DWORD mask = 0x22;
    EXPECT_FALSE(COrvRegistryManager::GetLogMask(mask));
    EXPECT_EQ(mask, 0x22u);
    EXPECT_FALSE(COrvRegistryManager::SetLogMask(0x1));
}

TEST(RegistryManagerAccess, AMissingOrUnreadableSettingIsAnEmptyFolder)
{
    RegistryManagerSetup setup;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, orvtest::kRegistryManagerSettings, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The two settings are spoilt in different ways: HelpPath is removed, while AppDataPath stays
    // but holds a number of type REG_DWORD where a string is expected.
    ASSERT_EQ(RegDeleteValue(key, "HelpPath"), ERROR_SUCCESS);
    const DWORD number = 3;
    ASSERT_EQ(RegSetValueEx(key, "AppDataPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(COrvRegistryManager::GetFolder(COrvRegistryManager::folderHelp).IsEmpty());
    EXPECT_TRUE(COrvRegistryManager::GetFolder(COrvRegistryManager::folderAppData).IsEmpty());
    // The untouched setting still answers, so the two empty results come from their own settings
    // and not from a manager that failed as a whole.
    EXPECT_FALSE(COrvRegistryManager::GetFolder(COrvRegistryManager::folderLogfile).IsEmpty());
}

// An empty folder never puts a file at the root of the file system, whether the caller joins
// through the helper or appends the backslash itself.
TEST(RegistryManagerAccess, AFileInAnEmptyFolderStaysRelative)
{
    // With folder "data" the helper gives "data\orvfdt.hlp", which maps to "data/orvfdt.hlp". An
    // empty folder gives the bare file name.
    const struct {
        const char* folder;
        const char* joined;
        const char* mapped;
    } cases[] = {
        {"", "orvfdt.hlp", "orvfdt.hlp"},
        {"/opt/orvfdt/Help", "/opt/orvfdt/Help\\orvfdt.hlp", "/opt/orvfdt/Help/orvfdt.hlp"},
        {"data", "data\\orvfdt.hlp", "data/orvfdt.hlp"},
    };
    for (const auto& c : cases) {
        const CString joined = COrvRegistryManager::FolderFile(CString(c.folder), CString("orvfdt.hlp"));
        EXPECT_EQ(joined, CString(c.joined));
        EXPECT_EQ(orvplat::MapPath(joined.GetString()), c.mapped);
        // This is the caller that appends the backslash itself. For the empty folder the input is
        // "\orvfdt.hlp", and the mapping has to drop the leading backslash to keep the path
        // relative.
        EXPECT_EQ(orvplat::MapPath(std::string(c.folder) + "\\orvfdt.hlp"), c.mapped);
    }
}

}  // namespace
