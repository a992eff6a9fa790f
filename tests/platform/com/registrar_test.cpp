/*
 * Runs registrar scripts against a private registry file and checks what they leave behind. A
 * script goes through RunRegistryScript or a CRegObject, with %NAME% placeholders filled from a
 * replacement list, and the result is read back through the registry calls or as raw file text.
 * The same script serves for registering and unregistering, so its NoRemove, ForceRemove and
 * Delete words decide what survives each direction. Scripts that fail must leave the file byte for
 * byte as it was and report their name and line.
 */
#include <gtest/gtest.h>

#include "platform/com/registrar.h"
#include "platform/com/registry.h"
#include "temp_registry.h"

namespace {

// Inside quotes, two apostrophes stand for one. NoRemove keeps the shared CLSID key when
// unregistering, and ForceRemove clears the class key before it is written again. A key name with
// a space has to be quoted.
const char kScript[] = R"(HKCR
{
    %PROGID% = s '%DESC%'
    {
        CLSID = s '%CLASSID%'
    }
    NoRemove CLSID
    {
        ForceRemove %CLASSID% = s 'It''s a test'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
                val Flags = d 0x10
            }
            'Implemented Categories'
            {
                {036D1490-387B-11D4-86E1-00E0987270B9} = s 'FDT DTM'
            }
        }
    }
}
)";

// The percent sign and the apostrophe in these values are script syntax, but must reach the
// registry unchanged when they come from a replacement.
const orvplat::RegistrarReplacements kRepl = {{"PROGID", "Orv.Test.1"},
                                              {"DESC", "Test 100%"},
                                              {"CLASSID", "{11111111-2222-3333-4444-555555555555}"},
                                              {"MODULE", "/opt/x/it's.so"}};

class RegistrarTest : public ::testing::Test {
protected:
    // Built anew for each test, so no test sees the keys of another.
    TempRegistry reg;
};

TEST_F(RegistrarTest, RegistersReplacedKeysAndUnregistersAllButNoRemoveKeys)
{
    ASSERT_EQ(orvplat::RunRegistryScript(kScript, true, kRepl, "test.rgs"), S_OK) << orvplat::ErrorMessage();
    std::string v;
    const std::string clsid = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, "Orv.Test.1", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "Test 100%");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, clsid, nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "It's a test");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "/opt/x/it's.so");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "ThreadingModel", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "Apartment");
    // Outside per-user mode, what is written under HKEY_CLASSES_ROOT lands in the machine's
    // Software\Classes.
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\" + clsid));

    // A category added by hand disappears on the next registration: the key is re-created.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CLASSES_ROOT, clsid + "\\Implemented Categories\\{0}", nullptr, "x"),
              ERROR_SUCCESS);
    ASSERT_EQ(orvplat::RunRegistryScript(kScript, true, kRepl, "test.rgs"), S_OK);
    std::vector<std::string> cats;
    ASSERT_EQ(orvplat::RegSubKeyNames(HKEY_CLASSES_ROOT, clsid + "\\Implemented Categories", cats), ERROR_SUCCESS);
    EXPECT_EQ(cats, std::vector<std::string>{"{036D1490-387B-11D4-86E1-00E0987270B9}"});

    // A neighbour under CLSID that the script knows nothing about; it must outlive the
    // unregistration below.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\{other}", nullptr, "someone else's"), ERROR_SUCCESS);
    ASSERT_EQ(orvplat::RunRegistryScript(kScript, false, kRepl, "test.rgs"), S_OK) << orvplat::ErrorMessage();
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "Orv.Test.1"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, clsid));
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{other}"));
    // Unregistering again finds nothing to remove and succeeds.
    EXPECT_EQ(orvplat::RunRegistryScript(kScript, false, kRepl, "test.rgs"), S_OK);
}

