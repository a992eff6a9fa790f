// The HART loop test wizards against the simulated transmitter: each applied setpoint forces the
// loop current and is read back over HART, or goes as the override's span fraction over
// Beamlink2; the release at step 7, on an abort and when the page goes with the output forced
// (also after a failed Apply that followed a good one); the release retry; the limits by
// device type and firmware; the captions, labels and prompts of the two classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wizards/HartMaintenance.h"
#include "base/wizards/HartTestOutput.h"
#include "tests/base/hosted_satellite.h"
#include "tests/po/po_fixture.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// Runs the loop test wizards in two settings. LoopTest opens the dialog alone, goes to the
// setpoint prompt with ToTest, enters values with Apply and then compares the dialog with the
// simulated device. HostedLoopTest shows the same wizard inside a presentation object, to see what
// closing that object does. The thread through the cases is whether an output is forced: a good
// Apply sets it, and step 7, Cancel or the closing of the page has to clear it exactly when it was
// set. Several tests repeat their steps for both buses and separate the rounds with Disconnect.
constexpr UINT iddLoopTest = 260;
constexpr int idcApply = 2095;
constexpr int idcRange = 2098;
constexpr int idcSetpoint = 2100;
constexpr int idcReadBack = 2147;
constexpr int idcUnit = 2186;
constexpr int idcValueLabel = 2192;
constexpr int idcSetpointLabel = 2193;
constexpr int kCmdsReadLoopCurrent[] = {2, 3};

class LoopTest : public WizardTest {
protected:
    // The class has a default, so OpenTest(c.type) hands a test type to CHartTestOutput, while
    // OpenTest<CXmtrHartTestMa>() names the other class and passes nothing.
    template <class W = CHartTestOutput, class... Args>
    W* OpenTest(Args&&... args)
    {
        return OpenOn<W>(iddLoopTest, std::forward<Args>(args)...);
    }
    // From the manual-loop prompt to the prompt at which setpoints are applied.
    void ToTest()
    {
        ASSERT_EQ(Shown(), Text(34309));
        ASSERT_FALSE(Enabled(idcSetpoint));
        ASSERT_TRUE(Continue());
        ASSERT_EQ(Shown(), Text(34319));
    }
    // The engineer enters a setpoint and presses Apply.
    bool Apply(const std::string& setpoint)
    {
        // The button is not clicked when the paste fails. True says only that the controls took
        // the input: a setpoint outside the limits also gives true, and its refusal is found in
        // agent.shown.
        return orvplat::user::Paste(Item(idcSetpoint), setpoint) && orvplat::user::Click(Item(idcApply));
    }
    double DeviceCurrent() { return DeviceNumber("PV_MA"); }
    // The override values the document sent since MarkExchanges, in order.
    std::vector<std::string> Overrides() const
    {
        // The prefix is 19 characters long, so substr(19) leaves the value alone: "SendCommand 5
        // 0x00 0.5" gives "0.5". Prefix and number have to change together.
        std::vector<std::string> sent;
        for (const std::string& call : Exchanges())
            if (call.rfind("SendCommand 5 0x00 ", 0) == 0)
                sent.push_back(call.substr(19));
        return sent;
    }
    void Disconnect()
    {
        // The page closes first because a wizard that still holds the output sends its release
        // then and needs the channel for it. Only afterwards are leftover faults, the channel and
        // the messages cleared for the next round.
        Close();
        sim->ClearFaults();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        agent.shown.clear();
    }
};

