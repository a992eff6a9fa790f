// The loop current trim against the simulated transmitter: over HART the meter readings reach
// the device at 4 and 20 mA and step 7 leaves no fixed current, a device that keeps reporting
// the current fixed gets exactly ten releases; over Beamlink2 the calibration commands carry
// their option bytes and the device returns on line, also when the release fails; every failed
// setup and a cancel mid-trim leave the current released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wizards/HartCalmA.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

constexpr UINT iddHartCalmA = 259;
constexpr int idcApply = 2101;
constexpr int idcZeroPoint = 2102;
constexpr int idcGainPoint = 2103;
constexpr int idcCurrent = 2107;

constexpr int kCmdCalibration = 213;

class HartCalmA : public WizardTest {
protected:
    // Opened and taken past the start and the manual-loop prompt to the 4 mA point.
    CHartCalmA* Start()
    {
        CHartCalmA* w = OpenOn<CHartCalmA>(iddHartCalmA);
        EXPECT_EQ(Shown(), Text(35002));
        EXPECT_TRUE(Continue());
        EXPECT_EQ(Shown(), Text(34309));
        EXPECT_TRUE(Continue());
        return w;
    }
    // The engineer types the meter's reading and presses Apply.
    void Read(const std::string& mA)
    {
        ASSERT_TRUE(orvplat::user::Paste(Item(idcCurrent), mA));
        ASSERT_TRUE(orvplat::user::Click(Item(idcApply)));
    }
    bool Checked(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // The point the wizard holds: its radio enabled and checked, the other one disabled, the
    // target in the edit.
    void ExpectPoint(int radio, int other, const char* target)
    {
        EXPECT_EQ(Shown(), Text(34423));
        EXPECT_TRUE(Enabled(radio));
        EXPECT_TRUE(Checked(radio));
        EXPECT_FALSE(Enabled(other));
        EXPECT_TRUE(Enabled(idcCurrent));
        EXPECT_TRUE(Enabled(idcApply));
        EXPECT_EQ(ItemText(idcCurrent), target);
    }
};

TEST_F(HartCalmA, OverHartTheReadingsReachTheDeviceAtBothPointsAndStepSevenReleasesTheCurrent)
{
    Connect(devsim::Bus::Hart);
    CHartCalmA* w = OpenOn<CHartCalmA>(iddHartCalmA);
    EXPECT_FALSE(Visible(IDCANCEL));
    EXPECT_FALSE(Visible(idcHelp));
    EXPECT_FALSE(Enabled(idcApply));
    EXPECT_FALSE(Enabled(idcZeroPoint));
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Continue());
    ExpectPoint(idcZeroPoint, idcGainPoint, "4");
    EXPECT_TRUE(LoopCurrentFixed());
    EXPECT_NEAR(DeviceNumber("PV_MA"), 4.0, 1e-6);
    Read("4.03");
    Read("4.02");  // as often as wanted: the last one stands
    EXPECT_NEAR(DeviceNumber("TPV_ZERO"), 4.02, 1e-5);

    ASSERT_TRUE(Continue());
    ExpectPoint(idcGainPoint, idcZeroPoint, "20");
    EXPECT_NEAR(DeviceNumber("PV_MA"), 20.0, 1e-6);
    Read("19.97");
    EXPECT_NEAR(DeviceNumber("TPV_GAIN"), 19.97, 1e-5);
    EXPECT_TRUE(agent.shown.empty());

    MarkExchanges();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34413));
    EXPECT_FALSE(LoopCurrentFixed());
    EXPECT_FALSE(w->IsCurrentFixed());
    EXPECT_EQ(Exchanges(), std::vector<std::string>{"SaveDeviceParameters FPV_CL"});
    EXPECT_EQ(doc.GetExchangeLog().back().flags, std::vector<bool>{false}) << "the release's save flag";
    EXPECT_FALSE(Enabled(idcApply));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
}

TEST_F(HartCalmA, ADeviceThatKeepsTheCurrentFixedGetsExactlyTenReleases)
{
    Connect(devsim::Bus::Hart);
    Start();
    ASSERT_TRUE(Continue());
    sim->ForceStatus(devsim::kStatusLoopCurrentFixed, 0, {0, 0, 0});
    RecordCommands();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(commands, std::vector<int>(10, 40));
    EXPECT_FALSE(ErrorShown()) << "the main message, not the error form";
    EXPECT_EQ(Shown(), Text(34421));
    EXPECT_FALSE(Enabled(idcContinue));
}

