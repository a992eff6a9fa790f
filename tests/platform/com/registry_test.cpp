/*
 * Exercises the registry emulation through its Windows-style calls and through the text file that
 * backs it. The tests write keys and values, look at the file directly, edit or damage it behind
 * the registry's back, and check that the next call notices. They also cover the merged
 * HKEY_CLASSES_ROOT view, handles to deleted keys, transactions and the depth limit. The file is
 * found through an environment variable set by the fixture, so that has to be in place before the
 * first registry call of a test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/registry.h"
#include "temp_registry.h"

namespace {

using orvplat::RegReadString;
using orvplat::RegWriteString;

class RegistryTest : public ::testing::Test {
protected:
    // Names a fresh file for each test and removes it afterwards.
    TempRegistry reg;
};

TEST_F(RegistryTest, ValuesPersistInAReadableFileAndReloadWhenItChanges)
{
    HKEY k = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Orv\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    // Contains each character that needs an escape in the file: a quote, a backslash and a line
    // break.
    const char text[] = "quote \" back \\ line\nend";
    // The empty name is the key's default value, which the file writes as @. The size includes the
    // terminating zero, as is usual for REG_SZ.
    ASSERT_EQ(RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    const DWORD d = 0x1234;
    ASSERT_EQ(RegSetValueEx(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_SUCCESS);
    const BYTE bin[] = {0, 1, 0xff};
    ASSERT_EQ(RegSetValueEx(k, "Bytes", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
    // A DWORD must be exactly four bytes; three are refused.
    EXPECT_EQ(RegSetValueEx(k, "Bad", 0, REG_DWORD, bin, 3), ERROR_INVALID_PARAMETER);
    RegCloseKey(k);

    const std::string file = reg.Text();
    EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\Software\\Orv\\Test]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Count\"=dword:00001234"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Bytes\"=hex:00,01,ff"), std::string::npos) << file;
    EXPECT_NE(file.find("@=\"quote \\\" back \\\\ line\\nend\""), std::string::npos) << file;

    // Another process edits the file: the next call sees its content.
    std::string edited = file;
    // Old and new text are both 14 characters long, so only the number changes and the file stays
    // well formed.
    edited.replace(edited.find("dword:00001234"), 14, "dword:00000007");
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), edited));
    // Key and value names are matched without regard to case, though the file keeps them as they
    // were first written.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\ORV\\test", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, got = 0, size = sizeof got;
    EXPECT_EQ(RegQueryValueEx(k, "count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(got, 7u);
    char small[4];
    // The size goes in as the room available and comes out as the room needed, so it is set again
    // before each query.
    size = sizeof small;
    // A null name means the default value, just as the empty one did above. Four bytes are too
    // few, and the size returned counts the terminating zero.
    EXPECT_EQ(RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    RegCloseKey(k);
    std::string back;
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Orv\\Test", nullptr, back), ERROR_SUCCESS);
    // The helper drops the stored terminator; with it, the string would be one character longer
    // and not equal.
    EXPECT_EQ(back, text);
}

TEST_F(RegistryTest, ClassesRootMergesTheUserOverTheMachineAndPerUserModeWritesForTheUser)
{
    // Both exists on each side with different text, so reading it through HKEY_CLASSES_ROOT shows
    // which side wins.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Both", nullptr, "machine"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Software\\Classes\\Both", nullptr, "user"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\MachineOnly", nullptr, "m"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Software\\Classes\\UserOnly", nullptr, "u"), ERROR_SUCCESS);

    std::string v;
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Both", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "user");
    std::vector<std::string> names;
    ASSERT_EQ(orvplat::RegSubKeyNames(HKEY_CLASSES_ROOT, "", names), ERROR_SUCCESS);
    // A key present on both sides is listed once.
    EXPECT_EQ(names, (std::vector<std::string>{"Both", "MachineOnly", "UserOnly"}));

    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "New", nullptr, "x"), ERROR_SUCCESS);
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\New"));

    // From here until the mode is switched back, HKEY_CLASSES_ROOT stands for the user's classes
    // alone, for reading as well as writing.
    AtlSetPerUserRegistration(true);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "MachineOnly", nullptr, v), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "Mine", nullptr, "x"), ERROR_SUCCESS);
    // Only the user's copy goes. The machine's copy was hidden behind it and shows through again
    // once the merged view is back.
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "Both"), ERROR_SUCCESS);
    AtlSetPerUserRegistration(false);
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Software\\Classes\\Mine"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Mine"));
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Both", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "machine");
}

TEST_F(RegistryTest, KeysDeleteOnlyWhenEmptyUnlessAsATreeAndStaleHandlesFail)
{
    // Creates the keys in between as well, so A holds B, and B holds C.
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "A\\B\\C", "n", "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);
    // This handle stays open while its key is deleted below.
    HKEY b = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A\\B", 0, KEY_READ, &b), ERROR_SUCCESS);
    char name[8];
    // The count includes the terminating zero, so the name C needs 2 and a buffer of 1 is too
    // small.
    DWORD cch = 1;
    EXPECT_EQ(RegEnumKeyEx(b, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // The count is changed by the call, so it is set again before each use.
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(b, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "C");
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(b, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "A"));
    const DWORD d = 1;
    // The handle still refers to the deleted key: writing through it must fail and not bring the
    // key back.
    EXPECT_EQ(RegSetValueEx(b, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_KEY_DELETED);
    // A handle to a deleted key still has to be closed, and can be closed only once.
    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "A"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, TransactionsWriteAtCommitAndUndoOtherwise)
{
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Kept", nullptr, "1"), ERROR_SUCCESS);
    const std::string before = reg.Text();
    {
        // Leaving the block without Commit undoes the changes. Until then they are visible to
        // reads, but only in memory.
        orvplat::RegistryTransaction tx;
        ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Dropped", nullptr, "2"), ERROR_SUCCESS);
        EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Dropped"));
        EXPECT_EQ(reg.Text(), before);  // nothing written yet
    }
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Dropped"));
    {
        orvplat::RegistryTransaction tx;
        ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Added", nullptr, "3"), ERROR_SUCCESS);
        // Commit is what writes the file; the end of the block then has nothing left to undo.
        EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
    }
    EXPECT_NE(reg.Text().find("[HKEY_CURRENT_USER\\Added]"), std::string::npos);
}

TEST_F(RegistryTest, AnUnwritableFileFailsTheChangeAndKeepsTheOldState)
{
    // An ordinary file stands where a folder is needed, so the path below it cannot be created,
    // whatever rights the user running the test has.
    const std::string blocker = reg.Dir() + "/not-a-folder";
    ASSERT_TRUE(orvplat::WriteFileAtomic(blocker, "x"));
    ::setenv("ORVPLAT_REGISTRY", (blocker + "/registry.reg").c_str(), 1);
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, "K", nullptr, "v"), ERROR_CANTWRITE);
    EXPECT_NE(orvplat::ErrorMessage().find("cannot be written"), std::string::npos);
    // The failed write must be undone in memory too, or the registry would show a key that the
    // file does not have.
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "K"));
}

// File text that must be refused, with the line and a piece of the message that have to be
// reported.
struct Damage {
    const char* text;
    int line;
    const char* why;
};

TEST_F(RegistryTest, ADamagedFileIsReportedWithItsLineAndNeverReplaced)
{
    const Damage cases[] = {
        {"garbage\n", 1, "not a registry file"},
        {"", 1, "empty"},
        {"ORVPLAT REGISTRY 1\n\"v\"=\"x\"\n", 2, "before the first key"},
        {"ORVPLAT REGISTRY 1\n[HKEY_NOWHERE\\X]\n", 2, "bad key name"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X\n", 2, "must end with ']'"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:12\n", 3, "8 hex digits"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"open\n", 3, "unterminated"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"\\x1z\"\n", 3, "bad \\x escape"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"\\q\"\n", 3, "unknown escape \\q"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"1\"\n\"A\"=\"2\"\n", 4, "given twice"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=hex:0g\n", 3, "hex byte"},
        {"ORVPLAT REGISTRY 1\n[HKEY_CURRENT_USER\\\\X]\n", 2, "bad key name"},
    };
    for (const Damage& c : cases) {
        ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), c.text));
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "X", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT) << c.text;
        const std::string& msg = orvplat::ErrorMessage();
        EXPECT_NE(msg.find(reg.File() + " line " + std::to_string(c.line) + ":"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
        // Writing is refused as well, so the damaged text stays on disk for somebody to repair.
        EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, "Y", nullptr, "v"), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(reg.Text(), c.text);
    }
    // Once repaired, the file is used again.
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), "ORVPLAT REGISTRY 1\n\n[HKEY_CURRENT_USER\\X]\n@=\"ok\"\n"));
    std::string v;
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "X", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "ok");
}

// A key nested far deeper than the limit is refused with its line instead of exhausting the
// stack, and the limit holds for keys made through the interface too.
TEST_F(RegistryTest, KeysDeeperThanTheLimitAreRefusedInTheFileAndWhenMade)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "\\k";
    const std::string text = "ORVPLAT REGISTRY 1\n\n[HKEY_CURRENT_USER" + deep + "]\n@=\"x\"\n";
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), text));
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
    const std::string& msg = orvplat::ErrorMessage();
    EXPECT_NE(msg.find(reg.File() + " line 3: the key is nested deeper than 512 levels"), std::string::npos) << msg;
    EXPECT_EQ(reg.Text(), text);

    // At the limit the key is made, kept and read back; one level more is refused.
    std::filesystem::remove(reg.File());
    // Starts with one level and adds one less than the limit, so the path is exactly as deep as
    // allowed; the root key is not counted.
    std::string path = "k";
    for (size_t i = 1; i < orvplat::kMaxRegistryKeyDepth; ++i)
        path += "\\k";
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, path.c_str(), nullptr, "deepest"), ERROR_SUCCESS);
    // Refused as a bad argument, since here the caller is at fault and the file is not damaged.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (path + "\\k").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), reg.Text()));  // read again from the file
    std::string v;
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, path.c_str(), nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "deepest");
}

}  // namespace
