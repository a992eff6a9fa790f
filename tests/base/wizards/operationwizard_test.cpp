// The operation wizard base against the simulated transmitter: the background reading paused for
// the wizard's life, the prompts, the device-mode changes and when the device is put on line
// again, and the date and initials writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/wizards/OrvOperationWizard.h"
#include "framework/resources/textformat.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// An operation wizard whose steps a test runs one by one (each call waits).
class COpWizard : public COrvOperationWizard {
public:
    explicit COpWizard(OrvFDT::FDTXmtrDoc* doc, bool initialLoad = false)
        : COrvOperationWizard(doc, 256, 0, initialLoad)
    {
    }
    // Keeps the wizard from moving on by itself, so that what a test sees comes from the step
    // method it has just called.
    int NextStep(int) override { return stepWaitContinue; }

    using COrvOperationWizard::m_bModeChanged;
    using COrvOperationWizard::m_bParametersWritten;
    using COrvOperationWizard::PutLoopEndPrompt;
    using COrvOperationWizard::PutLoopInAutoPrompt;
    using COrvOperationWizard::PutLoopInManualPrompt;
    using COrvOperationWizard::PutLoopStartPrompt;
    using COrvOperationWizard::PutOffline;
    using COrvOperationWizard::PutOnline;
    using COrvOperationWizard::ResetDBChangeFlag;
    using COrvOperationWizard::WriteDate;
    using COrvOperationWizard::WriteDateAndInitials;
};

class OperationWizard : public WizardTest {
protected:
    // The base set-up runs first, since Connect works on the fixture it prepares.
    void SetUp() override
    {
        WizardTest::SetUp();
        Connect(devsim::Bus::Hart);
    }
    COpWizard* Start() { return Open<COpWizard>(); }
    bool DynamicPaused() { return doc.GetCmdSet()->Comm().DynamicPaused(); }
};

TEST_F(OperationWizard, TheBackgroundReadingIsPausedForTheWizardsLife)
{
    EXPECT_FALSE(DynamicPaused());
    for (const bool initialLoad : {false, true}) {
        // The inner block ends the wizard's life within the turn: its destructor has to resume the
        // reading before the check that follows. Both values of initialLoad must behave alike.
        SCOPED_TRACE(initialLoad);
        {
            COpWizard wizard(&doc, initialLoad);
            EXPECT_TRUE(DynamicPaused());
        }
        EXPECT_FALSE(DynamicPaused());
    }
}

TEST_F(OperationWizard, ThePromptsAndTheirOutcomes)
{
    COpWizard* w = Start();
    // Each prompt is judged by two things: the step code it returns, which decides how the wizard
    // goes on, and the text it leaves on display.
    struct Case {
        std::function<int()> prompt;
        UINT message;
        int outcome;
    } cases[] = {
        {[w] { return w->PutLoopStartPrompt(); }, 35002, COrvWizard::stepWaitBegin},
        {[w] { return w->PutLoopInManualPrompt(); }, 34309, COrvWizard::stepWaitContinue},
        {[w] { return w->PutLoopEndPrompt(); }, 35003, COrvWizard::stepEndStayOpen},
        {[w] { return w->PutLoopInAutoPrompt(); }, 34413, COrvWizard::stepWaitContinue},
    };
    // The automatic-loop prompt comes last in the table, so its effect on Cancel can be checked
    // after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.prompt(), c.outcome);
        EXPECT_EQ(Shown(), Text(c.message));
    }
    EXPECT_FALSE(Enabled(IDCANCEL)) << "the automatic-loop prompt disables Cancel";
    EXPECT_EQ(w->ResetDBChangeFlag(), COrvWizard::stepNext);

    // The alternative manual-loop prompt of device type 14, and no other.
    for (const int type : {14, 2, 15, 19}) {
        // The type is changed under the same open wizard, so the prompt has to read it from the
        // document at each call.
        doc.m_nXmtrType = type;
        w->PutLoopInManualPrompt();
        EXPECT_EQ(Shown(), Text(type == 14 ? 34412 : 34309)) << type;
    }

    // Without a Cancel control the automatic-loop prompt still answers its outcome.
    ::DestroyWindow(Item(IDCANCEL));
    EXPECT_EQ(w->PutLoopInAutoPrompt(), COrvWizard::stepWaitContinue);
}

