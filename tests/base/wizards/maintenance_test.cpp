// The HART maintenance wizards against the simulated transmitter: each runs to its end writing
// exactly its one parameter, and its abort writes nothing; a device that refuses ends the wizard
// with its message; the fixed-current release retry; the other buses' device commands; and the
// device message dialog, run modally through the user agent.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/wizards/HartMaintenance.h"
#include "base/wizards/HartTestMessage.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// Passed as the first argument of ForceStatus, it keeps the simulator reporting a fixed output
// whatever the wizard sends; passing 0 there takes the forced bit away again.
constexpr uint8_t kLoopCurrentFixed = 0x08;

class Maintenance : public WizardTest {
protected:
    // Puts the loop current into the state that the failsafe wizard has to end, by saving the
    // single variable FPV_CL through the document. It writes to the device itself, so a test calls
    // it before it records commands or injects a fault. A failed ASSERT leaves this helper only;
    // the calling test goes on.
    void FixCurrent(float mA)
    {
        ASSERT_TRUE(doc.SetVariable("FPV_CL", mA));
        CStringArray names;
        names.Add("FPV_CL");
        ASSERT_TRUE(doc.SaveDeviceParameters(names, true));
        ASSERT_TRUE(LoopCurrentFixed());
    }
};

// One row of the table that the MaintenanceKinds tests loop over: how to open a wizard and what
// its run should look like.
struct WizardKind {
    const char* name;
    std::function<COrvWizard*(Maintenance&)> open;
    UINT caption;
    UINT firstPrompt;
    int command;     // the HART command of the action
    // Covers Help as well as Cancel: both are expected to be visible, or both hidden.
    bool keepsCancel;
    bool endsClosed;  // stepEnd after the last prompt (self test)
};

class MaintenanceKinds : public Maintenance {
public:
    // A static function for each wizard class lets the table hold plain function pointers, with
    // the result converted to the common base pointer. The downcast holds only for an object that
    // is a MaintenanceKinds, which is so because the TEST_F bodies of this fixture pass *this.
    template <class W>
    static COrvWizard* OpenAs(Maintenance& m)
    {
        return static_cast<MaintenanceKinds&>(m).Open<W>();
    }
    // The self test is the one row that keeps Cancel and ends closed, and the flag reset is the
    // one with a first prompt of its own. A new row is picked up by all the looping tests, which
    // also branch on the command, so check those branches when adding one.
    static std::vector<WizardKind> Kinds()
    {
        return {
            {"reset", &OpenAs<CHartReset>, 34468, 34309, kCmdReset, false, false},
            {"self test", &OpenAs<CHartTestSelf>, 34469, 34309, kCmdSelfTest, true, true},
            {"return from failsafe", &OpenAs<CHartRtnFailsafe>, 34470, 34309, kCmdFixCurrent, false, false},
            {"reset configuration changed flag", &OpenAs<CHartResetConfigChangeFlag>, 34471, 34472,
             kCmdResetConfigFlag, false, false},
        };
    }
};

