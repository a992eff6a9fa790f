// The device exchanges of a hosted presentation object's document: the pause of the cyclic
// reading on the business object's timer, and a non-waiting load that fills the shown page when
// its values are in, also once the presentation object has gone.
#include <string>

#include "hosted_po.h"

namespace {

using potest::HostedPO;

// Paused measurements are not read on the timer, however often it comes; each pause needs its
// resume, and the last one lets the shown page follow the device again.
TEST_F(HostedPO, PausedMeasurementsAreNotReadUntilTheLastResume)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    orvplat::PumpFor(2500);
    ASSERT_FALSE(commands.empty());
    OrvFDT::FDTXmtrDoc* doc = po->GetXmtrDoc();
    doc->PauseDynamicMeasurements();
    doc->PauseDynamicMeasurements();
    const std::string shown = Text(3010);
    device.sim->SetLevel(0.9);
    commands.clear();
    orvplat::PumpFor(10000);
    EXPECT_TRUE(commands.empty()) << testing::PrintToString(commands);
    doc->ResumeDynamicMeasurements(false);
    orvplat::PumpFor(10000);
    EXPECT_TRUE(commands.empty()) << testing::PrintToString(commands);
    EXPECT_EQ(Text(3010), shown);
    doc->ResumeDynamicMeasurements(false);
    orvplat::PumpFor(2500);
    EXPECT_FALSE(commands.empty());
    EXPECT_NEAR(std::stof(Text(3010)), device.Number("PV_MA"), 0.001);
}

// A non-waiting load with refresh returns at once; the shown page shows the value when it came.
// One whose presentation object is released meanwhile ends without touching it.
TEST_F(HostedPO, ANonWaitingLoadFillsTheShownPageOnceItsValuesAreIn)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    orvplat::PumpFor(2500);
    OrvFDT::FDTXmtrDoc* doc = po->GetXmtrDoc();
    doc->PauseDynamicMeasurements();
    device.sim->SetLevel(0.1);
    const std::string before = Text(3010);
    CStringArray names;
    names.Add("PV_MA");
    ASSERT_TRUE(doc->LoadDeviceParameters(names, true, false));
    EXPECT_TRUE(doc->IOWaiting());
    EXPECT_EQ(Text(3010), before);
    for (int i = 0; i < 100 && doc->IOWaiting(); ++i)
        orvplat::PumpFor(5);
    EXPECT_FALSE(doc->IOWaiting());
    EXPECT_NEAR(std::stof(Text(3010)), device.Number("PV_MA"), 0.001);
    EXPECT_NE(Text(3010), before);

    device.sim->SetLevel(0.7);
    ASSERT_TRUE(doc->LoadDeviceParameters(names, true, false));
    ASSERT_EQ(host->PrepareToRelease(), S_OK) << host->Error();
    commands.clear();
    orvplat::PumpFor(1000);
    EXPECT_FALSE(po->OnGetCurrentPage());
    EXPECT_EQ(host->Shut(), S_OK) << host->Error();
    orvplat::PumpFor(1000);
}

}  // namespace