TEST_F(OperationWizard, TheDeviceGoesOnLineAgainOnlyWhenTheWizardChangedItsMode)
{
    COpWizard* w = Start();
    // The tests of PutOnline compare request counts, because its result is stepNext whether or not
    // it sends anything.
    const uint64_t before = sim->RequestsFor(kCmdDeviceMode);
    EXPECT_EQ(w->PutOnline(1, true), COrvWizard::stepNext);
    EXPECT_EQ(sim->RequestsFor(kCmdDeviceMode), before) << "the mode was never changed";

    // A failed change leaves the mode as it was, so on line is still not sent.
    sim->InjectFault({devsim::FaultKind::NoAnswer, kCmdDeviceMode, 100, 0});
    // The mark m_bModeChanged is set only by a change that succeeded; PutOnline relies on it to
    // decide whether there is anything to undo.
    EXPECT_EQ(w->PutOffline(1, true), COrvWizard::stepError);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), doc.GetCommErrorMessage().Str());
    EXPECT_FALSE(w->m_bModeChanged);
    sim->ClearFaults();
    // Counted afresh, because the failed attempt itself reached the simulator and raised the
    // number.
    const uint64_t afterFailure = sim->RequestsFor(kCmdDeviceMode);
    EXPECT_EQ(w->PutOnline(0, true), COrvWizard::stepNext);
    EXPECT_EQ(sim->RequestsFor(kCmdDeviceMode), afterFailure);

    // Three ways to leave on-line mode, each with its own device mode: 1, 4 and 3. All have to set
    // the mark, and PutOnline has to bring each back to 0.
    struct Case {
        const char* name;
        std::function<int()> change;
        int mode;  // the device's mode afterwards
    } cases[] = {
        {"off line", [w] { return w->PutOffline(0, true); }, 1},
        {"calibrate mode", [w] { return w->PutInCalibrateMode(0); }, 4},
        {"local mode", [w] { return w->GoIntoLocalMode(0); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PutOnline leaves the mark set, so without this reset the second and third turns would
        // pass on the mark of the turn before.
        w->m_bModeChanged = false;
        EXPECT_EQ(c.change(), COrvWizard::stepNext);
        EXPECT_TRUE(w->m_bModeChanged);
        EXPECT_EQ(sim->Mode(), c.mode);
        EXPECT_EQ(w->PutOnline(1, true), COrvWizard::stepNext);
        EXPECT_EQ(ItemText(idcMainMessage), Text(34321));
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_TRUE(w->m_bModeChanged) << "on line keeps the mark";
    }
}

TEST_F(OperationWizard, TheDateAndInitialsAreSavedAndTheDocumentKeepsTheDate)
{
    COpWizard* w = Start();
    // One call writes two variables: the date goes to the first name, the initials to the second.
    EXPECT_EQ(w->WriteDateAndInitials("TAGDATE", "TAGNME", "JS"), COrvWizard::stepNext);
    EXPECT_TRUE(w->m_bParametersWritten);
    EXPECT_EQ(doc.m_strDateText, OrvFDT::FormatCurrentDate());
    CString date;
    // Reads the date back through the document, which must agree with the text kept in
    // m_strDateText.
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, OrvFDT::FormatCurrentDate());
    const std::optional<devsim::Value> desc = sim->Get("TAGNME");
    ASSERT_TRUE(desc && std::holds_alternative<std::string>(*desc));
    // Only the first two characters are compared, so whatever the device holds after the initials
    // does not matter.
    EXPECT_EQ(std::get<std::string>(*desc).substr(0, 2), "JS");

    // A failed write keeps the document's date text and shows the communication text.
    doc.m_strDateText = "before";
    // Every command goes unanswered, so the write fails whichever command carries the date. The
    // date text may change only after a successful save, which the value "before" makes visible.
    sim->InjectFault({devsim::FaultKind::NoAnswer, devsim::kAnyCommand, 100, 0});
    EXPECT_EQ(w->WriteDate("TAGDATE"), COrvWizard::stepError);
    EXPECT_EQ(doc.m_strDateText, "before");
    EXPECT_EQ(Shown(), doc.GetCommErrorMessage().Str());
}

}  // namespace
