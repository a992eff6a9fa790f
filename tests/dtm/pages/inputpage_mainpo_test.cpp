// The input and range limit pages in the module's main presentation object on line to the
// simulated transmitter, driven as a person drives them: a new input range or unit reaches the
// output page when the input page is left, and an Apply writes it to the device; a new output
// scaling makes the range limit page propose its limits; the factory twins.
#include <cmath>
#include <set>

#include "dtm/core/QLM730POOCX.h"
#include "platform/win32/useractions.h"
#include "pages_fixture.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// Page(3) is the input page here, Page(5) the output page and Page(6) the range limit page. A call
// of Page also leaves the page shown before it, and leaving is what hands a change over, so the
// order of the calls matters.
class InputPagePO : public MainPOTest {
protected:
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static float Shown(CWnd& page, int id) { return std::stof(pagetest::Text(page, id)); }
};

// The handover scales by the ratio of new to former range: 19.6133 / 39.2266 = 0.5, so the upper
// value goes from 15.902 to 7.951 and the lower from 2 to 1. The range shown on the output page
// follows, and the unit stays N.
TEST_F(InputPagePO, AHalvedRangeHalvesTheOutputRangeWhenThePageIsLeft)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        // A lower value of 0 would stay 0 under any factor; 2.0 makes its scaling visible.
        Open(bus, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 2.0)); });
        CWnd& output = Page(5);
        EXPECT_EQ(pagetest::Text(output, 3758), "15.902");
        CWnd& input = Page(3);
        EXPECT_EQ(pagetest::Text(input, 3510), "39.227");
        EXPECT_TRUE(orvplat::user::Type(Control(input, 3510), "19.6133"));
        Page(5);
        EXPECT_EQ(pagetest::Text(output, 3758), "7.951");
        EXPECT_EQ(pagetest::Text(output, 3755), "1.000");
        EXPECT_EQ(pagetest::Text(output, 3750), "19.613");
        EXPECT_EQ(pagetest::Text(output, 3759), "N");
        host.reset();
        session.reset();
    }
}

TEST_F(InputPagePO, LeavingUnchangedHandsNothingOver)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 2.0)); });
    CWnd& output = Page(5);
    // 30 differs from the 15.902 the device holds, so both an unwanted conversion and a reload
    // from the device would show.
    EXPECT_TRUE(orvplat::user::Type(Control(output, 3758), "30"));
    Page(3);
    Page(5);
    // Had the input page converted, the engineer's 30 would be scaled.
    EXPECT_EQ(pagetest::Text(output, 3758), "30.000");
    EXPECT_EQ(pagetest::Text(output, 3755), "2.000");
    EXPECT_EQ(pagetest::Text(output, 3750), "39.227");
    const size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"URV"}}));
}

// Going from N into the pressure class is no scaling by a ratio: the former 2 to 15.902 is dropped
// and the output range becomes 0 to 39.227, the whole input range.
TEST_F(InputPagePO, NewtonToBarStartsTheRangeAgainAndApplyWritesTheUnit)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 2.0)); });
    CWnd& output = Page(5);
    CWnd& input = Page(3);
    ASSERT_TRUE(orvplat::user::SelectCombo(Control(input, 3752), 7));
    // Into the pressure class the range starts again from the upper sensor limit.
    EXPECT_EQ(pagetest::Text(input, 3510), "39.227");
    const size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    // The gain is missing from the write because the range did not move: 39.2266 / 100 is the
    // 0.392266 the device already holds.
    EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"EGUDEST", "EGUULRV"}}));
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("CONGAIN")), 0.392266f);
    EXPECT_EQ(DeviceValue("CONOFFS"), 0.0);
    EXPECT_EQ(DeviceValue("EGUDEST"), 7.0);
    EXPECT_EQ(DeviceValue("EGUULRV"), 7.0);
    // The page opened at the start is shown again, not a new one, so the conversion has to reach
    // controls that already hold the former values.
    CWnd& shown = Page(5);
    EXPECT_EQ(&shown, &output);
    EXPECT_EQ(pagetest::Text(output, 3755), "0.000");
    EXPECT_EQ(pagetest::Text(output, 3758), "39.227");
    EXPECT_EQ(pagetest::Text(output, 3750), "39.227");
    EXPECT_EQ(pagetest::Text(output, 3759), "bar");
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

// Unlike in the test with the halved range, the output page is opened for the first time after the
// change. The factor 0.5 must last until then and still turn 15.902 into 7.951 and 2 into 1.
TEST_F(InputPagePO, AnOutputPageNeverShownKeepsTheConversionForItsFirstShowAndTheDevice)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 2.0)); });
    CWnd& input = Page(3);
    EXPECT_TRUE(orvplat::user::Type(Control(input, 3510), "19.6133"));
    // Leaving for the output page converts before its window exists.
    CWnd& output = Page(5);
    EXPECT_EQ(pagetest::Text(output, 3758), "7.951");
    EXPECT_EQ(pagetest::Text(output, 3755), "1.000");
    EXPECT_EQ(pagetest::Text(output, 3750), "19.613");
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

