// The two DTM settings pages on the transmitter's document without a presentation object: the
// preset the classification names (from the box while the page has a window, from the preset
// list while it has none), what a write-back without a preset change keeps, the update cycles'
// bits, the controls by bus and state, and a page without a host doing nothing that needs one.
#include <vector>

#include "dtm/pages/X730PreSettingPage.h"
#include "dtm/pages/X730UpdateCyclePage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::Enabled;
using pagetest::Text;
using pagetest::Visible;

class SettingsPagesTest : public pagetest::PagesTest {
protected:
    static std::string Classification(CQLM730Doc& doc)
    {
        CString text;
        EXPECT_TRUE(doc.GetStringVariable("_DTMClassification", text));
        return text.GetString();
    }
    static int Senplt(CQLM730Doc& doc)
    {
        BYTE value = 0;
        EXPECT_TRUE(doc.GetVariable("SENPLT", &value));
        return value;
    }
};

TEST_F(SettingsPagesTest, TheClassificationsVariantFindsItsPresetFromTheSecondEntryOn)
{
    const std::vector<CString> product = CX730PreSettingPage::PresetEntries("12~734SA~18~734SB~");
    ASSERT_EQ(product, (std::vector<CString>{"734SA", "734SB"}));
    const std::vector<CString> one = CX730PreSettingPage::PresetEntries("12~734SA~");
    struct Case {
        const char* classification;
        const std::vector<CString>* list;
        int position;
        const char* presetText;  // what the fill leaves to the write-back, from "734SA"
    } cases[] = {
        {"Level (734SB)", &product, 1, "734SB"},
        {"Level (734sa)   ", &product, 0, "734SA"},
        // Nothing in parentheses names no variant: the empty text matches the second entry,
        // or the only one, and the preset text stays.
        {"Level 734SB", &product, 1, "734SA"},
        {"Level (734SB", &product, 1, "734SA"},
        {"Level 734SB", &one, 0, "734SA"},
        // The search starts at the second entry: a prefix of both finds the second.
        {"Level (734S)", &product, 1, "734SB"},
        {"Level (734SC)", &product, CB_ERR, "734SA"},
        {"Level (734SB)", &one, CB_ERR, "734SA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classification) + (c.list == &one ? ", one entry" : ""));
        CString text(c.classification);
        text.TrimRight(' ');
        EXPECT_EQ(CX730PreSettingPage::FindPreset(*c.list, CX730PreSettingPage::VariantOfClassification(text)),
                  c.position);
        if (c.list != &product)
            continue;
        // The page finds the same without a window (the preset list) and with one (its box).
        for (const bool window : {false, true}) {
            SCOPED_TRACE(window ? "window" : "no window");
            auto doc = Document(devsim::Bus::Hart);
            ASSERT_TRUE(doc->SetVariable("_DTMClassification", CString(c.classification)));
            pagetest::PageWindow host;
            CX730PreSettingPage page(doc.get(), nullptr);
            if (window)
                ASSERT_TRUE(host.Show(page, CX730PreSettingPage::kDialogId));
            else
                page.SetValues();
            EXPECT_EQ(page.GetPresetPosition(), c.position);
            EXPECT_EQ(page.GetPresetText(), c.presetText);
            if (window) {
                EXPECT_EQ(::SendDlgItemMessage(page.m_hWnd, 3504, CB_GETCURSEL, 0, 0), c.position);
            }
            EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
        }
    }
}

TEST_F(SettingsPagesTest, AWriteBackWithoutAPresetChangeKeepsTheInstancesVariant)
{
    // A 734SB instance: the page opens on "734SA" and must not turn it back into one.
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "no window");
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("SENPLT", static_cast<BYTE>(18)));
        ASSERT_TRUE(doc->SetVariable("_DTMClassification", CString("Level (734SB)")));
        pagetest::PageWindow host;
        CX730PreSettingPage page(doc.get(), nullptr);
        if (window) {
            ASSERT_TRUE(host.Show(page, CX730PreSettingPage::kDialogId));
            ASSERT_TRUE(orvplat::user::Click(::GetDlgItem(page.m_hWnd, 4199)));
            EXPECT_EQ(page.GetCtrlModified(4199), OrvFDT::elementChanged);
            EXPECT_EQ(page.GetCtrlModified(3504), OrvFDT::elementUnchanged);
        } else {
            page.SetValues();
            page.ResetPageParamIcon();
        }
        page.UpdateDocument();
        EXPECT_EQ(Senplt(*doc), 18);
        EXPECT_EQ(Classification(*doc), "Level (734SB)");
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(SettingsPagesTest, TheWriteBackBuildsSenpltFromThePresetAndTheVariantCode)
{
    struct Case {
        devsim::Bus bus;
        int variantCode;  // the document's, which FOUNDATION Fieldbus H1 does not use
        int preset;       // the entry chosen, -1 for none
        int senplt;
        const char* classification;
    } cases[] = {
        {devsim::Bus::Hart, 0, 1, 18, "Level (734SB)"},
        // A changed preset starts from the HART prefix 0; an unchanged one keeps the variant.
        {devsim::Bus::Hart, 1, 1, 18, "Level (734SB)"},
        {devsim::Bus::Hart, 1, -1, 64 + 12, "Level (734SA)"},
        {devsim::Bus::Beamlink2, 0, 1, 18, "Level (734SB)"},
        {devsim::Bus::FFH1, 0, -1, 64 + 12, "Level (734SA)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pagetest::BusName(c.bus)) + " preset " + std::to_string(c.preset));
        auto doc = Document(c.bus);
        doc->m_nElectronics = c.variantCode;
        pagetest::PageWindow host;
        CX730PreSettingPage page(doc.get(), nullptr);
        ASSERT_TRUE(host.Show(page, CX730PreSettingPage::kDialogId));
        // The preset is chosen off line, and never on the fieldbus.
        EXPECT_EQ(Enabled(page, 3504), c.bus != devsim::Bus::FFH1);
        EXPECT_TRUE(Enabled(page, 4062));
        EXPECT_TRUE(Enabled(page, 4199));
        if (c.preset >= 0) {
            ASSERT_TRUE(orvplat::user::SelectCombo(::GetDlgItem(page.m_hWnd, 3504), c.preset));
        }
        page.UpdateDocument();
        if (c.bus == devsim::Bus::FFH1) {
            int value = 0;
            ASSERT_TRUE(doc->GetVariable("SENPLT", &value));
            EXPECT_EQ(value, c.senplt);
        } else {
            EXPECT_EQ(Senplt(*doc), c.senplt);
        }
        EXPECT_EQ(Classification(*doc), c.classification);
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(SettingsPagesTest, AFailedClassificationReadShowsItsErrorAndThePageGoesOn)
{
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"_DTMClassification"}));
    pagetest::PageWindow host;
    CX730PreSettingPage page(doc.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730PreSettingPage::kDialogId));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(page.GetPresetText(), "734SA");
    page.UpdateDocument();
    // The classification's write fails too; SENPLT is written all the same.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 2);
    EXPECT_EQ(Senplt(*doc), 12);
}

