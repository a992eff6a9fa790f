/*
 * Checks how resource files written as XML are loaded, looked up and reported on when they are
 * broken. Input is either a fixture file or inline text passed to Parse, and Holder frees the
 * resulting handle at the end of a test. Some lookups name one holder (FindResource, LoadString),
 * others walk the chain of attached holders (CString::LoadString, FindResourceHolder). Module
 * resources are attached without a Holder, so the tests that attach them also detach them. The
 * menu test adds an agent that picks items in place of a user.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/cstring.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/menu.h"
#include "platform/win32/module.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "winhelpers.h"

namespace {

const std::string kFixtures = ORV_WIN_FIXTURES;

// Opens a resource file for a test and frees it afterwards.
class Holder {
public:
    // Takes ownership of h, which may be null: a failed load is passed in as it is, and the test
    // then checks get().
    explicit Holder(HINSTANCE h) : m_h(h) {}
    ~Holder()
    {
        if (m_h) {
            // The handle leaves the chain and the extension list before it is freed, so neither
            // keeps a dangling entry. Both calls run for every non-null handle, including those
            // never attached or already detached by the test.
            orvplat::DetachResourceLibrary(m_h);
            orvplat::RemoveExtensionLibrary(m_h);
            orvplat::FreeResourceFile(m_h);
        }
    }
    // A copy would free the same handle twice.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    HINSTANCE get() const { return m_h; }

private:
    HINSTANCE m_h;
};

// Parses inline XML under the name test.xml, which is the file name the expected messages start
// with. The caller owns the handle; it is null when the text is rejected.
HINSTANCE Parse(const std::string& xml, std::string* error = nullptr)
{
    return orvplat::LoadResourceText(xml, "test.xml", error);
}

TEST(ResourcesTest, SatelliteFallsBackToTheFallbackLanguage)
{
    LANGID loaded = 0;
    std::string error;
    // German is asked for, with English as the fallback. The last argument receives the language
    // that was really loaded, which is how the test sees that the fallback answered.
    Holder sat(orvplat::LoadSatellite(kFixtures + "/sat", "orvfdtqlm730", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
                                      LANG_ENGLISH, &error, &loaded));
    ASSERT_TRUE(sat.get()) << error;
    EXPECT_EQ(PRIMARYLANGID(loaded), LANG_ENGLISH);
    char buf[64];
    // The result counts characters without the terminator: "sat-only" has 8.
    EXPECT_EQ(LoadString(sat.get(), 2, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "sat-only");
    // The file name is built from the module name and the language alone, so it can be formed even
    // for the language that did not load above.
    EXPECT_EQ(orvplat::SatelliteFileName("orvfdtqlm730", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
              "orvfdtqlm730.de.xml");
}

TEST(ResourcesTest, MissingSatelliteNamesEveryFileTried)
{
    std::string error;
    // Both the German file and the English fallback fail here, and the one message has to name
    // both, so that a reader knows where a file was expected.
    EXPECT_FALSE(orvplat::LoadSatellite(kFixtures + "/sat", "orvfdtbase", LANG_GERMAN, LANG_ENGLISH, &error));
    EXPECT_NE(error.find("orvfdtbase.de.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("orvfdtbase.en.xml"), std::string::npos) << error;

    EXPECT_FALSE(orvplat::LoadResourceFile(kFixtures + "/nowhere.xml", &error));
    EXPECT_NE(error.find("nowhere.xml: resource file not found"), std::string::npos) << error;
}

TEST(ResourcesTest, MalformedSatelliteIsReportedAndTheFallbackServes)
{
    orvplat::ScopedLogCapture log;
    LANGID loaded = 0;
    // The French file has a duplicate string id, so it is rejected as a whole instead of being
    // served in part, and English is loaded. No error string is passed, which leaves the log as
    // the place to find the reason; the capture has to exist before this call.
    Holder sat(orvplat::LoadSatellite(kFixtures + "/sat", "orvfdtqlm730", LANG_FRENCH, LANG_ENGLISH, nullptr, &loaded));
    ASSERT_TRUE(sat.get());
    EXPECT_EQ(loaded, LANG_ENGLISH);
    EXPECT_TRUE(log.Contains("orvfdtqlm730.fr.xml:4: duplicate string 1 (first at line 3)")) << log.Text();
}

TEST(ResourcesTest, MalformedFilesGiveFileLineAndReason)
{
    struct Case {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<resources>\n<string id=\"1\">a</strin>\n</resources>", "test.xml:2: "},
        {"<resources>\n\n<dialog id=\"5\" rect=\"0,0,10,10\" style=\"WS_CHILD|WS_BOGUS\"/></resources>",
         "test.xml:3: unknown style \"WS_BOGUS\" in style"},
        {"<resources>\n<dialog id=\"5\" rect=\"0,0,10,10\">\n<control class=\"edit\" id=\"3\" rect=\"1,2,3\"/>"
         "</dialog></resources>",
         "test.xml:3: rect \"1,2,3\" must be four numbers"},
        {"<resources><dialog id=\"5\" rect=\"0,0,10,10\">\n<control class=\"edit\" id=\"3\" rect=\"0,0,1,1\"/>\n"
         "<control class=\"edit\" id=\"3\" rect=\"0,0,1,1\"/></dialog></resources>",
         "test.xml:3: duplicate control id 3 in dialog #5"},
        {"<resources><dialog id=\"5\" rect=\"0,0,-4,10\"/></resources>", "test.xml:1: rect \"0,0,-4,10\" has a negative size"},
        {"<resources>\n<picture id=\"1\"/></resources>", "test.xml:2: unknown element <picture>"},
        {"<resources><dialog id=\"5\" rect=\"0,0,9,9\"><control class=\"ActiveX\" id=\"1003\" rect=\"0,0,1,1\"/>"
         "</dialog></resources>",
         "an ActiveX control needs clsid"},
        {"<resources><dialog id=\"x5\" rect=\"0,0,9,9\"/></resources>", "test.xml:1: invalid id \"x5\""},
        {"<resources><dialog id=\"5\" rect=\"0,0,9,9\">\n<control class=\"edit\" id=\"3\" rect=\"0,0,1,1\">"
         "<entry>a</entry></control></dialog></resources>",
         "test.xml:2: <control> of class edit holds no elements"},
        {"<resources><dialog id=\"5\" rect=\"0,0,9,9\"><control class=\"combobox\" id=\"3\" rect=\"0,0,1,1\">"
         "<item>a</item></control></dialog></resources>",
         "a combo box holds only <entry>, not <item>"},
        {"<resources><string id=\"7\" lang=\"de\">x</string></resources>", "unknown attribute lang on <string>"},
        {"<strings/>", "the root element must be <resources>"},
        // No document type declarations, so no entity can reach a file or the network.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<resources><string id=\"1\">&x;</string></resources>",
         "document type declarations are not allowed"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the previous one cannot satisfy the
        // check.
        std::string error;
        HINSTANCE h = Parse(c.xml, &error);
        EXPECT_FALSE(h) << c.xml;
        // Reached only when a broken text was accepted; the handle is freed so the remaining cases
        // can still run.
        if (h)
            orvplat::FreeResourceFile(h);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nfor: " << c.xml;
    }
}

TEST(ResourcesTest, OneChainServesStringsInModuleSatelliteExtensionOrder)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::string error;
    // The null handle stands for the program itself, so this file becomes the front of the chain.
    ASSERT_TRUE(orvplat::AttachModuleResourceFile(nullptr, kFixtures + "/module1000.xml", &error)) << error;
    Holder sat(orvplat::LoadResourceFile(kFixtures + "/sat/orvfdtqlm730.en.xml", &error));
    Holder ext(Parse("<resources><string id=\"2\">ext</string><string id=\"3\">ext-only</string></resources>"));
    ASSERT_TRUE(sat.get() && ext.get()) << error;
    orvplat::AttachResourceLibrary(sat.get(), state);
    orvplat::AddExtensionLibrary(ext.get(), state);

    // The text shows which holder answered. Id 2 is in both the satellite and the extension, and
    // the satellite wins; id 3 is only reached in the extension. In the last text the literal is
    // split before the C, because C is a hex digit and would otherwise be read as part of the
    // escape.
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {{1, "module"}, {2, "sat-only"}, {3, "ext-only"}, {17, "Temperature in \xC2\xB0" "C"}};
    for (const Case& c : cases) {
        CString s;
        EXPECT_TRUE(s.LoadString(c.id)) << c.id;
        EXPECT_EQ(s, c.text) << c.id;
    }
    // A failed load must leave the old text of the CString alone.
    CString unchanged("kept");
    EXPECT_FALSE(unchanged.LoadString(4711));
    EXPECT_EQ(unchanged, "kept");

    // The same search for dialogs gives the holder instead of the content: 850 is found in the
    // satellite, 1000 in the module's file at the front, and an unknown id gives null.
    EXPECT_EQ(orvplat::FindResourceHolder(MAKEINTRESOURCE(850), RT_DIALOG), sat.get());
    EXPECT_EQ(orvplat::FindResourceHolder(MAKEINTRESOURCE(1000), RT_DIALOG), orvplat::ResourceChain().front());
    EXPECT_EQ(orvplat::FindResourceHolder(MAKEINTRESOURCE(4711), RT_DIALOG), nullptr);

    // With the satellite gone, id 2 falls through to the extension, whose text was hidden until
    // now.
    orvplat::DetachResourceLibrary(sat.get(), state);
    CString two;
    two.LoadString(2);
    EXPECT_EQ(two, "ext");
    // No Holder covers the module's file. Left attached, it would answer lookups in later tests.
    orvplat::DetachModuleResources(nullptr);
}

TEST(ResourcesTest, ModuleDialogHeaderGivesTheExtentInDialogUnits)
{
    ASSERT_TRUE(orvplat::AttachModuleResourceFile(ORV_THIS_MODULE(), kFixtures + "/module1000.xml"));
    HRSRC r = FindResource(ORV_THIS_MODULE(), MAKEINTRESOURCE(1000), RT_DIALOG);
    ASSERT_TRUE(r);
    // The resource data is the header alone. The four controls counted in cdit are not in these
    // bytes; they are reached through FindDialogTemplate below.
    ASSERT_EQ(SizeofResource(ORV_THIS_MODULE(), r), sizeof(DLGTEMPLATE));
    const auto* header = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(ORV_THIS_MODULE(), r)));
    EXPECT_EQ(header->cx, 557);
    EXPECT_EQ(header->cy, 363);
    EXPECT_EQ(header->cdit, 4);
    EXPECT_EQ(header->dwExtendedStyle, static_cast<DWORD>(WS_EX_CONTROLPARENT));

    // Dialog units to pixels with the template font's fixed base units, then to HIMETRIC.
    const orvplat::DialogTemplate* tmpl = orvplat::FindDialogTemplate(ORV_THIS_MODULE(), MAKEINTRESOURCE(1000));
    ASSERT_TRUE(tmpl);
    // The numbers fit base units of 6 by 13: 557 * 6 / 4 = 835.5 becomes 836, and 363 * 13 / 8 =
    // 589.875 becomes 590.
    const SIZE px = orvplat::DialogTemplateSizePixels(*tmpl);
    EXPECT_EQ(px.cx, 836);
    EXPECT_EQ(px.cy, 590);
    // HIMETRIC has 2540 units to the inch, taken at 96 pixels to the inch: 836 * 2540 / 96 =
    // 22119.2, rounded to 22119.
    EXPECT_EQ(MulDiv(px.cx, 2540, 96), 22119);
    EXPECT_EQ(MulDiv(px.cy, 2540, 96), 15610);
    // The type of a static is a number in the low style bits, not a flag, so it is masked out
    // before comparing.
    EXPECT_EQ(tmpl->items[3].style & SS_TYPEMASK, static_cast<DWORD>(SS_WHITEFRAME));

    // The program's null handle and the test program's own handle are the same holder.
    EXPECT_TRUE(FindResource(nullptr, MAKEINTRESOURCE(1000), RT_DIALOG));
    // Two different failures: the module has dialogs but not this one, so the name is missing; it
    // has no bitmaps at all, so the type is missing.
    EXPECT_FALSE(FindResource(ORV_THIS_MODULE(), MAKEINTRESOURCE(1001), RT_DIALOG));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_FALSE(FindResource(ORV_THIS_MODULE(), MAKEINTRESOURCE(1), RT_BITMAP));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    orvplat::DetachModuleResources(ORV_THIS_MODULE());
    EXPECT_FALSE(FindResource(ORV_THIS_MODULE(), MAKEINTRESOURCE(1000), RT_DIALOG));
}

TEST(ResourcesTest, DataStringBlocksAndIcons)
{
    Holder sat(orvplat::LoadResourceFile(kFixtures + "/sat/orvfdtqlm730.en.xml"));
    ASSERT_TRUE(sat.get());
    HRSRC tlb = FindResource(sat.get(), MAKEINTRESOURCE(1), "TYPELIB");
    ASSERT_TRUE(tlb);
    // The string is built from pointer and size, so the size has to be exact; a counted terminator
    // would make the comparison fail.
    EXPECT_EQ(std::string(static_cast<const char*>(LoadResource(sat.get(), tlb)), SizeofResource(sat.get(), tlb)),
              "TLB-BYTES");
    HRSRC rgs = FindResource(sat.get(), MAKEINTRESOURCE(101), "registry");
    ASSERT_TRUE(rgs);
    EXPECT_EQ(std::string(static_cast<const char*>(LoadResource(sat.get(), rgs)), SizeofResource(sat.get(), rgs)),
              "HKCR { NoRemove CLSID }");

    // Block 1 holds ids 0..15: sixteen length-prefixed UTF-16 strings.
    HRSRC block = FindResource(sat.get(), MAKEINTRESOURCE(1), RT_STRING);
    ASSERT_TRUE(block);
    // String id n is in block n / 16 + 1. An empty string takes only its length word, so id 0
    // fills words[0], the length of id 1 is words[1] and its text starts at words[2].
    const auto* words = static_cast<const char16_t*>(LoadResource(sat.get(), block));
    EXPECT_EQ(words[0], 0);                        // id 0: empty
    EXPECT_EQ(words[1], 9);                        // id 1: "satellite"
    EXPECT_EQ(std::u16string(words + 2, 9), u"satellite");
    // Block 3 would hold ids 32 to 47. A block without strings does not exist, rather than being a
    // block of empty ones.
    EXPECT_FALSE(FindResource(sat.get(), MAKEINTRESOURCE(3), RT_STRING));

    HICON icon = LoadIcon(sat.get(), MAKEINTRESOURCE(273));
    ASSERT_TRUE(icon);
    // Loading the same icon again gives the same handle, not a second copy.
    EXPECT_EQ(LoadIcon(sat.get(), MAKEINTRESOURCE(273)), icon);
    orvplat::IconResource info;
    ASSERT_TRUE(orvplat::GetIconResource(icon, info));
    EXPECT_EQ(info.id, 273u);
    EXPECT_NE(info.file.find("icons/error.ico"), std::string::npos);
    EXPECT_FALSE(LoadIcon(sat.get(), MAKEINTRESOURCE(274)));
    // A null instance selects the system's icons, which are described by a name instead of an id
    // and a file.
    HICON standard = LoadIcon(nullptr, IDI_ERROR);
    ASSERT_TRUE(orvplat::GetIconResource(standard, info));
    EXPECT_EQ(info.standard, "IDI_ERROR");
}

TEST(ResourcesTest, StringsAreCutWithoutSplittingCharacters)
{
    Holder h(Parse("<resources><string id=\"9\">m\xC2\xB3/h</string></resources>"));
    ASSERT_TRUE(h.get());
    // Room for two bytes and the terminator. The text needs one byte for m and two for the next
    // character, so a plain cut after two bytes would leave half of it.
    char buf[3];
    EXPECT_EQ(LoadString(h.get(), 9, buf, sizeof buf), 1);  // "m" and no half of the "³"
    EXPECT_STREQ(buf, "m");
    // An unknown id gives 0 and empties the buffer, which still held "m"; CString::LoadString
    // keeps its old text instead.
    EXPECT_EQ(LoadString(h.get(), 10, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(ResourcesTest, MissingReferencedFileIsReportedAndLoadsNothing)
{
    orvplat::ScopedLogCapture log;
    // A missing picture file is logged but does not reject the resource file. The entry can still
    // be found; only its data is absent, so loading gives null and the size is 0.
    Holder h(Parse("<resources>\n<bitmap id=\"135\" file=\"gone.bmp\"/></resources>"));
    ASSERT_TRUE(h.get());
    EXPECT_TRUE(log.Contains("test.xml:2: bitmap #135 names a missing file")) << log.Text();
    HRSRC r = FindResource(h.get(), MAKEINTRESOURCE(135), RT_BITMAP);
    ASSERT_TRUE(r);
    EXPECT_FALSE(LoadResource(h.get(), r));
    EXPECT_EQ(SizeofResource(h.get(), r), 0u);
}

// --- Menus from resources, chosen through the user agent ---

class MenuAgent : public orvplat::UserAgent {
public:
    // Keeps the items of the latest request, replacing earlier ones, and answers with the command
    // id the test has put into choice.
    UINT ChooseMenuItem(const orvplat::MenuChoiceRequest& request) override
    {
        seen = request.items;
        return choice;
    }
    UINT choice = 0;
    std::vector<orvplat::MenuItemView> seen;
};

class MenuTest : public wintest::WinTest {};

TEST_F(MenuTest, PopupMenuChoiceReachesTheOwnerAsCommand)
{
    Holder sat(orvplat::LoadResourceFile(kFixtures + "/sat/orvfdtqlm730.en.xml"));
    HMENU bar = LoadMenu(sat.get(), MAKEINTRESOURCE(139));
    ASSERT_TRUE(bar);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuState(popup, 2300, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // CheckMenuItem returns the state before the change: 2300 was checked in the file, 2301 was
    // not.
    EXPECT_EQ(CheckMenuItem(popup, 2300, MF_UNCHECKED | MF_BYCOMMAND), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(popup, 2301, MF_CHECKED | MF_BYCOMMAND), static_cast<DWORD>(MF_UNCHECKED));
    // Asked by command on the bar, the search goes down into the popup, where the item was just
    // checked.
    EXPECT_EQ(GetMenuState(bar, 2301, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(popup, 4711, MF_BYCOMMAND), static_cast<UINT>(-1));
    // The mask selects the background brush as the one field that counts. The handle is not a real
    // brush; the test only checks that the call accepts it.
    MENUINFO mi{sizeof mi, MIM_BACKGROUND, 0, 0, reinterpret_cast<HBRUSH>(0x1234), 0, 0};
    EXPECT_TRUE(SetMenuInfo(popup, &mi));

    wintest::Recorder owner;
    MenuAgent agent;
    // The agent is declared before the scope, so it is still alive when the scope ends.
    orvplat::ScopedUserAgent scope(agent);
    agent.choice = 2301;
    // Without TPM_RETURNCMD the result only says that the call worked; the chosen command goes to
    // the owner's queue as a message. With the flag, as further down, the id itself is returned.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, 10, 20, 0, owner.hwnd(), nullptr));
    ASSERT_EQ(agent.seen.size(), 4u);
    EXPECT_TRUE(agent.seen[1].checked);
    EXPECT_FALSE(agent.seen[3].enabled);
    EXPECT_EQ(owner.Codes(2301).size(), 0u);  // posted, not sent
    orvplat::PumpUntilIdle();
    // A command from a menu carries notification code 0.
    EXPECT_EQ(owner.Codes(2301), (std::vector<int>{0}));
    EXPECT_EQ(owner.Count(WM_INITMENUPOPUP), 1);

    orvplat::ScopedLogCapture log;
    agent.choice = 2302;  // greyed: not a choice the user could make
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner.hwnd(), nullptr), 0);
    EXPECT_TRUE(log.Contains("not an enabled command"));
    agent.choice = 2300;
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner.hwnd(), nullptr), 2300);
    // Destroying the bar also destroys its submenus, so the popup needs no call of its own.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(popup));
}

}  // namespace
