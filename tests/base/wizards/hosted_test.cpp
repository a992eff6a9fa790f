// The wizards hosted as the frame hosts them: the tests' wizard presentation object on the
// product's HART DTM, on line to the simulated transmitter. A tree item starts its wizard; the
// step machine writes the start and the end of the function into the business object's audit
// trail and trace, and holds the navigation from the start to the end or the error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wizards/OrvWizard.h"
#include "framework/bo/dtmbo.h"
#include "tests/base/hosted_satellite.h"
#include "tests/po/po_fixture.h"

namespace {

constexpr const char* kWizardPO = "OrvTestPO.TestWizardPO";
constexpr int idcContinue = 2091;
constexpr int idcMainMessage = 2094;
constexpr int idcErrorText = 2066;

std::string Satellite(UINT id)
{
    CString s;
    EXPECT_TRUE(s.LoadString(id)) << id;
    return s.Str();
}

// The test's own texts come from the product's satellite, as the wizards' do.
class HostedWizard : public basetest::HostedWithSatellite {
protected:
    void OpenWizards()
    {
        OpenInstance(true);
        ASSERT_FALSE(HasFatalFailure());
        bo->IDtmOrvDebug_put_logmask(1);
        bo->IDtmOrvBO_SetAuditTrailAttributes(nullptr, OrvFDT::auditFunctionEvent);
        OpenPO(kWizardPO);
    }
    COrvWizard* Wizard() const { return dynamic_cast<COrvWizard*>(Page()); }
    bool Press()
    {
        const bool done = orvplat::user::Click(Control(idcContinue));
        orvplat::PumpUntilIdle();
        return done;
    }
    bool NavigationEnabled() const { return ::IsWindowEnabled(Tree()) != FALSE; }
    std::vector<std::string> Audit() const
    {
        std::vector<std::string> out;
        // Each entry after its date and time: "Function Event~<caption>\t<Start or End>".
        const std::string key = "~Function Event~";
        for (const CString& s : bo->GetAuditTrail()) {
            const size_t at = s.Str().find(key);
            out.push_back(at == std::string::npos ? s.Str() : s.Str().substr(at + key.size()));
        }
        return out;
    }

    std::vector<std::string> Trace() const
    {
        std::vector<std::string> out;
        for (const CString& s : bo->GetTrace())
            if (s.Find("Function event") >= 0)
                out.push_back(s.Str());
        return out;
    }
};

TEST_F(HostedWizard, AWizardFromTheTreeReportsItsStartAndEndAndHoldsTheNavigationMeanwhile)
{
    OpenWizards();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));  // "Device Reset"
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(Wizard());
    EXPECT_EQ(Text(idcMainMessage), Satellite(34309));
    EXPECT_TRUE(Audit().empty()) << "the start is told when the engineer goes on";
    EXPECT_TRUE(NavigationEnabled());

    ASSERT_TRUE(Press());
    const std::string caption = Satellite(34468);
    EXPECT_EQ(Audit(), std::vector<std::string>{caption + "\tStart"});
    EXPECT_EQ(Trace(), std::vector<std::string>{"COrvWizard::OnContinue: Function event: " + caption + "\tStart"});
    EXPECT_FALSE(NavigationEnabled()) << "a running wizard holds the navigation";
    EXPECT_EQ(Text(idcMainMessage), Satellite(34413));
    EXPECT_EQ(device.sim->RequestsFor(42), 1u);

    ASSERT_TRUE(Press());
    EXPECT_EQ(Audit(), (std::vector<std::string>{caption + "\tStart", caption + "\tEnd"}));
    EXPECT_EQ(Trace().back(), "COrvWizard::OnContinue Function event: " + caption + "\tEnd");
    EXPECT_EQ(Text(idcMainMessage), "The wizard can be left now.");
    EXPECT_TRUE(NavigationEnabled());
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("wizard_reset_end.png"), &error))
        << error;
}