TEST_F(MaintenanceKinds, EachRunsToItsEndWritingItsOneParameter)
{
    for (const WizardKind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Connect(devsim::Bus::Hart);
        // The release needs a fixed current to end. Recording starts only afterwards, or the write
        // made here would be counted beside the wizard's own single command.
        if (k.command == kCmdFixCurrent)
            FixCurrent(12.0f);
        RecordCommands();
        COrvWizard* w = k.open(*this);
        EXPECT_EQ(w->GetWizardCaption(), Text(k.caption));
        EXPECT_EQ(Visible(IDCANCEL), k.keepsCancel);
        EXPECT_EQ(Visible(idcHelp), k.keepsCancel);
        EXPECT_EQ(Shown(), Text(k.firstPrompt));
        EXPECT_TRUE(commands.empty()) << "the first step only prompts";
        ASSERT_TRUE(Continue());
        // Comparing whole vectors checks the count as well as the command, so a repeated save
        // fails here too.
        EXPECT_EQ(commands, std::vector<int>{k.command}) << "one save of the action's parameter";
        // The flag reset reaches its end with this one Continue. The other wizards first show
        // prompt 34413 and need a second Continue.
        if (k.command == kCmdResetConfigFlag) {
            EXPECT_EQ(Shown(), "The wizard can be left now.");
        } else {
            EXPECT_EQ(Shown(), Text(34413));
            EXPECT_FALSE(Enabled(IDCANCEL));
            ASSERT_TRUE(Continue());
            if (k.endsClosed) {
                EXPECT_TRUE(w->IsFinished());
                EXPECT_FALSE(Enabled(idcContinue));
            } else {
                EXPECT_EQ(Shown(), "The wizard can be left now.");
            }
        }
        EXPECT_FALSE(ErrorShown());
        // Checked again after the last Continue, because the step behind the second prompt must
        // not send anything either.
        EXPECT_EQ(commands.size(), 1u) << "nothing else reached the device";
        if (k.command == kCmdFixCurrent) {
            EXPECT_FALSE(LoopCurrentFixed());
        }
        // Each turn connects anew, so the wizard, the trace and the channel of this turn are taken
        // down first, in that order.
        Close();
        channel->SetTrace(nullptr);
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

// No current is fixed for the failsafe row, since its release is never reached. A cancelled wizard
// also has to differ from a completed one: both buttons are disabled, yet IsFinished stays false.
TEST_F(MaintenanceKinds, ACancelAtTheFirstPromptWritesNothing)
{
    for (const WizardKind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Connect(devsim::Bus::Hart);
        RecordCommands();
        COrvWizard* w = k.open(*this);
        Cancel();
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_FALSE(Enabled(IDCANCEL));
        EXPECT_FALSE(w->IsFinished());
        EXPECT_TRUE(commands.empty());
        Close();
        channel->SetTrace(nullptr);
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

// Runs eight turns, four wizards with two faults each. A refusal and a silent device must lead to
// the same end: the error is shown, Continue is disabled and the wizard does not count as
// finished.
TEST_F(MaintenanceKinds, ADeviceThatRefusesEndsTheWizardWithItsMessage)
{
    for (const WizardKind& k : Kinds()) {
        for (const devsim::FaultKind fault : {devsim::FaultKind::ResponseCode, devsim::FaultKind::NoAnswer}) {
            SCOPED_TRACE(testing::Message() << k.name << (fault == devsim::FaultKind::NoAnswer ? ", no answer" : ", refused"));
            Connect(devsim::Bus::Hart);
            // Has to come before the fault, which in this row is aimed at the command that fixes
            // the current as well as releases it.
            if (k.command == kCmdFixCurrent)
                FixCurrent(12.0f);
            // The count of 100 is far above the ten tries of the release, so no retry can get
            // through.
            sim->InjectFault({fault, k.command, 100, 6});
            COrvWizard* w = k.open(*this);
            ASSERT_TRUE(Continue());
            EXPECT_TRUE(ErrorShown());
            EXPECT_EQ(Shown(), Text(k.command == kCmdFixCurrent ? 34421 : 34390));
            EXPECT_FALSE(Enabled(idcContinue));
            if (k.command == kCmdReset || k.command == kCmdSelfTest) {
                EXPECT_FALSE(Enabled(IDCANCEL)) << "the action disables Cancel whatever its result";
            }
            EXPECT_FALSE(w->IsFinished());
            // The release never took effect, so the output must still be fixed.
            if (k.command == kCmdFixCurrent) {
                EXPECT_TRUE(LoopCurrentFixed());
            }
            Close();
            // Most of the 100 occurrences are left over and must not carry into the next turn.
            sim->ClearFaults();
            doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        }
    }
}

TEST_F(Maintenance, ADeviceThatKeepsTheLoopCurrentFixedGetsTenReleases)
{
    Connect(devsim::Bus::Hart);
    FixCurrent(12.0f);
    // The device reports the fixed loop current whatever it is told.
    sim->ForceStatus(kLoopCurrentFixed, 0, {0, 0, 0});
    RecordCommands();
    Open<CHartRtnFailsafe>();
    ASSERT_TRUE(Continue());
    // One first try and nine repeats: the wizard looks at the reported status after a save that
    // went through and gives up after the tenth.
    EXPECT_EQ(commands, std::vector<int>(10, kCmdFixCurrent));
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), Text(34421));

    // Released at the third attempt: three saves and the wizard goes on.
    Close();
    // The forced status is lifted first, so that the check inside FixCurrent rests on the current
    // it has just fixed.
    sim->ForceStatus(0, 0, {0, 0, 0});
    FixCurrent(12.0f);
    int answers = 0;
    // Counts the trace lines that start with '>' and name command 40, and lifts the forced status
    // at the third. It is installed after FixCurrent, whose own command 40 would otherwise be the
    // first one counted and leave the wizard with two saves instead of three.
    channel->SetTrace([&](const std::string& line) {
        if (!line.empty() && line[0] == '>' && line.find("cmd 40") != std::string::npos && ++answers == 3)
            sim->ForceStatus(0, 0, {0, 0, 0});
    });
    sim->ForceStatus(kLoopCurrentFixed, 0, {0, 0, 0});
    Open<CHartRtnFailsafe>();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(answers, 3);
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(Shown(), Text(34413));
}

TEST_F(Maintenance, AHartSaveAnsweredWithAWarningCountsAsFailed)
{
    // A description that knows response code 8 as a warning: the framework reports the save as
    // done, with the code in bits 16 to 23 of the communication code.
    EditedProduct product;
    // The edit has to be made before Connect, which is given the directory of the changed
    // description.
    product.Replace(DescriptionName(devsim::Bus::Hart), "<ResponseCode value=\"7\" kind=\"error\" text=\"In write protect mode\"/>",
                    "<ResponseCode value=\"7\" kind=\"error\" text=\"In write protect mode\"/>\n    <ResponseCode "
                    "value=\"8\" kind=\"warning\" text=\"Update failure\"/>");
    Connect(devsim::Bus::Hart, product.dir);
    sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdSelfTest, 1, 8});
    Open<CHartTestSelf>();
    ASSERT_TRUE(Continue());
    // Shows that the injected code was really delivered, so the error below comes from the warning
    // and not from some other failure.
    EXPECT_EQ(sim->Faults().responseCode, 1u);
    // A code of 8 stands in the return value as 0x00080000; shifted right by 16 and masked with
    // 0xFF it gives 8 again.
    EXPECT_EQ((doc.GetCommReturnCode() >> 16) & 0xFF, 8u);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), Text(34390));
}