// Two Apply calls share the work. The first writes only the unit, as the output page has not been
// shown yet; showing that page brings up 0 to 39.227, and the second Apply writes these as LRV and
// URV.
TEST_F(InputPagePO, NewtonToBarAppliedBeforeTheOutputPageWasShownReachesTheDeviceWithTheOutputPage)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 2.0)); });
    CWnd& input = Page(3);
    ASSERT_TRUE(orvplat::user::SelectCombo(Control(input, 3752), 7));
    size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"EGUDEST", "EGUULRV"}}));
    CWnd& output = Page(5);
    EXPECT_EQ(pagetest::Text(output, 3755), "0.000");
    EXPECT_EQ(pagetest::Text(output, 3758), "39.227");
    EXPECT_EQ(pagetest::Text(output, 3750), "39.227");
    EXPECT_EQ(pagetest::Text(output, 3759), "bar");
    before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"URV", "LRV"}}));
    EXPECT_EQ(DeviceValue("EGUULRV"), 7.0);
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("URV")), 39.2266f);
    EXPECT_EQ(DeviceValue("LRV"), 0.0);
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

// The gain is the range divided by 100, so 100 gives exactly 1 and needs no tolerance. The unit
// keeps code 68, N.
TEST_F(InputPagePO, ARangeOfOneHundredWritesTheGainOne)
{
    Open(Bus::Hart, true);
    CWnd& input = Page(3);
    EXPECT_TRUE(orvplat::user::Type(Control(input, 3510), "100"));
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(DeviceValue("CONGAIN"), 1.0);
    EXPECT_EQ(DeviceValue("CONOFFS"), 0.0);
    EXPECT_EQ(DeviceValue("EGUDEST"), 68.0);
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

TEST_F(InputPagePO, AnOutputScalingMakesTheShownRangeLimitPageProposeItsLimits)
{
    Open(Bus::Hart, true);
    CWnd& limits = Page(6);
    EXPECT_EQ(pagetest::Text(limits, 4344), "%");
    CWnd& output = Page(5);
    EXPECT_TRUE(orvplat::user::Type(Control(output, 3977), "200"));
    EXPECT_EQ(&Page(6), &limits);
    // The upper pair lies 2 and 1 above the typed 200, the lower pair at -1 and -2.
    EXPECT_EQ(pagetest::Text(limits, 4327), "202.00");
    EXPECT_EQ(pagetest::Text(limits, 4328), "201.00");
    EXPECT_EQ(pagetest::Text(limits, 4329), "-1.00");
    EXPECT_EQ(pagetest::Text(limits, 4330), "-2.00");
    // The modified state is asked of the page class. A proposal counts as a change just as typed
    // text does, and the Apply below writes all four.
    auto& page = static_cast<OrvFDT::DTMPOPropertyPage&>(limits);
    for (int id : {4327, 4328, 4329, 4330})
        EXPECT_EQ(page.GetCtrlModified(id), OrvFDT::elementChanged) << id;
    ASSERT_TRUE(po->OnApply());
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("HIHI_LIM")), 202.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("HI_LIM")), 201.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("LO_LIM")), -1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("LOLO_LIM")), -2.0f);
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

TEST_F(InputPagePO, TheCallbacksReachTheInputPageBeforeTheOutputPage)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("CONFIGMODE", int64_t(1))); });
    ASSERT_EQ(Doc().m_bAutoRange, 1);
    CWnd& output = Page(5);
    CWnd& input = Page(3);
    auto* main = dynamic_cast<QLM730POOCX*>(po);
    ASSERT_TRUE(main);
    main->OnSensorTypeChanged(18);
    main->OnMeasuringTaskChanged(3);
    // Without a selection this returns an empty string, so GetLBText is never asked for index -1
    // and the comparison simply fails.
    const auto selected = [&](int id) {
        auto* box = static_cast<CComboBox*>(input.GetDlgItem(id));
        CString text;
        if (box->GetCurSel() >= 0)
            box->GetLBText(box->GetCurSel(), text);
        return std::string(text.GetString());
    };
    EXPECT_EQ(selected(3509), "734SB");
    EXPECT_EQ(selected(3508), "Density");
    // In auto-range mode with "N" both pages take the new upper limit as their range.
    main->OnSensorLimitsChanged(50.0f, 0.0f);
    EXPECT_EQ(pagetest::Text(input, 3510), "50.000");
    // The output page follows at once, with no page change in between.
    EXPECT_EQ(pagetest::Text(output, 3750), "50.000");
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("inputpage_hart_autorange.png")));
}

TEST_F(InputPagePO, TheFactoryTreeShowsTheTwins)
{
    Open(Bus::Hart, true);
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    for (int twin : {175, 178}) {
        ASSERT_TRUE(po->SelectItem(twin)) << twin;
        EXPECT_EQ(po->OnGetPageType(), 14);
        // Without this check two null pages would compare equal in the next line.
        ASSERT_TRUE(po->OnGetCurrentPage());
        EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(twin));
    }
    po->OnSetFactoryOpen(false);
    orvplat::PumpUntilIdle();
    for (int item : {3, 6}) {
        ASSERT_TRUE(po->SelectItem(item)) << item;
        EXPECT_EQ(po->OnGetPageType(), 0);
        EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(item));
    }
}

}  // namespace
