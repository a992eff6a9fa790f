// The failsafe page. On its own: the fault and fail-safe bits it shows and composes back, the
// bits it does not show written as 0, the level written as 0 on every apply, the hidden action
// choice keeping what was read, and nothing written without a window. In the main presentation
// object on line: a fault condition unchecked and applied reaches the device, with a picture.
#include "dtm/pages/X730FailurePage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using pagetest::Visible;

// The order is that of the checks column in the table below. Together the five bits make 0xF2,
// which is why a FAULTS of 0xFF comes back as 0xF2.
constexpr int kFaultChecks[] = {3925, 3927, 3928, 3929, 3930};  // FAULTS bits 1, 4, 5, 6, 7

class FailurePageTest : public pagetest::PagesTest {
protected:
    static bool Checked(CWnd& page, int id) { return page.SendDlgItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

TEST_F(FailurePageTest, TheShownBitsGoBackTheOthersAsZeroAndTheLevelAsZero)
{
    // action and second are 0 for the first radio button of a pair and 1 for the second; third is
    // the index in combo box 4108. In FSCTRL bit 0 set means action 0, bit 7 set means second 1,
    // and bit 1 gives third. So 0x81 reads as 0, 1, 0 and goes back unchanged, while 0x7C has none
    // of these bits and goes back as 0x00.
    struct Case {
        BYTE faults, control;
        bool checks[5];
        int action, second, third;
        BYTE faultsOut, controlOut;
    } cases[] = {
        {0xFF, 0x83, {true, true, true, true, true}, 0, 1, 1, 0xF2, 0x83},
        {0x00, 0x7C, {false, false, false, false, false}, 1, 0, 0, 0x00, 0x00},
        {0x2D, 0x02, {false, false, true, false, false}, 1, 0, 1, 0x20, 0x02},
        {0x5B, 0x81, {true, true, false, true, false}, 0, 1, 0, 0x52, 0x81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "FAULTS " << int(c.faults) << " FSCTRL " << int(c.control));
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("FAULTS", c.faults));
        ASSERT_TRUE(doc->SetVariable("FSCTRL", c.control));
        // Not zero, so that the 0 expected after the update can come from nothing but the page's
        // write.
        ASSERT_TRUE(doc->SetVariable("FSLEVEL", 3.5f));
        pagetest::PageWindow window;
        CX730FailurePage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, CX730FailurePage::kDialogId));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Checked(page, kFaultChecks[i]), c.checks[i]) << kFaultChecks[i];
        // The action choice is not offered but holds what was read.
        EXPECT_FALSE(Visible(page, 3597));
        EXPECT_FALSE(Visible(page, 3598));
        EXPECT_FALSE(Visible(page, 3324));
        // A hidden button still carries its check state, and the page composes bit 0 of FSCTRL
        // from it.
        EXPECT_TRUE(Checked(page, c.action == 0 ? 3597 : 3598));
        EXPECT_TRUE(Checked(page, c.second == 0 ? 3602 : 3603));
        EXPECT_EQ(page.SendDlgItemMessage(4108, CB_GETCURSEL, 0, 0), c.third);
        EXPECT_EQ(page.SendDlgItemMessage(4108, CB_GETCOUNT, 0, 0), 2);
        page.UpdateDocument();
        EXPECT_EQ(Byte(*doc, "FAULTS"), c.faultsOut);
        EXPECT_EQ(Byte(*doc, "FSCTRL"), c.controlOut);
        float level = -1.0f;
        ASSERT_TRUE(doc->GetVariable("FSLEVEL", &level));
        EXPECT_EQ(level, 0.0f);
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(FailurePageTest, TheChoicesAreMarkedAsTheyChangeAndComposedOnApply)
{
    auto doc = Document(devsim::Bus::Beamlink2);
    ASSERT_TRUE(doc->SetVariable("FAULTS", BYTE{0xF2}));
    // Bit 0 belongs to the hidden action and no click below touches it. The click on 3603 adds
    // 0x80 and the combo box 0x02, so the result 0x83 also shows that the hidden choice was kept.
    ASSERT_TRUE(doc->SetVariable("FSCTRL", BYTE{0x01}));
    pagetest::PageWindow window;
    CX730FailurePage page(doc.get(), nullptr);
    ASSERT_TRUE(window.Show(page, CX730FailurePage::kDialogId));
    EXPECT_TRUE(orvplat::user::Click(::GetDlgItem(page.m_hWnd, 3930)));
    EXPECT_TRUE(orvplat::user::Click(::GetDlgItem(page.m_hWnd, 3603)));
    EXPECT_TRUE(orvplat::user::SelectCombo(::GetDlgItem(page.m_hWnd, 4108), 1));
    // The radio pair reports its change under the id of its first button, 3602, although the click
    // went to 3603.
    for (int id : {3930, 3602, 4108})
        EXPECT_EQ(page.GetCtrlModified(id), OrvFDT::elementChanged) << id;
    EXPECT_EQ(page.GetCtrlModified(3925), OrvFDT::elementUnchanged);
    // The marks beside the changed check box and the unchanged one.
    EXPECT_TRUE(Visible(page, 3323));
    EXPECT_FALSE(Visible(page, 3320));
    page.UpdateDocument();
    // 0xF2 without bit 7, the bit of check box 3930.
    EXPECT_EQ(Byte(*doc, "FAULTS"), 0x72);
    EXPECT_EQ(Byte(*doc, "FSCTRL"), 0x83);
}

TEST_F(FailurePageTest, WithoutAWindowNothingIsWritten)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("FSLEVEL", 3.5f));
    // Clears the mark of the assignment above, so that a mark found at the end would be the page's
    // own.
    ASSERT_TRUE(doc->SetVariableModified("FSLEVEL", false));
    CX730FailurePage page(doc.get(), nullptr);
    // The page was never shown, so neither call has controls to fill or to read; UpdateDocument
    // must not take that for a page of cleared choices and a zero level.
    page.SetValues();
    page.UpdateDocument();
    float level = 0.0f;
    ASSERT_TRUE(doc->GetVariable("FSLEVEL", &level));
    EXPECT_EQ(level, 3.5f);
    for (const char* name : {"FAULTS", "FSCTRL", "FSLEVEL"})
        EXPECT_FALSE(doc->IsVariableModified(name)) << name;
    EXPECT_EQ(page.GetHelpID(), 132085);
}

class FailurePagePO : public mainpo::MainPOTest {};

TEST_F(FailurePagePO, AFaultConditionUncheckedReachesTheDeviceWithTheLevelZero)
{
    // The device starts with a level other than zero, so the 0.0 read back at the end proves that
    // the Apply sent it, though nobody touched the level.
    Open(mainpo::Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("FSLEVEL", 3.6)); });
    ASSERT_TRUE(po->SelectItem(7));
    auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
    ASSERT_TRUE(page && page->m_hWnd);
    EXPECT_EQ(po->OnGetPageType(), 0);
    EXPECT_TRUE(orvplat::user::Click(::GetDlgItem(page->m_hWnd, 3930)));
    ASSERT_TRUE(po->OnApply());
    // Read from the simulator and not from the document, so the values have really crossed the
    // connection.
    const std::optional<devsim::Value> faults = device.sim->Get("FAULTS"), level = device.sim->Get("FSLEVEL");
    ASSERT_TRUE(faults && level);
    // The click took bit 7 away; the other four shown bits, 0x72, stay set.
    EXPECT_EQ(std::get<int64_t>(*faults), 0x72);
    EXPECT_EQ(std::get<double>(*level), 0.0);
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("failurepage_hart.png")));
}

}  // namespace