TEST_F(Maintenance, Beamlink2EndsAFixedOutputByCommandAndPutsTheDeviceOnLine)
{
    Connect(devsim::Bus::Beamlink2);
    // Fixes the output with the override command, and before RecordCommands, so that this override
    // is not taken for the wizard's.
    ASSERT_TRUE(doc.SendCommand(CMDmaOverride, 0, 0.5f, true));
    ASSERT_TRUE(LoopCurrentFixed());
    RecordCommands();
    Open<CHartRtnFailsafe>();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(commands, (std::vector<int>{kCmdDeviceMode, kCmdOverride, kCmdDeviceMode}))
        << "local mode, the override ended, on line";
    EXPECT_FALSE(LoopCurrentFixed());
    EXPECT_EQ(sim->Mode(), 0);
    EXPECT_EQ(Shown(), Text(34413));

    // A refused command still puts the device on line.
    Close();
    // A single refusal is enough here: the expected list holds one override only, so this bus has
    // no counterpart to the ten HART releases. The output is no longer fixed at this point, and
    // the wizard sends its commands all the same.
    sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdOverride, 1, 6});
    RecordCommands();
    Open<CHartRtnFailsafe>();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(commands, (std::vector<int>{kCmdDeviceMode, kCmdOverride, kCmdDeviceMode}));
    EXPECT_EQ(sim->Mode(), 0);
    EXPECT_EQ(Shown(), Text(34421));
}

TEST_F(Maintenance, TheConfigurationChangedFlagIsWrittenAsItIsOverHartAndAsZeroBetweenOffAndOnLineElsewhere)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        const bool hart = bus == devsim::Bus::Hart;
        SCOPED_TRACE(hart ? "HART" : "Beamlink2");
        Connect(bus);
        // A value other than 0 is needed to tell the two outcomes apart: HART must leave 5 in the
        // document, the other bus must turn it into 0.
        ASSERT_TRUE(doc.SetVariable("RCHGFLG", static_cast<BYTE>(5)));
        RecordCommands();
        Open<CHartResetConfigChangeFlag>();
        ASSERT_TRUE(Continue());
        const std::vector<int> expected =
            hart ? std::vector<int>{kCmdResetConfigFlag}
                 : std::vector<int>{kCmdDeviceMode, kCmdResetConfigFlag, kCmdDeviceMode};
        EXPECT_EQ(commands, expected);
        // Starts at a value that neither bus expects, so a read that fills in nothing cannot pass.
        BYTE flag = 0xFF;
        ASSERT_TRUE(doc.GetVariable("RCHGFLG", &flag));
        EXPECT_EQ(flag, hart ? 5 : 0);
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_EQ(Shown(), "The wizard can be left now.");
        Close();
        channel->SetTrace(nullptr);
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(Maintenance, TheConfigurationFlagWizardCancelledOverBeamlink2SendsNothingUnlessItChangedTheMode)
{
    Connect(devsim::Bus::Beamlink2);
    RecordCommands();
    Open<CHartResetConfigChangeFlag>();
    Cancel();
    EXPECT_TRUE(commands.empty()) << "the mode was never changed: on line stays unsent";
}

// ---------------------------------------------------------------- the device message dialog