TEST_F(LoopTest, OverHartEachSetpointForcesTheLoopCurrentAndIsReadBack)
{
    Connect(devsim::Bus::Hart);
    CHartTestOutput* w = OpenTest();
    EXPECT_EQ(w->GetWizardCaption(), Text(34346));
    EXPECT_FALSE(Visible(IDCANCEL));
    EXPECT_FALSE(Visible(idcHelp));
    EXPECT_FALSE(doc.GetCmdSet()->Comm().DynamicPaused()) << "the measured values keep coming";
    ToTest();
    EXPECT_EQ(ItemText(idcRange), "Range: 3.7 to 21 mA");
    EXPECT_EQ(ItemText(idcUnit), "mA");
    EXPECT_EQ(ItemText(idcSetpoint), "3.7");
    EXPECT_TRUE(Enabled(idcApply));
    EXPECT_FALSE(LoopCurrentFixed()) << "nothing forced before the first Apply";
    // Both limits are in the list, so 3.7 and 21 must themselves be accepted. The read-back field
    // has to show the same text as was typed, thus no trailing zeros.
    for (const char* setpoint : {"4", "12.5", "20", "3.7", "21"}) {
        SCOPED_TRACE(setpoint);
        ASSERT_TRUE(Apply(setpoint));
        EXPECT_FALSE(ErrorShown()) << Shown();
        EXPECT_TRUE(LoopCurrentFixed());
        EXPECT_NEAR(DeviceCurrent(), std::stod(setpoint), 1e-5);
        EXPECT_NEAR(w->GetReadBack(), std::stod(setpoint), 1e-5) << "read back from the device";
        EXPECT_EQ(ItemText(idcReadBack), setpoint);
    }
    EXPECT_TRUE(Overrides().empty()) << "HART writes the fixed current";
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34413));
    EXPECT_FALSE(LoopCurrentFixed()) << "released at step 7";
    EXPECT_FALSE(Enabled(idcSetpoint));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    EXPECT_TRUE(agent.shown.empty());
    // The picture is written into this directory, which need not exist before the first run.
    fs::create_directories(ORV_PICTURES_DIR);
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(window.m_hWnd, std::string(ORV_PICTURES_DIR) + "/looptest_end.png", &error))
        << error;
}

TEST_F(LoopTest, OffHartTheSetpointGoesAsTheSpanFractionInLocalModeAndTheDeviceEndsOnLine)
{
    Connect(devsim::Bus::Beamlink2);
    OpenTest();
    ToTest();
    MarkExchanges();
    // The fraction is (setpoint - 4) / 16: 12 mA gives 8 / 16 = 0.5, and 3.7 mA gives -0.3 / 16 =
    // -0.01875. A setpoint below 4 mA therefore goes out as a negative fraction and is not cut to
    // 0.
    struct Case {
        const char* setpoint;
        const char* fraction;
    } cases[] = {{"4", "0"}, {"12", "0.5"}, {"20", "1"}, {"3.7", "-0.01875"}};
    std::vector<std::string> sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setpoint);
        ASSERT_TRUE(Apply(c.setpoint));
        EXPECT_FALSE(ErrorShown()) << Shown();
        sent.push_back(c.fraction);
        // The whole list is compared after every Apply, which also catches a value sent twice.
        EXPECT_EQ(Overrides(), sent);
        EXPECT_EQ(sim->Mode(), 3) << "local mode";
        EXPECT_NEAR(DeviceCurrent(), std::stod(c.setpoint), 1e-5);
    }
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34413));
    EXPECT_EQ(sim->Mode(), 0) << "on line again";
    EXPECT_FALSE(LoopCurrentFixed());
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
}

