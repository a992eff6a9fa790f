// The step machine on a wizard page of its own: what each step outcome does to the loop, the
// buttons and the messages; the repeat flag, the step limit and the bound on a step that asks
// to go on at once forever; write protection; the messages and the error area; help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/dynlinklibrary.h"
#include "platform/win32/resources.h"
#include "tests/support/registrymanager.h"
#include "wizard_fixture.h"

namespace {

using wiztest::idcContinue;
using wiztest::idcErrorIcon;
using wiztest::idcErrorText;
using wiztest::idcMainMessage;

// A wizard whose steps a test scripts: each call of NextStep answers the script's outcome.
class CScriptWizard : public COrvWizard {
public:
    using Script = std::function<int(CScriptWizard&, int step)>;
    CScriptWizard(OrvFDT::FDTXmtrDoc* doc, Script script) : COrvWizard(doc, 256, 0), m_script(std::move(script)) {}

    BOOL OnInitDialog() override
    {
        COrvWizard::OnInitDialog();
        OnContinue();
        return TRUE;
    }
    int NextStep(int step) override
    {
        steps.push_back(step);
        return m_script ? m_script(*this, step) : COrvWizard::NextStep(step);
    }
    void Abort() override { ++aborts; }

    std::vector<int> steps;
    int aborts = 0;

private:
    Script m_script;
};

// The outcomes of the calls in order; a call past the list waits for Continue.
CScriptWizard::Script Outcomes(std::vector<int> outcomes)
{
    return [outcomes, call = size_t(0)](CScriptWizard&, int) mutable {
        return call < outcomes.size() ? outcomes[call++] : int(COrvWizard::stepWaitContinue);
    };
}

class StepMachine : public wiztest::WizardTest {
protected:
    CScriptWizard* Run(CScriptWizard::Script script) { return Open<CScriptWizard>(std::move(script)); }
};

TEST_F(StepMachine, EachOutcomeActsOnTheLoopAndTheButtons)
{
    struct Case {
        const char* name;
        std::vector<int> outcomes;
        int presses;  // Continue presses after the start
        std::vector<int> steps;
        bool continueEnabled;
        bool cancelEnabled;
        bool finished;
        bool cancelAborts;  // a Cancel afterwards calls Abort
        const char* message;  // the main message at the end, null: not looked at
    } cases[] = {
        {"waits at 4, Continue runs the next number", {4, 4, 4}, 2, {1, 2, 3}, true, true, false, true, nullptr},
        {"6 waits like 4", {6}, 0, {1}, true, true, false, true, nullptr},
        {"1, 0, 3 and others run on at once", {1, 0, 3, 7, -5, 4}, 0, {1, 2, 3, 4, 5, 6}, true, true, false, true, nullptr},
        {"5 waits with Continue disabled", {5}, 0, {1}, false, true, false, true, nullptr},
        {"2 stops with Continue disabled", {1, 2}, 0, {1, 2}, false, true, false, true, nullptr},
        {"-1 ends: both disabled, finished", {4, -1}, 1, {1, 2}, false, false, true, false, nullptr},
        {"-2 ends with the page open", {1, -2}, 0, {1, 2}, false, true, false, true, "The wizard can be left now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptWizard* w = Run(Outcomes(c.outcomes));
        for (int i = 0; i < c.presses; ++i)
            ASSERT_TRUE(Continue());
        EXPECT_EQ(w->steps, c.steps);
        EXPECT_EQ(Enabled(idcContinue), c.continueEnabled);
        EXPECT_EQ(Enabled(IDCANCEL), c.cancelEnabled);
        EXPECT_EQ(w->IsFinished() != 0, c.finished);
        if (c.message) {
            EXPECT_EQ(Shown(), c.message);
        }
        EXPECT_EQ(w->aborts, 0);
        w->OnCancel();
        EXPECT_EQ(w->aborts, c.cancelAborts ? 1 : 0);
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_FALSE(Enabled(IDCANCEL));
        Close();
    }
}

TEST_F(StepMachine, AWaitingEventIsFollowedByTheNextNumberWhenTheWizardContinuesItself)
{
    CScriptWizard* w = Run(Outcomes({5, 5, 4}));
    EXPECT_FALSE(Continue()) << "Continue is disabled while the wizard waits for its event";
    w->OnContinue();
    w->OnContinue();
    EXPECT_EQ(w->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Enabled(idcContinue));
}

TEST_F(StepMachine, TheRepeatFlagKeepsTheNumberUntilAWaitClearsIt)
{
    // Outcome 1 with the flag: the same number again at once, until the step clears it.
    CScriptWizard* w = Run([](CScriptWizard& wiz, int step) {
        if (step == 1 && wiz.steps.size() < 3) {
            wiz.SetRepeatStep(1);
            return int(COrvWizard::stepNext);
        }
        wiz.SetRepeatStep(0);
        return int(COrvWizard::stepWaitContinue);
    });
    EXPECT_EQ(w->steps, (std::vector<int>{1, 1, 1}));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(w->steps, (std::vector<int>{1, 1, 1, 2}));
    Close();

    // Outcome 4 with the flag: the loop clears it, and Continue calls the same number again.
    w = Run([](CScriptWizard& wiz, int step) {
        if (step == 1)
            wiz.SetRepeatStep(1);
        return int(COrvWizard::stepWaitContinue);
    });
    EXPECT_EQ(w->GetRepeatStep(), 0);
    ASSERT_TRUE(Continue());
    EXPECT_EQ(w->steps, (std::vector<int>{1, 1}));
}

TEST_F(StepMachine, TheLoopEndsAfterStep1000)
{
    // No steps of its own: 1 to 1000, each answering 0, then the end of stepEnd.
    CScriptWizard* w = Run(nullptr);
    ASSERT_EQ(w->steps.size(), 1000u);
    EXPECT_EQ(w->steps.back(), 1000);
    EXPECT_TRUE(w->IsFinished());
    EXPECT_FALSE(Enabled(idcContinue));
    EXPECT_FALSE(Enabled(IDCANCEL));
    Close();

    // A wait just past the limit ends the wizard instead.
    w = Run([](CScriptWizard& wiz, int step) {
        if (step == 1)
            wiz.IncCurStep(998);
        return int(step == 1000 ? COrvWizard::stepWaitContinue : COrvWizard::stepNext);
    });
    EXPECT_EQ(w->steps, (std::vector<int>{1, 1000}));
    EXPECT_TRUE(w->IsFinished());
    EXPECT_FALSE(Enabled(idcContinue));
}

TEST_F(StepMachine, AStepThatRepeatsItselfAtOnceForeverEndsAtTheBound)
{
    CScriptWizard* w = Run([](CScriptWizard& wiz, int) {
        wiz.SetRepeatStep(1);
        return int(COrvWizard::stepNext);
    });
    EXPECT_EQ(w->steps.size(), size_t(COrvWizard::kRepeatCallLimit));
    EXPECT_TRUE(w->IsFinished());
    EXPECT_FALSE(Enabled(idcContinue));
    EXPECT_FALSE(Enabled(IDCANCEL));
    EXPECT_EQ(w->aborts, 0) << "the end of the limit, not a cancel";

    // Two numbers taking turns through DecCurStep are bounded as well.
    Close();
    w = Run([](CScriptWizard& wiz, int step) {
        if (step == 2)
            wiz.DecCurStep(2);
        return int(COrvWizard::stepNext);
    });
    EXPECT_EQ(w->steps.size(), size_t(2 * COrvWizard::kRepeatCallLimit - 1));
    EXPECT_TRUE(w->IsFinished());
}

TEST_F(StepMachine, AWriteProtectedDocumentKeepsContinueDisabledUnlessTheWizardAllowsIt)
{
    doc.SetWriteProtection(1);
    for (const int outcome : {int(COrvWizard::stepWaitContinue), int(COrvWizard::stepWaitBegin)}) {
        SCOPED_TRACE(outcome);
        Run(Outcomes({outcome}));
        EXPECT_FALSE(Enabled(idcContinue));
        Close();
        CScriptWizard* w = Run([outcome](CScriptWizard& wiz, int) {
            wiz.SetWizardWriteProtect(1);
            return outcome;
        });
        EXPECT_TRUE(Enabled(idcContinue));
        // ReInit keeps the flag.
        w->ReInit();
        EXPECT_EQ(w->GetCurStep(), 1);
        w->OnContinue();
        EXPECT_TRUE(Enabled(idcContinue));
        Close();
    }
}

TEST_F(StepMachine, MessagesAndTheErrorArea)
{
    CScriptWizard* w = Run(Outcomes({4}));
    EXPECT_TRUE(Visible(idcMainMessage));
    EXPECT_FALSE(Visible(idcErrorIcon));
    EXPECT_FALSE(Visible(idcErrorText));
    LPCSTR icon = MAKEINTRESOURCE(273);
    HINSTANCE holder = AfxFindResourceHandle(icon, RT_GROUP_ICON);
    ASSERT_TRUE(holder) << "icon 273 is in the satellite";
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessage(Item(idcErrorIcon), STM_GETICON, 0, 0)), ::LoadIcon(holder, icon));