TEST_F(RegistrarTest, NamedValuesUnderNoRemoveKeysAndDeleteKeys)
{
    // Mine is a single value in a key that others use as well, so unregistering has to remove that
    // value and leave the key and Theirs alone.
    const char script[] = "HKCU { NoRemove Shared { val Mine = s 'x' Delete Old } }";
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CURRENT_USER, "Shared", "Theirs", "y"), ERROR_SUCCESS);
    // Old gets a subkey, which shows that Delete removes a whole tree and not just an empty key.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CURRENT_USER, "Shared\\Old\\Deep", nullptr, "z"), ERROR_SUCCESS);
    ASSERT_EQ(orvplat::RunRegistryScript(script, true, {}, "s.rgs"), S_OK);
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Shared\\Old"));
    std::string v;
    EXPECT_EQ(orvplat::RegReadString(HKEY_CURRENT_USER, "Shared", "Mine", v), ERROR_SUCCESS);
    ASSERT_EQ(orvplat::RunRegistryScript(script, false, {}, "s.rgs"), S_OK);
    EXPECT_EQ(orvplat::RegReadString(HKEY_CURRENT_USER, "Shared", "Mine", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(orvplat::RegReadString(HKEY_CURRENT_USER, "Shared", "Theirs", v), ERROR_SUCCESS);
}

// A script that must be refused, the line counted from 1 that the message has to name, and a piece
// of the message text.
struct BadScript {
    const char* text;
    int line;
    const char* why;
};

TEST_F(RegistrarTest, AMalformedScriptChangesNothingAndNamesItsLine)
{
    // Gives the file some content first, so that an unwanted change, or a lost key, would show in
    // the comparison.
    ASSERT_EQ(orvplat::RegWriteString(HKEY_CURRENT_USER, "Before", nullptr, "1"), ERROR_SUCCESS);
    const std::string before = reg.Text();
    const BadScript cases[] = {
        {"HKCR\n{\n  Good = s 'x'\n  Bad = q 'x'\n}\n", 4, "unknown value type"},
        {"HKCR\n{\n  Key = s 'open\n}\n", 3, "unterminated quoted text"},
        {"HKCR\n{\n  Key = s 'x'\n", 4, "expected '}'"},
        {"HKXX { Key }", 1, "unknown root key"},
        {"HKCR { Key = d 'ten' }", 1, "not a 32-bit number"},
        {"HKCR { Key = b 'abc' }", 1, "pairs of hex digits"},
        {"HKCR { %NOPE% }", 1, "no replacement for %NOPE%"},
        {"HKCR { 50% }", 1, "unterminated %NAME%"},
        {"HKCR { val = s 'x' }", 1, "expected a value name"},
        {"HKCR { = s 'x' }", 1, "expected '}' closing the root key"},
        {"HKCR\n{\n  A\\B = s 'x'\n}", 3, "may not contain"},
        {"HKCR { A } }", 1, "expected a root key"},
    };
    for (const BadScript& c : cases) {
        EXPECT_EQ(orvplat::RunRegistryScript(c.text, true, kRepl, "bad.rgs"), DISP_E_EXCEPTION) << c.text;
        const std::string& msg = orvplat::ErrorMessage();
        EXPECT_NE(msg.find("bad.rgs line " + std::to_string(c.line) + ":"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
        // Checked after every script: the good key ahead of the error in the first case must not
        // have been written either.
        EXPECT_EQ(reg.Text(), before);
    }
}

TEST_F(RegistrarTest, KeysNestedDeeperThanTheLimitAreRefusedWithTheirLine)
{
    const std::string before = reg.Text();
    std::string script = "HKCR\n{\n";
    for (int i = 0; i < 100000; ++i)
        script += "k {\n";
    // The braces balance, which leaves the depth as the only thing wrong with the script.
    for (int i = 0; i < 100000; ++i)
        script += "}\n";
    script += "}\n";
    EXPECT_EQ(orvplat::RunRegistryScript(script, true, kRepl, "deep.rgs"), DISP_E_EXCEPTION);
    const std::string& msg = orvplat::ErrorMessage();
    // The 513th level opens on line 515.
    EXPECT_NE(msg.find("deep.rgs line 515: keys are nested deeper than 512 levels"), std::string::npos) << msg;
    EXPECT_EQ(reg.Text(), before);
}

TEST_F(RegistrarTest, ADamagedRegistryFailsTheScriptAndStaysAsItIs)
{
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), "not a registry\n"));
    // The script itself is fine, so the registry's own error code comes back instead of
    // DISP_E_EXCEPTION, and the message names the registry file, not the script.
    EXPECT_EQ(orvplat::RunRegistryScript(kScript, true, kRepl, "test.rgs"), HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT));
    EXPECT_NE(orvplat::ErrorMessage().find(reg.File() + " line 1"), std::string::npos) << orvplat::ErrorMessage();
    EXPECT_EQ(reg.Text(), "not a registry\n");
}

TEST_F(RegistrarTest, RegistrarObjectTakesWideReplacementsAndFiles)
{
    CRegObject ro;
    ro.AddReplacement(u"NAME", u"Wide");
    ASSERT_EQ(ro.StringRegister(u"HKCU { %NAME% = s 'v' }"), S_OK);
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Wide"));
    // Here the key has no value, as a script may give just the name. NAME is not added again: the
    // object keeps its replacements from one call to the next.
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.Dir() + "/s.rgs", "HKCU { %NAME% }"));
    // Widening char by char is enough because the temporary path is plain ASCII.
    const std::u16string file = u"" + std::u16string(reg.Dir().begin(), reg.Dir().end()) + u"/s.rgs";
    ASSERT_EQ(ro.FileUnregister(file.c_str()), S_OK);
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Wide"));
    EXPECT_EQ(ro.FileRegister(u"/nonexistent/x.rgs"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

}  // namespace
