// The exterior page. In the main presentation object on line: the entry chosen stays shown
// after the page is left and shown again, also where another entry begins with its text, and
// Apply writes its code; on a fieldbus device the block modes gate both boxes. On its own: the
// lists by protocol and variant, the display list changing with the variant while the page
// exists, a box left without a selection writing nothing, and nothing written without a window.
#include <functional>

#include "dtm/pages/X730DevicePage.h"
#include "framework/resources/tildelist.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using pagetest::Enabled;

// The control numbers of the page's two boxes, the display's content and the operating keys.
constexpr int kDisplay = 3607;
constexpr int kKeys = 3609;

// The text of the box's selected entry ("" for none).
std::string Shown(CWnd& page, int id)
{
    // Without a selection the answer is CB_ERR, which is negative; asking for the text of that
    // entry would make no sense.
    const LRESULT sel = page.SendDlgItemMessage(id, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return "";
    // CB_GETLBTEXT is told no length, so the buffer has to hold the longest entry with its closing
    // zero. It starts zeroed and reads as empty if nothing is copied.
    char text[128] = {};
    page.SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
    return text;
}

// The texts in the order of the box. A box that cannot be asked answers with a negative count, and
// the list is then empty.
std::vector<std::string> Entries(CWnd& page, int id)
{
    std::vector<std::string> entries;
    const LRESULT n = page.SendDlgItemMessage(id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[128] = {};
        page.SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

class DevicePagePO : public mainpo::MainPOTest {
protected:
    // Selecting the item also serves to return to the page after another one was shown.
    CWnd& Page()
    {
        EXPECT_TRUE(po->SelectItem(8));
        auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        return *page;
    }
};

// The chosen text is the beginning of the entry shown before, so a box restored by the start of
// its text could land on the longer entry. The choice has to survive leaving the page, the return
// and the Apply, and the device must get the code 0 and not keep its 1.
TEST_F(DevicePagePO, TheEntryChosenStaysShownAfterReturningAndApplyWritesItsCode)
{
    struct Case {
        mainpo::Bus bus;
        const char* before;  // DISPLAY 1
        const char* chosen;  // DISPLAY 0, the beginning of the entry before
    } cases[] = {
        {mainpo::Bus::Hart, "PV and percent", "PV"},
        {mainpo::Bus::Beamlink2, "PV and percent", "PV"},
        {mainpo::Bus::Fieldbus, "OUT and percent", "OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mainpo::BusName(c.bus));
        const bool fieldbus = c.bus == mainpo::Bus::Fieldbus;
        // Runs on the simulated device during Open, so the page finds DISPLAY 1 when it is first
        // shown.
        Open(c.bus, true, [fieldbus](devsim::Devsim& d) {
            ASSERT_TRUE(d.Set("DISPLAY", int64_t{1}));
            // On fieldbus both blocks are given another mode, as the boxes would otherwise be
            // disabled and no entry could be chosen.
            if (fieldbus) {
                for (int block : {2, 3})
                    ASSERT_EQ(d.WriteFF(block, "MODE_BLK.Target", int64_t{0x80}), devsim::FFStatus::Ok);
            }
        });
        CWnd& page = Page();
        EXPECT_EQ(po->OnGetPageType(), 0);
        EXPECT_EQ(Shown(page, kDisplay), c.before);
        EXPECT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, kDisplay), c.chosen));
        // Shows another page, with the choice not yet applied.
        ASSERT_TRUE(po->SelectItem(2));
        CWnd& again = Page();
        // The page is kept and shown again, not made anew.
        EXPECT_EQ(&again, &page);
        EXPECT_EQ(Shown(again, kDisplay), c.chosen);
        ASSERT_TRUE(po->OnApply());
        const std::optional<devsim::Value> display = device.sim->Get("DISPLAY");
        ASSERT_TRUE(display);
        // Read from the simulator, so this is the value that was sent and not only the one in the
        // document.
        EXPECT_EQ(std::get<int64_t>(*display), 0);
        // The Apply leaves the box on the entry and does not set it back to the one read at the
        // start.
        EXPECT_EQ(Shown(again, kDisplay), c.chosen);
        if (!fieldbus) {
            ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("devicepage_hart.png")));
        }
        // The host goes first, then the session, before the next bus is opened.
        host.reset();
        session.reset();
    }
}

// Nothing is set up on the device here, so its blocks stay in the mode they start with. Disabling
// the boxes must not empty them: the values are still there to be read.
TEST_F(DevicePagePO, OnAFieldbusDeviceWhoseBlocksAreNotOutOfServiceBothBoxesAreDisabled)
{
    Open(mainpo::Bus::Fieldbus, true);
    CWnd& page = Page();
    EXPECT_FALSE(Enabled(page, kDisplay));
    EXPECT_FALSE(Enabled(page, kKeys));
    EXPECT_EQ(Shown(page, kDisplay), "OUT");
    EXPECT_EQ(Shown(page, kKeys), "Enabled");
}

// ---- the page on its own -----------------------------------------------------------------

class DevicePageTest : public pagetest::PagesTest {
protected:
    // The resource string alternates between code and text. Only the texts are taken, the fields
    // 1, 3, 5 and so on, so a string of four fields gives two entries, in the order the box shows
    // them.
    static std::vector<std::string> ListOf(UINT id)
    {
        CString list;
        EXPECT_TRUE(list.LoadString(id)) << id;
        std::vector<std::string> texts;
        CStringArray fields;
        const int n = OrvFDT::ParseTildeString(list, fields);
        for (int i = 1; i < n; i += 2)
            texts.push_back(fields[i].GetString());
        return texts;
    }
};