TEST_F(LoopTest, TheUpperLimitIs22MilliampereOnlyForTypeCode18FromFirmware8)
{
    // Type and firmware must both match: the first row fails by type alone, the second by firmware
    // alone. The last shows that later firmware counts as well as 8 itself. The setpoint 21.5 lies
    // between the two limits of 21 and 22, so one value tells them apart.
    struct Case {
        int type;
        int firmware;
        bool accepted;
    } cases[] = {{19, 8, false}, {18, 7, false}, {18, 8, true}, {18, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", firmware " << c.firmware);
        Connect(devsim::Bus::Beamlink2);
        // Set before the wizard opens, as its limit is asked right after that.
        doc.m_nXmtrType = c.type;
        doc.m_nFirmwareRevision = c.firmware;
        CHartTestOutput* w = OpenTest();
        EXPECT_FLOAT_EQ(w->GetUpperLimit(), c.accepted ? 22.0f : 21.0f);
        ToTest();
        const uint64_t before = sim->Requests();
        MarkExchanges();
        ASSERT_TRUE(Apply("21.5"));
        EXPECT_EQ(agent.shown.size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(sim->Requests() > before, c.accepted) << "a refused setpoint sends nothing";
        EXPECT_EQ(Overrides().size(), c.accepted ? 1u : 0u);
        // Says something only for the refused rows: a setpoint that was turned down must not leave
        // the output marked as forced.
        EXPECT_FALSE(w->IsOutputSet() && !c.accepted);
        Disconnect();
        // The document is used again in the next round, so the type is put back before the next
        // Connect.
        doc.m_nXmtrType = 19;
    }
}

TEST_F(LoopTest, AbortReleasesTheOutputAlsoAfterAFailedApplyThatFollowedAGoodOne)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(static_cast<int>(bus));
        const bool hart = bus == devsim::Bus::Hart;
        Connect(bus);
        OpenTest();
        ToTest();
        ASSERT_TRUE(Apply("12"));
        ASSERT_TRUE(LoopCurrentFixed());
        // One request only. Over HART the release uses the same command as the setpoint, so a
        // fault that lasted longer would hit the release after Cancel too.
        sim->InjectFault({devsim::FaultKind::ResponseCode, hart ? kCmdFixCurrent : kCmdOverride, 1, 6});
        ASSERT_TRUE(Apply("16"));
        EXPECT_TRUE(ErrorShown());
        if (hart) {
            EXPECT_EQ(Shown(), Text(34390));
        }
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_FALSE(Enabled(idcApply));
        // The refused 16 changes nothing at the device, which still holds the 12 from before. The
        // wizard must therefore remember the earlier success and not judge by the last Apply
        // alone.
        EXPECT_NEAR(DeviceCurrent(), 12.0, 1e-5) << "the output stays forced";
        Cancel();
        EXPECT_FALSE(LoopCurrentFixed()) << "the abort released it";
        EXPECT_EQ(sim->Mode(), 0);
        Disconnect();
    }
}

TEST_F(LoopTest, ThePageThatGoesWithTheOutputForcedReleasesIt)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(static_cast<int>(bus));
        Connect(bus);
        OpenTest();
        ToTest();
        ASSERT_TRUE(Apply("8"));
        ASSERT_TRUE(LoopCurrentFixed());
        // Neither Cancel nor Continue comes before this, so the release has to come from the
        // closing of the page itself.
        Close();
        EXPECT_FALSE(LoopCurrentFixed());
        EXPECT_EQ(sim->Mode(), 0);
        // Released at step 7 already: the page goes without a word to the device.
        OpenTest();
        ToTest();
        ASSERT_TRUE(Apply("8"));
        ASSERT_TRUE(Continue());
        // Taken after step 7 has sent its release; a further request could come only from the
        // close, and would be a second release.
        const uint64_t before = sim->Requests();
        Close();
        EXPECT_EQ(sim->Requests(), before);
        Disconnect();
    }
}

TEST_F(LoopTest, AnAbortBeforeAnyApplyWritesNothing)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(static_cast<int>(bus));
        Connect(bus);
        OpenTest();
        ToTest();
        // Counted after the prompts, so that it covers Cancel and the close that follows, each of
        // which would release a forced output.
        const uint64_t before = sim->Requests();
        Cancel();
        Close();
        EXPECT_EQ(sim->Requests(), before);
        // The test for an empty log comes first because back() on an empty vector is undefined.
        EXPECT_TRUE(doc.GetExchangeLog().empty() ||
                    doc.GetExchangeLog().back().call != CString("SaveDeviceParameters"));
        Disconnect();
    }
}

