// The displacer page in the module's main presentation object on line to the simulated
// transmitter: an Apply writes what the displacer length changed and nothing else, a rejected
// gravity writes nothing, leaving the page in auto-range mode hands the forces and lengths to
// the output page (and nothing in manual mode), a page that never had a window does the same
// on its Apply step, and the factory twin.
#include <cmath>
#include <set>

#include "dtm/pages/X730DisplacerPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

class DisplacerPagePO : public MainPOTest {
protected:
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static std::string Text(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text.GetString();
    }
    float Value(const char* name)
    {
        float v = NAN;
        EXPECT_TRUE(Doc().GetVariable(name, &v)) << name;
        return v;
    }
    void Close()
    {
        host.reset();
        session.reset();
    }
};

TEST_F(DisplacerPagePO, ALongerDisplacerWritesItsLengthMeasuringLengthAndVolumeAndNothingElse)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true);
        CWnd& page = Page(10);
        EXPECT_EQ(po->OnGetPageType(), 13);
        EXPECT_EQ(Text(page, 3423), "29.401");
        ASSERT_TRUE(orvplat::user::Type(Control(page, 3724), "400"));
        EXPECT_EQ(Text(page, 3726), "1824.147");
        EXPECT_EQ(Text(page, 3423), "29.399");
        EXPECT_EQ(Text(page, 3424), "11.531");
        const size_t before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"DISLEN", "DISPMLEN", "DISVOL"}}));
        EXPECT_EQ(DeviceValue("DISLEN"), 400.0);
        EXPECT_EQ(DeviceValue("DISPMLEN"), 400.0);
        EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("DISVOL")), 1824.147f);
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
        if (bus == Bus::Hart) {
            ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("displacerpage_po_400.png")));
        }
        Close();
    }
}

TEST_F(DisplacerPagePO, ARejectedGravityWritesNothing)
{
    Open(Bus::Hart, true);
    CWnd& page = Page(10);
    ASSERT_TRUE(orvplat::user::Type(Control(page, 3724), "400"));
    ASSERT_TRUE(orvplat::user::Type(Control(page, 4003), "12"));
    const size_t before = Doc().GetExchangeLog().size();
    EXPECT_FALSE(po->OnApply());
    EXPECT_TRUE(Saves(before).empty());
    EXPECT_EQ(DeviceValue("DISLEN"), 356.0);
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("GRAVITY")), 9.80665f);
}

TEST_F(DisplacerPagePO, LeavingInAutoRangeModeHandsTheForcesAndLengthsToTheOutputPage)
{
    for (int mode : {1, 0})
        for (bool outputShownFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << (outputShownFirst ? ", output shown first" : ""));
            Open(Bus::Hart, true, [mode](devsim::Devsim& d) {
                ASSERT_TRUE(d.Set("CONFIGMODE", int64_t(mode)));
                ASSERT_TRUE(d.Set("URV", 30.0));
                ASSERT_TRUE(d.Set("LRV", 1.0));
            });
            ASSERT_EQ(Doc().m_bAutoRange, mode);
            // A shown output page holds what it read; one never shown starts from the document.
            if (outputShownFirst)
                Page(5);
            Page(10);
            CWnd& output = Page(5);
            if (mode == 1) {
                // (reference - upper, reference - lower) = (15.902, 0.000) in N, the input unit.
                EXPECT_EQ(Text(output, 3758), "15.902");
                EXPECT_EQ(Text(output, 3755), "0.000");
                EXPECT_EQ(Text(output, 4009), "356.000");
                EXPECT_EQ(Text(output, 4011), "0.000");
                EXPECT_EQ(Text(output, 4010), "356.000");
                EXPECT_NEAR(Value("URV"), 15.902f, 5e-4f);
                EXPECT_EQ(Value("LRV"), 0.0f);
                EXPECT_FALSE(Doc().IsVariableModified("URV"));
            } else {
                EXPECT_EQ(Value("URV"), 30.0f);
                EXPECT_EQ(Value("LRV"), 1.0f);
            }
            Close();
        }
}

TEST_F(DisplacerPagePO, APageWithoutAWindowNotifiesOnItsApplyStep)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) {
        ASSERT_TRUE(d.Set("CONFIGMODE", int64_t(1)));
        ASSERT_TRUE(d.Set("DISLEN", 400.0));
        ASSERT_TRUE(d.Set("DISPMLEN", 400.0));
        ASSERT_TRUE(d.Set("DISVOL", 1824.147));
    });
    Page(5);
    auto* page = dynamic_cast<CX730DisplacerPage*>(po->OnGetPage(10));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->m_hWnd, nullptr);
    page->SetValues();
    page->UpdateDocument();
    CWnd& output = *static_cast<CWnd*>(po->OnGetCurrentPage());
    EXPECT_EQ(Text(output, 4009), "400.000");
    EXPECT_EQ(Text(output, 4010), "400.000");
    // Reference 29.3985 N, upper force 11.5312 N.
    EXPECT_EQ(Text(output, 3758), "17.867");
    EXPECT_EQ(Text(output, 3755), "0.000");
}

TEST_F(DisplacerPagePO, TheFactoryTreeShowsTheTwinWithItsPageType)
{
    Open(Bus::Hart, true);
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(173));
    EXPECT_EQ(po->OnGetPageType(), 15);
    CPropertyPage* twin = po->OnGetCurrentPage();
    ASSERT_TRUE(dynamic_cast<CX730DisplacerPage*>(twin));
    EXPECT_EQ(twin, po->OnGetPage(173));
    EXPECT_EQ(po->OnGetPage(10), nullptr);
    // Its rows are editable.
    EXPECT_FALSE(::GetWindowLong(::GetDlgItem(twin->m_hWnd, 3724), GWL_STYLE) & ES_READONLY);
}

}  // namespace