// The variant changes the display list only, and only outside fieldbus: variant 1 has its own
// there, variant 2 uses that of variant 0. On fieldbus both lists are its own, also with variant
// 1.
TEST_F(DevicePageTest, TheListsFollowTheProtocolAndTheVariant)
{
    struct Case {
        devsim::Bus bus;
        int variant;
        UINT display, keys;
    } cases[] = {
        {devsim::Bus::Hart, 0, 28507, 28508},
        {devsim::Bus::Hart, 1, 28642, 28508},
        {devsim::Bus::Hart, 2, 28507, 28508},
        {devsim::Bus::Beamlink2, 1, 28642, 28508},
        {devsim::Bus::FFH1, 1, 28613, 28614},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << pagetest::BusName(c.bus) << " variant " << c.variant);
        auto doc = Document(c.bus);
        // Set before the page is shown, because the lists are filled then.
        doc->m_nElectronics = c.variant;
        pagetest::PageWindow window;
        CX730DevicePage page(doc.get());
        ASSERT_TRUE(window.Show(page, CX730DevicePage::kDialogId));
        EXPECT_EQ(Entries(page, kDisplay), ListOf(c.display));
        EXPECT_EQ(Entries(page, kKeys), ListOf(c.keys));
        EXPECT_EQ(page.GetHelpID(), 132086);
    }
}

// When the variant changes under an open page, the display list is filled anew and the former text
// looks for an entry that begins with it. If none does, the box stays empty, and an empty box must
// not be written: DISPLAY keeps its 4 and does not fall to some other code.
TEST_F(DevicePageTest, ANewVariantShowsItsListWithTheEntryThatBeginsWithTheTextShownBefore)
{
    struct Case {
        BYTE display;
        const char* before;
        const char* after;  // "" for none
        BYTE written;       // DISPLAY after the apply
    } cases[] = {
        {0, "PV", "PV", 0},
        {3, "Loop current", "Loop current and percent", 3},
        // No entry begins with it: nothing is shown, and DISPLAY keeps its value.
        {4, "Temperature", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("DISPLAY", c.display));
        // Starts at 0, so that choosing the second entry further down is a real change.
        ASSERT_TRUE(doc->SetVariable("LKEYS", BYTE{0}));
        // The setup wrote DISPLAY, so its mark is taken away; a mark found at the end would come
        // from the page.
        ASSERT_TRUE(doc->SetVariableModified("DISPLAY", false));
        doc->m_nElectronics = 0;
        pagetest::PageWindow window;
        CX730DevicePage page(doc.get());
        ASSERT_TRUE(window.Show(page, CX730DevicePage::kDialogId));
        EXPECT_EQ(Shown(page, kDisplay), c.before);
        // The page learns of the new variant only through OnSetActive in the next line.
        doc->m_nElectronics = 1;
        page.OnSetActive();
        EXPECT_EQ(Entries(page, kDisplay), ListOf(28642));
        EXPECT_EQ(Shown(page, kDisplay), c.after);
        // A change in the other box gives the update something to write, and shows that an empty
        // display box does not hold it back.
        EXPECT_TRUE(orvplat::user::SelectCombo(::GetDlgItem(page.m_hWnd, kKeys), 1));
        page.UpdateDocument();
        EXPECT_EQ(Byte(*doc, "DISPLAY"), c.written);
        // In all three cases the value written equals the one set up, so DISPLAY must stay
        // unmarked: an unchanged code is not marked just because the list was filled anew.
        EXPECT_EQ(doc->IsVariableModified("DISPLAY"), c.written != c.display);
        EXPECT_EQ(Byte(*doc, "LKEYS"), 1);
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

// SetValues and UpdateDocument may both run before there are boxes to ask. A missing box must not
// be taken for its first entry: LKEYS is set to 1 so that a write of 0 would show.
TEST_F(DevicePageTest, BeforeTheDialogExistsNothingIsSelectedAndNothingWritten)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("LKEYS", BYTE{1}));
    ASSERT_TRUE(doc->SetVariableModified("LKEYS", false));
    CX730DevicePage page(doc.get());
    page.SetValues();
    page.ResetPageParamIcon();
    page.UpdateDocument();
    EXPECT_EQ(Byte(*doc, "LKEYS"), 1);
    EXPECT_FALSE(doc->IsVariableModified("DISPLAY"));
    EXPECT_FALSE(doc->IsVariableModified("LKEYS"));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

// One variable that cannot be read must not keep the other from being shown. The failure is shown
// once, its box has no selection, and the keys box gets its entry as usual.
TEST_F(DevicePageTest, AFailedReadLeavesItsBoxAndTheOtherIsFilled)
{
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"DISPLAY"}));
    // 1 is the code of Disabled, the text expected in the keys box at the end.
    ASSERT_TRUE(doc->SetVariable("LKEYS", BYTE{1}));
    pagetest::PageWindow window;
    CX730DevicePage page(doc.get());
    ASSERT_TRUE(window.Show(page, CX730DevicePage::kDialogId));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(Shown(page, kDisplay), "");
    EXPECT_EQ(Shown(page, kKeys), "Disabled");
}

}  // namespace