TEST_F(LoopTest, ADeviceThatKeepsTheLoopCurrentFixedGetsTenReleases)
{
    Connect(devsim::Bus::Hart);
    OpenTest();
    ToTest();
    ASSERT_TRUE(Apply("12"));
    // Forced only after the Apply, so that the setpoint goes through normally. From here on the
    // device reports the current as fixed whatever is written, and each release looks as if it had
    // failed.
    sim->ForceStatus(devsim::kStatusLoopCurrentFixed, 0, {0, 0, 0});
    // The Apply has already sent this command, so only the difference counts the releases.
    const uint64_t saves = sim->RequestsFor(kCmdFixCurrent);
    ASSERT_TRUE(Continue());
    EXPECT_EQ(sim->RequestsFor(kCmdFixCurrent) - saves, 10u);
    EXPECT_EQ(Shown(), Text(34421)) << "the main message";
    EXPECT_FALSE(Enabled(idcContinue));
}

TEST_F(LoopTest, AHartSaveThatAnswersAResponseCodeFailsTheApply)
{
    EditedProduct product;
    // Adds response code 8 as a warning behind code 7 in an edited copy of the description, so
    // that the code injected below is one the description knows. The searched text has to match
    // the description character for character.
    product.Replace(DescriptionName(devsim::Bus::Hart), "<ResponseCode value=\"7\" kind=\"error\" text=\"In write protect mode\"/>",
                    "<ResponseCode value=\"7\" kind=\"error\" text=\"In write protect mode\"/>\n    <ResponseCode "
                    "value=\"8\" kind=\"warning\" text=\"Update failure\"/>");
    Connect(devsim::Bus::Hart, product.dir);
    CHartTestOutput* w = OpenTest();
    ToTest();
    sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdFixCurrent, 1, 8});
    ASSERT_TRUE(Apply("12"));
    // The response code sits in bits 16 to 23 of the return code: 0x00080000 shifted right by 16
    // gives 8.
    EXPECT_EQ((doc.GetCommReturnCode() >> 16) & 0xFF, 8u);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), Text(34390));
    EXPECT_FALSE(Enabled(idcContinue));
    EXPECT_FALSE(Enabled(idcApply));
    EXPECT_TRUE(w->IsOutputSet()) << "the device may hold it: the abort releases it";
}

TEST_F(LoopTest, AReadBackThatFailsIsToldAndTheOutputStaysForced)
{
    Connect(devsim::Bus::Hart);
    OpenTest();
    ToTest();
    // Either command that carries the loop current.
    for (const int cmd : kCmdsReadLoopCurrent)
        sim->InjectFault({devsim::FaultKind::NoAnswer, cmd, 100, 0});
    // The write is answered and only the reads stay silent. The fault lasts for 100 requests of
    // each command, so that repeated reads fail as well.
    ASSERT_TRUE(Apply("12"));
    // A message and not the error form: the setpoint did reach the device, so the wizard can still
    // go on to its release.
    EXPECT_EQ(agent.shown, std::vector<std::string>{Text(34420)});
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(LoopCurrentFixed());
    EXPECT_TRUE(Enabled(idcContinue));
}

