/*
 * Checks reading and editing of INI-style profiles, and the application object that keeps its
 * settings in one. Profiles are written into a temporary folder and read back; edits are tried
 * first on plain text and then through CWinApp, with its profile folder redirected by an
 * environment variable. The last tests take an application object through start and stop, in this
 * program and in a loaded library. A module state holds one current application, so an object must
 * be gone before a later test expects none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/winapp.h"
#include "platform/win32/module.h"
#include "platform/win32/fileio.h"
#include "platform/win32/profile.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern needs a writable string; if it
        // fails the path is left empty.
        std::string tmpl = (fs::temp_directory_path() / "orv-profile-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempFolder()
    {
        // The overload with an error code reports a failure instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(orvplat::WriteFileAtomic(path, bytes));
        return path;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(m_path))
            names.push_back(fs::relative(e.path(), m_path).string());
        // Directory iteration has no defined order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

// Reads a key with "ERROR" as the default, so a missing key can be told from an empty value. The
// returned count is checked against the length of the text, which also catches a missing
// terminator, as the buffer starts out full of X.
std::string Read(const char* section, const char* key, const std::string& file, DWORD size = 50)
{
    std::vector<char> buf(size + 8, 'X');
    const DWORD n = GetPrivateProfileString(section, key, "ERROR", buf.data(), size, file.c_str());
    EXPECT_EQ(n, std::string(buf.data()).size()) << section << "/" << key;
    return buf.data();
}

// A display-language file as engineers write them: CR LF, odd case, blanks, a comment,
// a section repeated, and a code-page 1252 byte (0xE7, c cedilla).
const char kLanguageFile[] =
    "; display texts\r\n"
    "[HOST]\r\n"
    "  Language =  Fran\xE7" "ais  \r\n"
    "\r\n"
    "[Target]\r\n"
    "keys=A1 B2\r\n"
    "[common]\r\n"
    "3 = \"  quoted  \"\r\n"
    "4=first\r\n"
    "4=second\r\n"
    ";5=commented out\r\n"
    "6=\r\n"
    "[COMMON]\r\n"
    "7=from the second section\r\n"
    "[B2]\r\n"
    "3=" "0123456789012345678901234567890123456789012345678901234567890123456789" "\r\n";

TEST(PrivateProfileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    TempFolder tmp;
    const std::string file = tmp.File("lang.plf", kLanguageFile);
    // The first of two equal keys wins, a repeated section continues the earlier one, and an empty
    // value is not a missing key. Enclosing quotes are removed but the blanks inside them stay,
    // and the code-page byte E7 comes back as the UTF-8 pair C3 A7.
    const struct {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"HOST", "LANGUAGE", "Fran\xC3\xA7" "ais"},
        {"host", "language", "Fran\xC3\xA7" "ais"},
        {"TARGET", "Keys", "A1 B2"},
        {"COMMON", "3", "  quoted  "},
        {"COMMON", "4", "first"},
        {"COMMON", "5", "ERROR"},
        {"COMMON", "6", ""},
        {"COMMON", "7", "from the second section"},
        {"COMMON", "8", "ERROR"},
        {"MISSING", "3", "ERROR"},
        {"B2", "3", "0123456789012345678901234567890123456789012345678"},  // cut to 49
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.section, c.key, file), c.want) << c.section << "/" << c.key;
}

TEST(PrivateProfileTest, CutsWithoutSplittingCharactersAndDefaults)
{
    TempFolder tmp;
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += "\xC3\xA9";  // 30 characters, 60 bytes
    const std::string file = tmp.File("cut.ini", "[s]\nk=" + accents + "\nshort=abc\n");

    EXPECT_EQ(Read("s", "k", file), accents.substr(0, 48));  // 24 whole characters fit in 49 bytes
    // The size includes the terminator: 3 leaves room for "ab", and 1 for nothing but the end.
    EXPECT_EQ(Read("s", "short", file, 3), "ab");
    EXPECT_EQ(Read("s", "short", file, 1), "");
    // Here the limit counts characters, not bytes: 49 lets all 30 accents through, and 5 gives 5
    // characters in 10 bytes.
    EXPECT_EQ(orvplat::ReadProfileString(file, "S", "K", "ERROR", 49), accents);
    EXPECT_EQ(orvplat::ReadProfileString(file, "s", "k", "ERROR", 5), accents.substr(0, 10));
    EXPECT_EQ(orvplat::ReadProfileString(tmp.Path() + "/none.ini", "s", "k", "ERROR", 49), "ERROR");

    char buf[16] = "untouched";
    EXPECT_EQ(GetPrivateProfileString("s", "none", "dflt   ", buf, sizeof buf, file.c_str()), 4u);
    EXPECT_STREQ(buf, "dflt");  // trailing blanks of the default dropped
    // With a size of 0 there is no room even for the terminator, and a null default is accepted;
    // below, it acts as an empty string.
    EXPECT_EQ(GetPrivateProfileString("s", "k", nullptr, buf, 0, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("s", "none", nullptr, buf, sizeof buf, file.c_str()), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Read("s", "k", tmp.Path() + "/missing.plf"), "ERROR");
    EXPECT_EQ(Read("s", "k", tmp.Path()), "ERROR");  // a folder, not a file
}

TEST(PrivateProfileTest, ReadsUtf16FilesAndNumbers)
{
    TempFolder tmp;
    // The byte order mark of little-endian UTF-16; in the loop each ASCII character then becomes
    // its own byte followed by a zero.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[n]\r\nhex=0x1F\r\nneg=-3\r\nword=abc\r\nlead= 42x\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string file = tmp.File("n.ini", utf16);
    EXPECT_EQ(GetPrivateProfileInt("N", "hex", 7, file.c_str()), 31u);
    // The function returns an unsigned value, so a negative entry has to be cast back.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("n", "neg", 7, file.c_str())), -3);
    // A key that exists but holds no number gives 0; the default 7 is for a missing key or file. A
    // number is read up to the first character that does not fit, so " 42x" gives 42.
    EXPECT_EQ(GetPrivateProfileInt("n", "word", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("n", "lead", 7, file.c_str()), 42u);
    EXPECT_EQ(GetPrivateProfileInt("n", "none", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileInt("n", "hex", 7, (tmp.Path() + "/x.ini").c_str()), 7u);
}

TEST(ProfileEditTest, ChangesOnlyTheEntryConcerned)
{
    const std::string text = "; kept\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=shadowed\r\n";
    // The first match is replaced, taking the new spelling of the key, and the shadowed duplicate
    // in the later section is removed while its header stays.
    EXPECT_EQ(orvplat::ProfileWithValue(text, "a", "X", "9"), "; kept\r\n[A]\r\nX=9\r\n\r\n[B]\r\ny=2\r\n[a]\r\n");
    // A new key goes after the section's last entry, before the blank line that follows.
    EXPECT_EQ(orvplat::ProfileWithValue(text, "A", "z", "3"),
              "; kept\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=shadowed\r\n");
    // A new section goes to the end with the file's own CR LF, and quotes protect the outer blanks
    // of the value.
    EXPECT_EQ(orvplat::ProfileWithValue(text, "C", "k", " v "),
              text + "\r\n[C]\r\nk=\" v \"\r\n");
    EXPECT_EQ(orvplat::ProfileWithValue(text, "B", "y", nullptr), "; kept\r\n[A]\r\nx=1\r\n\r\n[B]\r\n[a]\r\nx=shadowed\r\n");
    // A null key removes the section under both spellings, along with the blank line after it.
    EXPECT_EQ(orvplat::ProfileWithValue(text, "a", nullptr, nullptr), "; kept\r\n[B]\r\ny=2\r\n");
    EXPECT_EQ(orvplat::ProfileWithValue("", "S", "k", "v"), "[S]\nk=v\n");

    // Written values read back as they were.
    for (const char* v : {"plain", "  blanks  ", "\"quoted\"", "'q'", "", "a=b;c"}) {
        // Reading strips one pair of quotes, so a value with quotes of its own must be written in
        // a way that keeps them.
        const std::string t = orvplat::ProfileWithValue("", "S", "k", v);
        EXPECT_EQ(orvplat::ProfileValue(t, "s", "K").value_or("<none>"), v) << t;
    }
    // A line break, a bracket or an equals sign in the wrong place would be read back as a
    // different section or key, so such entries are refused, as is a blank key.
    EXPECT_FALSE(orvplat::IsWritableProfileEntry("S", "k", "two\nlines"));
    EXPECT_FALSE(orvplat::IsWritableProfileEntry("S]", "k", "v"));
    EXPECT_FALSE(orvplat::IsWritableProfileEntry("S", "k=1", "v"));
    EXPECT_FALSE(orvplat::IsWritableProfileEntry("S", "[k", "v"));
    EXPECT_FALSE(orvplat::IsWritableProfileEntry("S", " ", "v"));
    EXPECT_TRUE(orvplat::IsWritableProfileEntry("Directories", "CAL Path", "C:\\cal files\\"));
}

class AppProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("ORVPLAT_PROFILE_DIR");
        // Remembers whether the variable was set at all, since set to empty and not set must be
        // restored differently.
        m_had = old != nullptr;
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        m_old = old ? old : "";
        ::setenv("ORVPLAT_PROFILE_DIR", (m_tmp.Path() + "/profiles").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_had)
            ::setenv("ORVPLAT_PROFILE_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("ORVPLAT_PROFILE_DIR");
    }

    TempFolder m_tmp;
    bool m_had = false;
    std::string m_old;
};

TEST_F(AppProfileTest, WritesAtomicallyAndReadsBack)
{
    // AfxGetApp answers for the current module state, so this module's state has to be current for
    // the check below.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CWinApp app("PrintApp");
    ASSERT_EQ(AfxGetApp(), &app);

    EXPECT_EQ(app.GetProfileInt("Settings", "No. Copies Spec Sheet", 2), 2u);
    EXPECT_EQ(app.GetProfileString("Directories", "CAL Path"), "");
    // Writes 0, which differs from the default of 2, so reading 0 proves that the entry was found.
    EXPECT_TRUE(app.WriteProfileInt("Settings", "No. Copies Spec Sheet", 0));
    EXPECT_TRUE(AfxGetApp()->WriteProfileString("Directories", "CAL Path", "\\data\\cal files\\"));
    EXPECT_EQ(app.GetProfileInt("settings", "no. copies spec sheet", 2), 0u);
    EXPECT_EQ(app.GetProfileString("Directories", "CAL Path", "x"), "\\data\\cal files\\");

    // The folder is created; only the profile itself is left, no temporary file.
    EXPECT_EQ(m_tmp.Names(), (std::vector<std::string>{"profiles", "profiles/PrintApp.ini"}));
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(m_tmp.Path() + "/profiles/PrintApp.ini", text));
    EXPECT_EQ(text, "[Settings]\nNo. Copies Spec Sheet=0\n\n[Directories]\nCAL Path=\\data\\cal files\\\n");

    // The line break would smuggle in a section header; the write is refused and the old value
    // stays.
    EXPECT_FALSE(app.WriteProfileString("Directories", "CAL Path", "evil\n[Settings]"));
    EXPECT_EQ(app.GetProfileString("Directories", "CAL Path"), "\\data\\cal files\\");
    // A null value deletes the key, so the next read falls back to its default; a null key below
    // deletes the section.
    EXPECT_TRUE(app.WriteProfileString("Directories", "CAL Path", nullptr));
    EXPECT_EQ(app.GetProfileString("Directories", "CAL Path", "gone"), "gone");
    EXPECT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Settings", "No. Copies Spec Sheet", 2), 2u);
}

TEST_F(AppProfileTest, AnUnreadableProfileIsNotReplaced)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CWinApp app("Locked");
    const std::string folder = m_tmp.Path() + "/profiles";
    ASSERT_TRUE(orvplat::CreateFolders(folder + "/Locked.ini"));  // a folder where the file should be
    // The path exists but cannot be read as a file. The write has to fail rather than treat the
    // profile as empty and replace it.
    EXPECT_FALSE(app.WriteProfileInt("Settings", "n", 1));
    EXPECT_TRUE(fs::is_directory(folder + "/Locked.ini"));
}

// Counts its start and stop calls and can be told to refuse to start. No name is passed to
// CWinApp, so the name has to come from the module file.
class CountingApp : public CWinApp {
public:
    explicit CountingApp(bool ok) : m_ok(ok) {}
    BOOL InitInstance() override
    {
        ++inits;
        // The test does not switch the module state itself, so this records whether StartModuleApp
        // had made it current before the call.
        sawSelf = AfxGetApp() == this && AfxGetInstanceHandle() == m_hInstance;
        return m_ok ? CWinApp::InitInstance() : FALSE;
    }
    int ExitInstance() override
    {
        ++exits;
        // Differs from the 0 that StopModuleApp returns when there is nothing to stop.
        return 7;
    }
    int inits = 0;
    int exits = 0;
    bool sawSelf = false;

private:
    bool m_ok;
};

TEST(WinAppTest, ModuleStartRunsInitAndExitUnderTheModuleState)
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    {
        CountingApp app(true);
        EXPECT_EQ(state->m_pCurrentWinApp, &app);
        EXPECT_STREQ(app.m_pszAppName, "test_platform");  // from the module file
        EXPECT_STREQ(app.m_pszProfileName, "test_platform");
        EXPECT_EQ(app.m_hInstance, ORV_THIS_MODULE());

        EXPECT_TRUE(orvplat::StartModuleApp(state));
        EXPECT_TRUE(orvplat::StartModuleApp(state));  // once only
        EXPECT_EQ(app.inits, 1);
        EXPECT_TRUE(app.sawSelf);
        EXPECT_EQ(orvplat::StopModuleApp(state), 7);
        // The application has already been stopped, so ExitInstance does not run again.
        EXPECT_EQ(orvplat::StopModuleApp(state), 0);
        EXPECT_EQ(app.exits, 1);
    }
    // Destroying the application object takes it out of the module state.
    EXPECT_EQ(state->m_pCurrentWinApp, nullptr);
    EXPECT_TRUE(orvplat::StartModuleApp(state));  // no application object

    CountingApp failing(false);
    EXPECT_FALSE(orvplat::StartModuleApp(state));
    // A refused start runs ExitInstance at once, so the stop that follows finds nothing left to
    // do.
    EXPECT_EQ(failing.exits, 1);
    EXPECT_EQ(orvplat::StopModuleApp(state), 0);
}

TEST(WinAppTest, ALoadedModuleBindsItsOwnApplicationObject)
{
    // The library is looked up relative to the folder of the test program.
    const std::string path = orvplat::ModuleFolder(nullptr) + "/../lib/libplatform_appmodule.so";
    const HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr) << GetLastLoadError();
    const auto entry = [module](const char* name) {
        return reinterpret_cast<void (*)()>(GetProcAddress(module, name));  // void() casts warn-free
    };
    const auto stateOf = reinterpret_cast<AFX_MODULE_STATE* (*)()>(entry("AppModuleState"));
    const auto appOf = reinterpret_cast<CWinApp* (*)()>(entry("AppModuleApp"));
    const auto started = reinterpret_cast<int (*)()>(entry("AppModuleStartedUnderOwnState"));
    ASSERT_TRUE(stateOf && appOf && started);

    AFX_MODULE_STATE* state = stateOf();
    // The library carries a module state of its own, so loading it must not touch this program's
    // current application.
    ASSERT_NE(state, AfxGetStaticModuleState());
    EXPECT_EQ(state->m_pCurrentWinApp, appOf());
    EXPECT_EQ(AfxGetStaticModuleState()->m_pCurrentWinApp, nullptr);  // not bound to this program
    EXPECT_STREQ(appOf()->m_pszAppName, "platform_appmodule");
    EXPECT_EQ(appOf()->m_hInstance, module);

    EXPECT_TRUE(orvplat::StartModuleApp(state));
    EXPECT_EQ(started(), 1);
    // Stopped before unloading, because the state and the application object belong to the library
    // and are gone after FreeLibrary.
    EXPECT_EQ(orvplat::StopModuleApp(state), 0);
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