    w->SetMainMessage(34309u);
    EXPECT_EQ(Shown(), wiztest::Text(34309));
    w->SetMainMessage(1u);  // no such string: the message stays
    EXPECT_EQ(Shown(), wiztest::Text(34309));

    w->SetWizardCaption(34468);
    EXPECT_EQ(w->GetWizardCaption(), wiztest::Text(34468));
    char caption[64] = {};
    ::GetWindowText(w->m_hWnd, caption, sizeof caption);
    EXPECT_EQ(std::string(caption), wiztest::Text(34468));

    w->SetErrorMessage(34390u);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), wiztest::Text(34390));
    // The main message changes behind the hidden static until the wizard starts again.
    w->SetMainMessage("later");
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(ItemText(idcMainMessage), "later");

    // Without an argument: the document's text of the last communication failure.
    CStringArray names;
    names.Add("WPROTECT");
    EXPECT_FALSE(doc.SaveDeviceParameters(names, true)) << "not connected";
    w->SetErrorMessage();
    EXPECT_EQ(Shown(), doc.GetCommErrorMessage().Str());
    EXPECT_FALSE(doc.GetCommErrorMessage().IsEmpty());

    // A new start shows the main message again and runs from step 1.
    w->Restart();
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(Visible(idcMainMessage));
    EXPECT_EQ(w->steps, (std::vector<int>{1, 1}));
    EXPECT_TRUE(w->GetMainMessage().IsEmpty());
}