TEST_F(HartCalmA, OverBeamlink2TheCalibrationCommandsCarryTheirOptionsAndTheDeviceReturnsOnLine)
{
    for (const bool releaseFails : {false, true}) {
        SCOPED_TRACE(releaseFails ? "the release fails" : "the release works");
        Connect(devsim::Bus::Beamlink2);
        MarkExchanges();
        Start();
        ExpectPoint(idcZeroPoint, idcGainPoint, "4");
        EXPECT_EQ(sim->Mode(), 4);
        EXPECT_NEAR(DeviceNumber("PV_MA"), 4.0, 1e-6);
        Read("4.02");
        EXPECT_NEAR(DeviceNumber("TPV_ZERO"), 4.02, 1e-5);
        ASSERT_TRUE(Continue());
        ExpectPoint(idcGainPoint, idcZeroPoint, "20");
        Read("19.97");
        EXPECT_NEAR(DeviceNumber("TPV_GAIN"), 19.97, 1e-5);
        if (releaseFails)
            sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdCalibration, 1, 6});
        ASSERT_TRUE(Continue());
        const std::vector<std::string> expected = {
            "SendCommand 4 0x02 1e-10",  "SendCommand 18 0x80 1e-10", "SendCommand 19 0x82 4.02",
            "SendCommand 4 0x02 1e-10",  "SendCommand 18 0x81 1e-10", "SendCommand 19 0x83 19.97",
            "SendCommand 18 0x84 1e-10", "DeviceOnLine",
        };
        EXPECT_EQ(Exchanges(), expected);
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_FALSE(LoopCurrentFixed());
        if (releaseFails) {
            EXPECT_TRUE(ErrorShown());
            EXPECT_FALSE(Enabled(idcContinue));
        } else {
            EXPECT_EQ(Shown(), Text(34413));
        }
        Close();
    }
}

TEST_F(HartCalmA, AFailedSetupLeavesTheCurrentReleased)
{
    const std::string warning = "<ResponseCode value=\"7\" kind=\"error\" text=\"In write protect mode\"/>";
    struct Case {
        const char* name;
        devsim::Bus bus;
        const char* from;  // an edit of the description, or null
        std::string to;
        bool secondPoint;  // the failure at 20 mA, with 4 mA fixed before; else at 4 mA
        devsim::Fault fault;
        UINT message;         // or
        const char* refusal;  // the start of the communication text
    };
    const Case cases[] = {
        {"HART: the document refuses 20 mA", devsim::Bus::Hart,
         "lowerLimit=\"0.0\" upperLimit=\"24.0\" unit=\"mA\" write=\"0x2800\"",
         "lowerLimit=\"0.0\" upperLimit=\"10.0\" unit=\"mA\" write=\"0x2800\"", true, {}, 34390, nullptr},
        // Carried out, but the answer's code fails the save: the current is fixed all the same.
        {"HART: the save is answered with a warning", devsim::Bus::Hart, warning.c_str(),
         warning + "\n    <ResponseCode value=\"8\" kind=\"warning\" text=\"Update failure\"/>", false,
         {devsim::FaultKind::ResponseCode, 40, 1, 8}, 34390, nullptr},
        {"HART: the device refuses the current", devsim::Bus::Hart, nullptr, "", false,
         {devsim::FaultKind::ResponseCode, 40, 1, 3}, 0, "command 40: "},
        // Calibrate mode went through: the release puts the device on line again.
        {"Beamlink2: the fixed current is refused", devsim::Bus::Beamlink2, nullptr, "", false,
         {devsim::FaultKind::ResponseCode, kCmdCalibration, 1, 6}, 0, "command 213: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedProduct product;
        if (c.from)
            product.Replace(DescriptionName(c.bus), c.from, c.to);
        Connect(c.bus, product.dir);
        OpenOn<CHartCalmA>(iddHartCalmA);
        ASSERT_TRUE(Continue());
        if (c.secondPoint) {
            ASSERT_TRUE(Continue());
            ASSERT_TRUE(LoopCurrentFixed());
        } else {
            sim->InjectFault(c.fault);
        }
        ASSERT_TRUE(Continue());
        EXPECT_TRUE(ErrorShown());
        if (c.message)
            EXPECT_EQ(Shown(), Text(c.message));
        else
            EXPECT_EQ(Shown().rfind(c.refusal, 0), 0u) << Shown();
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_FALSE(Enabled(idcApply));
        EXPECT_FALSE(LoopCurrentFixed());
        EXPECT_EQ(sim->Mode(), 0);
        Close();
    }
}

TEST_F(HartCalmA, ACancelMidTrimReleasesTheCurrent)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(bus == devsim::Bus::Hart ? "HART" : "Beamlink2");
        Connect(bus);
        CHartCalmA* w = Start();
        ASSERT_TRUE(LoopCurrentFixed());
        Cancel();  // hidden: Escape reaches it
        EXPECT_FALSE(LoopCurrentFixed());
        EXPECT_FALSE(w->IsCurrentFixed());
        EXPECT_EQ(sim->Mode(), 0);
        Close();

        // Nothing fixed yet: nothing to release.
        OpenOn<CHartCalmA>(iddHartCalmA);
        MarkExchanges();
        Cancel();
        EXPECT_TRUE(Exchanges().empty());
        Close();
    }
}

}  // namespace