TEST_F(LoopTest, TheCaptionsLabelsAndPromptsFollowTheTestTypeTheDeviceTypeAndTheClass)
{
    // The loop test and the other test type differ in caption and prompt. Type code 14 changes the
    // manual-loop prompt and the labels, but for the mA variant only the prompt: it keeps "Loop
    // Current:" and has its own caption.
    struct Case {
        const char* name;
        bool maVariant;
        CHartTestOutput::TestType type;
        int deviceType;
        std::string caption;
        UINT manualPrompt;
        UINT prompt;
        std::string valueLabel;
        int helpId;
    } cases[] = {
        {"loop test", false, CHartTestOutput::testMilliAmp, 19, Text(34346), 34309, 34319, "Loop Current:", 0},
        {"other test type", false, CHartTestOutput::testOther, 19, Text(34355), 34309, 34320, "Loop Current:", 0},
        {"type code 14", false, CHartTestOutput::testMilliAmp, 14, Text(34346), 34412, 34319, "Setpoint Value:", 0},
        {"mA variant", true, CHartTestOutput::testMilliAmp, 14, "Loop Test", 34412, 34319, "Loop Current:", 0x20104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(devsim::Bus::Hart);
        doc.m_nXmtrType = c.deviceType;
        // Both branches end as CHartTestOutput*, so the checks below serve the two classes alike.
        CHartTestOutput* w = c.maVariant ? OpenTest<CXmtrHartTestMa>() : OpenTest(c.type);
        EXPECT_EQ(w->GetWizardCaption(), c.caption);
        EXPECT_EQ(ItemText(idcValueLabel), c.valueLabel);
        EXPECT_EQ(ItemText(idcSetpointLabel), c.valueLabel == "Loop Current:" ? "Set Loop Current:" : "Set Setpoint Value:");
        // A helpId of 0 in the table means that the help id is not checked for that row.
        if (c.helpId) {
            EXPECT_EQ(w->GetHelpID(), c.helpId);
        }
        EXPECT_FLOAT_EQ(w->GetLowerLimit(), 3.7f);
        EXPECT_FLOAT_EQ(w->GetUpperLimit(), 21.0f);
        EXPECT_FALSE(Visible(IDCANCEL));
        EXPECT_EQ(Shown(), Text(c.manualPrompt));
        ASSERT_TRUE(Continue());
        EXPECT_EQ(Shown(), Text(c.prompt));
        Disconnect();
        doc.m_nXmtrType = 19;
    }
}

TEST_F(LoopTest, OnlyTheLoopTestResumesTheMeasurements)
{
    Connect(devsim::Bus::Hart);
    // Serves as the contrast: this wizard pauses the measurements while it is open and its close
    // resumes them. Without the check after Close, a pause left over from it could be taken for
    // one by the loop test.
    Open<CHartReset>();
    EXPECT_TRUE(doc.GetCmdSet()->Comm().DynamicPaused());
    Close();
    EXPECT_FALSE(doc.GetCmdSet()->Comm().DynamicPaused());
    OpenTest<CXmtrHartTestMa>();
    EXPECT_FALSE(doc.GetCmdSet()->Comm().DynamicPaused());
}

// ---------------------------------------------------------------- hosted

// The loop test as the tests' wizard presentation object shows it on the product's HART DTM.
class HostedLoopTest : public basetest::HostedWithSatellite {
protected:
    // The messages a click sets off are worked through before the return, so the caller sees the
    // page as it stands afterwards.
    bool Press(int id)
    {
        const bool done = orvplat::user::Click(Control(id));
        orvplat::PumpUntilIdle();
        return done;
    }
    // Asks the simulator and not the page, so it still works once the presentation object is gone.
    bool LoopCurrentFixed() { return (device.sim->DeviceStatus(true) & devsim::kStatusLoopCurrentFixed) != 0; }
};

TEST_F(HostedLoopTest, ClosingThePresentationObjectWithTheOutputForcedReleasesIt)
{
    OpenInstance(true);
    // A fatal failure inside a helper ends only that helper; this check ends the test too, before
    // it uses an instance that was not opened.
    ASSERT_FALSE(HasFatalFailure());
    OpenPO("OrvTestPO.TestWizardPO");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(42));
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(dynamic_cast<CHartTestOutput*>(Page()));
    ASSERT_TRUE(Press(wiztest::idcContinue));
    ASSERT_TRUE(orvplat::user::Paste(Control(idcSetpoint), "15"));
    ASSERT_TRUE(Press(idcApply));
    // Without a forced output here, the last check would pass even if closing released nothing.
    ASSERT_TRUE(LoopCurrentFixed());
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("looptest_forced.png"), &error))
        << error;
    // The frame closes the presentation object while the wizard holds the output.
    host.reset();
    // Lets messages still waiting after the close run before the device is asked. The page and its
    // controls must not be used from here on.
    orvplat::PumpUntilIdle();
    EXPECT_FALSE(LoopCurrentFixed());
}

}  // namespace