TEST_F(StepMachine, WithoutItsWindowTheWizardChangesNoControlAndRunsNoStep)
{
    CScriptWizard w(&doc, Outcomes({4}));
    w.SetMainMessage("text");
    w.SetErrorMessage("error");
    EXPECT_EQ(w.GetMainMessage(), "text");
    EXPECT_TRUE(w.EnableContinue(TRUE));
    EXPECT_TRUE(w.EnableCancel(FALSE));
    w.OnContinue();
    w.OnCancel();
    EXPECT_TRUE(w.steps.empty());
    EXPECT_EQ(w.aborts, 0);
}

class StepMachineHelp : public StepMachine {
protected:
    orvtest::RegistryManagerSetup registry;
    void SetUp() override
    {
        StepMachine::SetUp();
        orvtest::RegistryManagerSetup::SetFolder("HelpPath", "/opt/help");
    }
    orvplat::HelpRequest Last() const
    {
        EXPECT_FALSE(agent.help.empty());
        return agent.help.empty() ? orvplat::HelpRequest{} : agent.help.back();
    }
    void F1()
    {
        HELPINFO info{};
        info.cbSize = sizeof info;
        ::SendMessage(page->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
};

TEST_F(StepMachineHelp, TheHelpButtonAndF1AskForTheWizardHelpFile)
{
    struct Case {
        int helpId;
        DWORD button;     // the Help button's context
        DWORD elsewhere;  // F1 with the focus on a control outside the page
    } cases[] = {
        {0x6000B, 0x6000B, 0x6000B},
        {0x100, 0x20100, 0x20100},
        {0x1FFFF, 0x3FFFF, 0x3FFFF},
        {0x20000, 0x20000, 0x20000},
    };
    CWnd outside;
    ASSERT_TRUE(outside.Create("button", "outside", WS_CHILD | WS_VISIBLE, CRect(500, 300, 560, 320), &window, 77));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpId);
        CScriptWizard* w = Run(Outcomes({4}));
        w->SetHelpID(c.helpId);
        ASSERT_TRUE(orvplat::user::Click(Item(wiztest::idcHelp)));
        EXPECT_EQ(Last().file, "/opt/help\\orvfdt.hlp");
        EXPECT_EQ(Last().command, UINT(HELP_CONTEXT));
        EXPECT_EQ(Last().data, c.button);

        // F1 on a control of the page: that control's context.
        ASSERT_TRUE(orvplat::user::Focus(Item(idcContinue)));
        ASSERT_TRUE(orvplat::user::PressKey(Item(idcContinue), VK_F1));
        EXPECT_EQ(Last().command, UINT(HELP_CONTEXT));
        EXPECT_EQ(Last().data, 0x40000u + idcContinue);

        ::SetFocus(outside.m_hWnd);
        F1();
        EXPECT_EQ(Last().data, c.elsewhere);

        ::SetFocus(nullptr);
        F1();
        EXPECT_EQ(Last().command, UINT(HELP_CONTEXTPOPUP));
        EXPECT_EQ(Last().data, 1u);
        Close();
    }
}

class StepMachineNoManager : public StepMachine {
protected:
    orvtest::RegistryManagerSetup registry{false};
};

TEST_F(StepMachineNoManager, HelpIsAskedForWithoutAFile)
{
    Run(Outcomes({4}));
    ASSERT_TRUE(orvplat::user::Click(Item(wiztest::idcHelp)));
    ASSERT_EQ(agent.help.size(), 1u);
    EXPECT_EQ(agent.help[0].file, "");
    EXPECT_EQ(agent.help[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(agent.help[0].data, 0x20000u);
}

}  // namespace