class MessageDialog : public Maintenance {
protected:
    // Steps the person takes, one each time the dialog has nothing left to do.
    void Script(std::vector<std::function<void(HWND)>> steps)
    {
        // The handler outlives this call and std::function may copy it, so the queue is shared:
        // every copy takes steps from the same one.
        auto queue = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
        agent.onModal = [queue](HWND dialog) {
            if (queue->empty())
                return false;
            // The step is taken off the queue before it runs, so a further call of the handler
            // during the step gets the next one instead of repeating it.
            auto step = queue->front();
            queue->pop_front();
            step(dialog);
            return true;
        };
    }
    static std::function<void(HWND)> Type(const std::string& text)
    {
        // The text is captured by value, because the step runs only later, inside DoModal.
        return [text](HWND d) { EXPECT_TRUE(orvplat::user::Type(::GetDlgItem(d, 2148), text)); };
    }
    static std::function<void(HWND)> Press(int id)
    {
        return [id](HWND d) { EXPECT_TRUE(orvplat::user::Click(::GetDlgItem(d, id))); };
    }
    std::function<void(HWND)> Expect(const std::string& text)
    {
        return [text](HWND d) {
            // Room for 63 characters and the terminator, well above the 32 that the dialog
            // accepts.
            char shown[64] = {};
            ::GetWindowText(::GetDlgItem(d, 2148), shown, sizeof shown);
            EXPECT_EQ(std::string(shown), text);
        };
    }
    // Blocks until the dialog ends, so Script has to be called first. Returns the button id that
    // ended it.
    INT_PTR Run(bool withDocument = true)
    {
        CHartTestMessage dialog;
        if (withDocument)
            dialog.SetDocument(&doc);
        return dialog.DoModal();
    }
    std::string DeviceMessage()
    {
        const std::optional<devsim::Value> v = sim->Get("MSG");
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<none>";
    }
};

TEST_F(MessageDialog, ShowsTheDeviceMessageAndWritesTheNewOneOnOk)
{
    Connect(devsim::Bus::Hart);
    const std::string before = DeviceMessage();
    // The longest text that is accepted; the next test shows 33 characters being refused.
    const std::string exactly32(32, 'A');
    Script({Expect(before), Type(exactly32), Press(IDOK)});
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(DeviceMessage(), exactly32);
    EXPECT_TRUE(agent.shown.empty());
}

TEST_F(MessageDialog, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    // An empty message means that the wording is not compared; exactly one message box is still
    // required.
    struct Case {
        const char* name;
        std::string typed;
        std::function<void(devsim::Devsim&)> fault;
        std::string message;
    } cases[] = {
        {"33 characters", std::string(33, 'A'), nullptr, ""},
        {"a text the document refuses", "NOT PACKED ~", nullptr, Text(34539)},
        {"the device does not answer", "NEW", [](devsim::Devsim& d) {
             d.InjectFault({devsim::FaultKind::NoAnswer, kCmdWriteMessage, 100, 0});
         }, Text(34390)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(devsim::Bus::Hart);
        if (c.fault)
            c.fault(*sim);
        const std::string before = DeviceMessage();
        agent.shown.clear();
        bool stillOpen = false;
        // The third step runs only if the dialog is still there after OK, so stillOpen stays false
        // when OK closed it. The final Cancel is what lets Run return.
        Script({Type(c.typed), Press(IDOK), [&](HWND d) { stillOpen = ::IsWindow(d); }, Press(IDCANCEL)});
        EXPECT_EQ(Run(), IDCANCEL);
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(agent.shown.size(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(agent.shown[0], c.message);
        }
        EXPECT_EQ(DeviceMessage(), before);
        sim->ClearFaults();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(MessageDialog, AMessageThatCannotBeReadOpensEmpty)
{
    Connect(devsim::Bus::Hart);
    // Command 12 is the HART command that reads the message. The failed read is silent: an empty
    // field and no message box.
    sim->InjectFault({devsim::FaultKind::NoAnswer, 12, 100, 0});
    Script({Expect(""), Press(IDCANCEL)});
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(agent.shown.empty());
}

TEST_F(MessageDialog, WithoutADocumentTheDialogEndsAtOnceAndWritesNothing)
{
    Connect(devsim::Bus::Hart);
    const uint64_t before = sim->Requests();
    // These steps must never get to run: the result is IDCANCEL although the script would press
    // OK, and the request count does not move.
    Script({Type("NEW"), Press(IDOK)});
    EXPECT_EQ(Run(false), IDCANCEL);
    EXPECT_EQ(sim->Requests(), before);
}

}  // namespace
