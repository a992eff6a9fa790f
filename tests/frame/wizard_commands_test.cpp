// fdtframe runs a wizard of the tests' wizard presentation object as the answers say: each
// step's message printed as it appears, Continue, Cancel and Help pressed in turn, the device
// written only by the steps that ran.
#include <filesystem>
#include <fstream>

#include "frame_fixture.h"

namespace {

class WizardCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
    }
    frametest::RunResult Wizard(const std::string& item, const std::string& answers, const std::string& more = "")
    {
        std::ofstream(m_dir + "/answers") << answers;
        return Frame("page '" + item + "' --po OrvTestPO.TestWizardPO --answers answers --quiet " + more);
    }
};

TEST_F(WizardCommands, ContinuePrintsEachStepsMessageToTheEnd)
{
    const frametest::RunResult r = Wizard("Device Reset", "button:Continue\nbutton:Continue\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "step: Set the control loop to manual: the loop current of the transmitter may change. Press Continue "
              "when the loop is in manual.\n"
              "step: The control loop may be returned to automatic. Press Continue when it is.\n"
              "step: The wizard can be left now.\n"
              "page 3 Device Reset\n");
}

TEST_F(WizardCommands, AWizardWaitsWhereTheAnswersEndAndCancelEndsItWithoutAWrite)
{
    frametest::RunResult r = Wizard("Write Protection", "button:Continue\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "step: Write Protection\n"
              "step: The transmitter is not write-protected. Press Continue to protect it.\n"
              "page 2 Write Protection\n");
    // Cancel is hidden on this wizard: Escape reaches it, and the wizard ends unchanged.
    r = Wizard("Write Protection", "button:Continue\nbutton:Cancel\nbutton:Continue\nbutton:Continue\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "step: Write Protection\n"
              "step: The transmitter is not write-protected. Press Continue to protect it.\n"
              "step: The transmitter is not write-protected.\n"
              "step: The wizard can be left now.\n"
              "page 2 Write Protection\n");
}

TEST_F(WizardCommands, ADeviceErrorIsPrintedAndAButtonThatCannotBePressedFails)
{
    // The frame that carries the self test follows the frames the opening takes.
    std::ofstream(m_dir + "/answers") << "";
    const frametest::RunResult opening = Frame("page 'Self Test' --po OrvTestPO.TestWizardPO --answers answers");
    ASSERT_EQ(opening.code, 0) << opening.err;
    int frames = 0;
    for (size_t at = opening.err.find("transaction "); at != std::string::npos;
         at = opening.err.find("transaction ", at + 1))
        ++frames;
    ASSERT_GT(frames, 0);

    frametest::RunResult r = Wizard("Self Test", "button:Help\nbutton:Continue\nbutton:Continue\n",
                                    "--fault busy@" + std::to_string(frames + 1));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("error: The transmitter did not carry out the function.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the wizard's Continue cannot be pressed now"), std::string::npos) << r.err;

    // At the automatic-loop prompt Cancel is disabled.
    r = Wizard("Self Test", "button:Continue\nbutton:Cancel\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the wizard's Cancel cannot be pressed now"), std::string::npos) << r.err;
}

TEST_F(WizardCommands, AnswersTypeChooseCheckAndSpinOnAWaitingWizard)
{
    std::ofstream(m_dir + "/answers") << "button:Continue\nselect:2097=2\nset:2100=12.0\nbutton:Apply\n"
                                         "button:Continue\nbutton:Continue\n";
    frametest::RunResult r = Frame("page 'Loop Test' --po OrvTestPO.TestWizardPO --answers answers");
    ASSERT_EQ(r.code, 0) << r.err;
    // The value goes out as the loop current's fraction of 4 to 20 mA: 0.5.
    const size_t set = r.err.find("wizard: set 2100=12.0\n");
    const size_t sent = r.err.find("(command 212)", set);
    ASSERT_NE(set, std::string::npos) << r.err;
    EXPECT_LT(r.err.find("wizard: select 2097=2\n"), set);
    EXPECT_LT(sent, r.err.find("wizard: pressed Apply\n", set)) << r.err;
    EXPECT_NE(r.out.find("step: The wizard can be left now.\n"), std::string::npos) << r.out;

    // The mA calibration: the spin to the third step, Apply, the 20 mA point.
    std::ofstream(m_dir + "/answers") << "button:Continue\nbutton:Continue\nspin:2105=+1\nspin:2105=1\n"
                                         "spin:2105=1\nbutton:Apply\ncheck:2103\n";
    r = Frame("page 'mA Calibration' --po OrvTestPO.TestWizardPO --answers answers");
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t apply = r.err.find("wizard: pressed Apply\n");
    ASSERT_NE(apply, std::string::npos) << r.err;
    EXPECT_NE(r.err.rfind("(command 173", apply), std::string::npos) << "the trim step";
    EXPECT_NE(r.err.find("(command 212)", apply), std::string::npos) << "the 20 mA point";
    EXPECT_NE(r.err.find("wizard: check 2103\n", apply), std::string::npos);

    // A control the page does not have, or an answer without its value, fails.
    std::ofstream(m_dir + "/answers") << "button:Continue\nset:9999=1\n";
    r = Frame("page 'Loop Test' --po OrvTestPO.TestWizardPO --answers answers --quiet");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no control 9999"), std::string::npos) << r.err;
    std::ofstream(m_dir + "/answers") << "spin:2105\n";
    r = Frame("page 'mA Calibration' --po OrvTestPO.TestWizardPO --answers answers --quiet");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("answers:1: answer 'spin:2105' is not spin:CONTROL=NUMBER"), std::string::npos) << r.err;
}

}  // namespace