TEST_F(HostedWizard, AWizardThatNeverAsksToBeginWritesOnlyItsEnd)
{
    OpenWizards();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(4));  // "Self Test"
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(Wizard());
    ASSERT_TRUE(Press());
    ASSERT_TRUE(Press());
    EXPECT_EQ(Audit(), std::vector<std::string>{Satellite(34469) + "\tEnd"});
    EXPECT_TRUE(Wizard()->IsFinished());
    EXPECT_TRUE(NavigationEnabled()) << "the navigation was never held";
    EXPECT_EQ(device.sim->RequestsFor(41), 1u);
}

TEST_F(HostedWizard, AnErrorGivesTheNavigationBack)
{
    OpenWizards();
    ASSERT_FALSE(HasFatalFailure());
    device.sim->InjectFault({devsim::FaultKind::ResponseCode, 42, 10, 6});
    ASSERT_TRUE(po->SelectItem(3));
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(Press());
    EXPECT_EQ(Text(idcErrorText), Satellite(34390));
    EXPECT_TRUE(NavigationEnabled());
    EXPECT_EQ(Audit().size(), 1u) << "only the start";
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("wizard_reset_error.png"), &error))
        << error;
}

TEST_F(HostedWizard, TheOutputTestsAndCalibrationsOpenFromTheTreeOnTheirOwnDialogs)
{
    OpenWizards();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int item;
        UINT caption;  // of the page: the wizard's own, else its dialog's
        const char* dialogCaption;
        int control;  // a control of its dialog
        UINT waiting;  // the message where it waits for the engineer's entries
        const char* picture;
    } wizards[] = {
        {21, 34346, nullptr, 2097, 34319, "wizard_looptest.png"},
        {22, 34355, nullptr, 2097, 34320, "wizard_digitaltest.png"},
        {23, 34355, nullptr, 2097, 34320, "wizard_threemeasurements.png"},
        {24, 0, "mA Calibration", 2105, 34349, "wizard_calma.png"},
        {25, 0, "Loop Current Trim", 2107, 34423, "wizard_loopcurrenttrim.png"},
    };
    for (const auto& w : wizards) {
        SCOPED_TRACE(w.item);
        ASSERT_TRUE(po->SelectItem(w.item));
        orvplat::PumpUntilIdle();
        ASSERT_TRUE(Wizard());
        EXPECT_EQ(Wizard()->GetWizardCaption().Str(), w.caption ? Satellite(w.caption) : w.dialogCaption);
        EXPECT_TRUE(Control(w.control));
        // The output tests wait at the manual-loop prompt, the calibrations at their start first.
        while (Text(idcMainMessage) != Satellite(w.waiting) && ::IsWindowEnabled(Control(idcContinue)))
            ASSERT_TRUE(Press());
        EXPECT_EQ(Text(idcMainMessage), Satellite(w.waiting));
        std::string error;
        EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath(w.picture), &error)) << error;
        // Cancel returns the device to normal operation before the next one opens.
        ::SendMessage(::GetParent(Control(idcContinue)), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        orvplat::PumpUntilIdle();
        EXPECT_EQ(device.sim->Mode(), 0);
        EXPECT_FALSE(device.sim->DeviceStatus(true) & devsim::kStatusLoopCurrentFixed);
        ASSERT_TRUE(po->SelectItem(3));  // away, so that the next item opens afresh
        orvplat::PumpUntilIdle();
    }
}

TEST_F(HostedWizard, ClosingThePresentationObjectMidTrimReleasesTheLoopCurrent)
{
    OpenWizards();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(25));  // "Loop Current Trim"
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(Wizard());
    while (Text(idcMainMessage) != Satellite(34423) && ::IsWindowEnabled(Control(idcContinue)))
        ASSERT_TRUE(Press());
    ASSERT_TRUE(device.sim->DeviceStatus(true) & devsim::kStatusLoopCurrentFixed) << "the trim point fixes the current";
    // The frame closes the presentation object while the wizard holds the current.
    host.reset();
    orvplat::PumpUntilIdle();
    EXPECT_FALSE(device.sim->DeviceStatus(true) & devsim::kStatusLoopCurrentFixed);
}

}  // namespace