TEST_F(SettingsPagesTest, CyclesTakeFourBitsEachAndACycleOutsideOneToFifteenKeepsItsBits)
{
    struct Case {
        int cycles[CX730UpdateCyclePage::kCycles];
        DWORD word, result;
    } cases[] = {
        {{3, 7, 1, 15}, 0xA50000ABu, 0xA5F173ABu},
        {{3, 7, 1, 15}, 0xFFFFFFFFu, 0xFFF173FFu},
        {{0, 16, -32768, 32767}, 0x12345678u, 0x12345678u},
        {{16, 2, 0, 4}, 0x00000000u, 0x00402000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(CX730UpdateCyclePage::WithCycles(c.word, c.cycles), c.result);
    }
}

TEST_F(SettingsPagesTest, TheUpdateCyclePageShowsCycleTwoOnTheFieldbusOnlyAndRefusesCyclesItCannotHold)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1}) {
        SCOPED_TRACE(pagetest::BusName(bus));
        auto doc = Document(bus);
        pagetest::PageWindow host;
        CX730UpdateCyclePage page(doc.get(), nullptr);
        ASSERT_TRUE(host.Show(page, CX730UpdateCyclePage::kDialogId));
        const bool fieldbus = bus == devsim::Bus::FFH1;
        for (int id : {4380, 4385, 4391})
            EXPECT_EQ(Visible(page, id), fieldbus) << id;
        EXPECT_FALSE(Visible(page, 4388)) << "no mark yet";
        for (int id : {4379, 4381, 4382, 4383, 4384, 4386, 4397})
            EXPECT_TRUE(Visible(page, id)) << id;
        // Without a presentation object the page keeps its own values.
        EXPECT_EQ(Text(page, 4379), "1");
        EXPECT_EQ(Text(page, 4397), "10");
        // Each spin has its cycle's edit, not the next id's.
        EXPECT_EQ(::SendDlgItemMessage(page.m_hWnd, 4384, UDM_GETBUDDY, 0, 0),
                  reinterpret_cast<LRESULT>(::GetDlgItem(page.m_hWnd, 4381)));
        EXPECT_EQ(::SendDlgItemMessage(page.m_hWnd, 4385, UDM_GETBUDDY, 0, 0),
                  reinterpret_cast<LRESULT>(::GetDlgItem(page.m_hWnd, 4380)));
        struct Entry {
            const char* typed;
            int state;
        } entries[] = {{"15", OrvFDT::elementChanged}, {"16", OrvFDT::elementRejected},
                       {"0", OrvFDT::elementRejected}, {"1", OrvFDT::elementUnchanged}};
        for (const Entry& e : entries) {
            ASSERT_TRUE(orvplat::user::Paste(::GetDlgItem(page.m_hWnd, 4381), e.typed)) << e.typed << " over " << Text(page, 4381);
            EXPECT_EQ(page.GetCtrlModified(4381), e.state) << e.typed;
            EXPECT_EQ(Visible(page, 4389), e.state != OrvFDT::elementUnchanged) << e.typed;
        }
        // The spin steps its own cycle within 1 to 15.
        ASSERT_TRUE(orvplat::user::Paste(::GetDlgItem(page.m_hWnd, 4382), "15"));
        orvplat::user::Spin(::GetDlgItem(page.m_hWnd, 4386), 1);
        EXPECT_EQ(Text(page, 4382), "15");
        ASSERT_TRUE(orvplat::user::Spin(::GetDlgItem(page.m_hWnd, 4386), -1));
        EXPECT_EQ(Text(page, 4382), "14");
        EXPECT_EQ(page.GetCtrlModified(4382), OrvFDT::elementChanged);
        // The request block size takes what a short holds; the framework judges the rest.
        ASSERT_TRUE(orvplat::user::Paste(::GetDlgItem(page.m_hWnd, 4397), "-5"));
        EXPECT_EQ(page.GetCtrlModified(4397), OrvFDT::elementChanged);
        ASSERT_TRUE(orvplat::user::Paste(::GetDlgItem(page.m_hWnd, 4397), "40000"));
        EXPECT_EQ(page.GetCtrlModified(4397), OrvFDT::elementRejected);
        // On line the edits take nothing; the spins stay.
        page.OnOnlineStateChanged(true);
        for (int id : {4379, 4380, 4381, 4382, 4397})
            EXPECT_FALSE(Enabled(page, id)) << id;
        for (int id : {4383, 4384, 4385, 4386})
            EXPECT_TRUE(Enabled(page, id)) << id;
        page.OnOnlineStateChanged(false);
        EXPECT_TRUE(Enabled(page, 4379));
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(SettingsPagesTest, OnLineNeitherPageTakesEntries)
{
    commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::Hart);
    ASSERT_TRUE(device.doc.ConnectedToXmtr());
    pagetest::PageWindow host1, host2;
    CX730PreSettingPage preset(&device.doc, nullptr);
    CX730UpdateCyclePage cycles(&device.doc, nullptr);
    ASSERT_TRUE(host1.Show(preset, CX730PreSettingPage::kDialogId));
    ASSERT_TRUE(host2.Show(cycles, CX730UpdateCyclePage::kDialogId));
    for (int id : {3504, 4062, 4199})
        EXPECT_FALSE(Enabled(preset, id)) << id;
    for (int id : {4379, 4381, 4382, 4397})
        EXPECT_FALSE(Enabled(cycles, id)) << id;
    for (int id : {4383, 4384, 4386})
        EXPECT_TRUE(Enabled(cycles, id)) << id;
    preset.OnOnlineStateChanged(false);
    for (int id : {3504, 4062, 4199})
        EXPECT_TRUE(Enabled(preset, id)) << id;
}

TEST_F(SettingsPagesTest, PagesWithoutAHostTouchNoPresentationObject)
{
    // No window, no host: every step that needs the presentation object is left out.
    auto doc = Document(devsim::Bus::Hart);
    CX730PreSettingPage preset(doc.get(), nullptr);
    CX730UpdateCyclePage cycles(doc.get(), nullptr);
    for (OrvFDT::DTMPOPropertyPage* page : std::initializer_list<OrvFDT::DTMPOPropertyPage*>{&preset, &cycles}) {
        page->SetValues();
        page->ResetPageParamIcon();
        page->OnSetActive();
        page->OnOnlineStateChanged(true);
        page->UpdateDocument();
        EXPECT_EQ(page->m_hWnd, nullptr);
    }
    EXPECT_EQ(Senplt(*doc), 12);
    EXPECT_EQ(Classification(*doc), "Level (734SA)");
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    EXPECT_EQ(preset.GetHelpID(), 0x20000 + 1043);
    EXPECT_EQ(cycles.GetHelpID(), 0x20000 + 1086);
}

}  // namespace
