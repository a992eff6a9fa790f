// The rezero wizard against the simulated transmitter: the zero values each firmware revision
// shows, the correction's spin that moves the zero point in the document only, the method page
// per option, the plain template without the method controls, the factory names and the rezero
// write on each bus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/wizards/HartRezero.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// Drives a wizard page against a simulated device and compares three places: the page's controls,
// the document's variables and the device's own values. A test usually calls ConnectTo to fill the
// simulator and fix the document's firmware revision, then OpenRezero to show the welcome, then
// ToMethodPage to press Continue twice. The wizard reads its zero values during those two presses,
// so device values and faults meant for the load must be in place before them. Tests that loop
// over cases close the page and detach the document's channel before they connect again.
constexpr UINT iddRezero = 261;

constexpr int idcZeroPoint = 2152;
constexpr int idcZeroUnit = 2153;
constexpr int idcActionHint = 2184;
constexpr int idcZeroLabel = 2185;
constexpr int idcSpin = 2222;
constexpr int idcAction = 2223;
constexpr int idcCorrection = 2224;
constexpr int idcCorrectionLabel = 2225;
constexpr int idcMode = 2228;
constexpr int idcRezeroOption = 2229;
constexpr int idcOffsetOption = 2231;
constexpr int idcCorrectionOption = 2232;
constexpr int idcBasicZero = 2233;
constexpr int idcBasicUnit = 2234;
constexpr int idcOffsetLabel = 2235;
constexpr int idcRezeroLabel = 2236;
constexpr int idcOffset = 2237;
constexpr int idcOffsetUnit = 2238;
constexpr int idcOffsetOnly = 2239;
constexpr int idcFactoryItem = 2201;

// Device command numbers, used to count requests per command in the simulator and to aim injected
// faults at one command.
constexpr int kCmdZeroData = 130;
constexpr int kCmdReadCorrection = 149;
constexpr int kCmdReadSpecialOffset = 151;
constexpr int kCmdReadBasicZero = 159;
constexpr int kCmdRezero = 43;

// The factory variant: the factory copies of the zero point and its unit.
class CFactoryRezero : public CHartRezero {
public:
    using CHartRezero::CHartRezero;
    int getFactory() override { return 1; }
};

// A derived wizard that offers every method, as the device module's does.
class CAllMethodsRezero : public CHartRezero {
public:
    using CHartRezero::CHartRezero;
    // Step 2 is the method choice, where the base class leaves these two options disabled. The
    // base runs first so that its own handling of the buttons at that step cannot undo the
    // enabling, and its outcome is passed on unchanged so the step loop behaves as before.
    int NextStep(int step) override
    {
        const int outcome = CHartRezero::NextStep(step);
        if (step == 2)
            for (int id : {idcRezeroOption, idcOffsetOption})
                GetDlgItem(id)->EnableWindow(TRUE);
        return outcome;
    }
};

struct Zero {
    double point = 1.23;
    double correction = 0.0123;
    double basic = 0.5;
    double offset = 0.25;
    int64_t offsetMode = 0;
};

class Rezero : public WizardTest {
protected:
    // The document on a transmitter of that firmware revision holding those zero values.
    void ConnectTo(devsim::Bus bus, int firmware, const Zero& zero = {})
    {
        Connect(bus, ORV_PRODUCT_DIR, [&](devsim::Devsim& d) {
            // Over FFH1 the revision, the zero point and its unit are not set on the device; only
            // the factory copy and the correction values below are. A fieldbus test therefore
            // cannot rely on ZEROPT holding zero.point.
            if (bus != devsim::Bus::FFH1) {
                d.Set("FW_REV", static_cast<int64_t>(firmware));
                d.Set("ZEROPT", zero.point);
                // Unit code 57 is the one the page shows as "%"; the factory test uses 49, which
                // it shows as "mm".
                d.Set("ZXMTREGU", static_cast<int64_t>(57));
            }
            d.Set("FACZEROPT", zero.point);
            d.Set("ZEROCORR", zero.correction);
            d.Set("ZEROBASIC", zero.basic);
            d.Set("ZEROSPCLOFF", zero.offset);
            d.Set("ZEROSPCLM", zero.offsetMode);
        });
        // Set directly and after connecting, so the requested revision holds whatever the
        // connection left there. On FFH1 this is the only place the revision is given.
        doc.m_nFirmwareRevision = firmware;
    }
    template <class W = CHartRezero, class... Args>
    W* OpenRezero(UINT dialog = iddRezero, Args&&... args)
    {
        return OpenOn<W>(dialog, std::forward<Args>(args)...);
    }
    // From the welcome to the method page with the option chosen at the method choice.
    void ToMethodPage(int optionButton = 0)
    {
        // The first Continue leads from the welcome to the method choice, the second to the method
        // page. With optionButton 0 the wizard's preselected method stays. A failing ASSERT ends
        // only this helper, not the test that called it.
        ASSERT_TRUE(Continue());
        ASSERT_EQ(Shown(), Text(35005));
        if (optionButton) {
            ASSERT_TRUE(orvplat::user::Click(Item(optionButton)));
        }
        ASSERT_TRUE(Continue());
    }
    float DocFloat(const char* name)
    {
        // The start value is one that no test expects, so a failed read also fails the comparison
        // that follows.
        float v = -999.0f;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }
    // The delta is relative and counts in hundredths: +10 at correction 10 gives 20, which is
    // 0.20.
    bool Spin(int delta) { return orvplat::user::Spin(Item(idcSpin), delta); }
    HFONT FontOf(int id) const { return reinterpret_cast<HFONT>(::SendMessage(Item(id), WM_GETFONT, 0, 0)); }
    bool Bold(int id) const
    {
        LOGFONT lf{};
        // GetObject returns 0 for a null or deleted font, so a control without a usable font
        // counts as not bold.
        return ::GetObject(FontOf(id), sizeof lf, &lf) && lf.lfWeight == FW_BOLD;
    }
};

// Walks the whole run with four presses of Continue: welcome, method choice, method page, closing
// text, end. Revision 8 shows the same extended labels as 7.
TEST_F(Rezero, TheStepsShowTheChoiceThenTheMethodPageAndEndWithThePageOpen)
{
    ConnectTo(devsim::Bus::Hart, 8);
    CHartRezero* w = OpenRezero();
    EXPECT_EQ(w->GetWizardCaption(), Text(34474));
    EXPECT_EQ(w->GetHelpID(), 0x20105);
    EXPECT_FALSE(Visible(IDCANCEL));
    EXPECT_FALSE(Visible(idcHelp));
    EXPECT_EQ(ItemText(idcMode), "Manual");
    EXPECT_FALSE(Visible(idcFactoryItem));
    EXPECT_EQ(Shown(), Text(35002));
    // At the welcome the options are already visible but cannot be chosen yet; the next step
    // enables the one on offer.
    for (int id : {idcRezeroOption, idcCorrectionOption, idcOffsetOption}) {
        EXPECT_TRUE(Visible(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    for (int id : {idcZeroLabel, idcZeroPoint, idcAction, idcCorrection, idcSpin, idcBasicZero, idcOffset})
        EXPECT_FALSE(Visible(id)) << id;

    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(35005));
    EXPECT_TRUE(Enabled(idcCorrectionOption)) << "only the correction is offered here";
    EXPECT_FALSE(Enabled(idcRezeroOption));
    EXPECT_FALSE(Enabled(idcOffsetOption));

    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34309));
    for (int id : {idcRezeroOption, idcCorrectionOption, idcOffsetOption})
        EXPECT_FALSE(Visible(id)) << id;
    // The picture has to be taken here, while the method page is showing, because the next
    // Continue replaces it.
    fs::create_directories(ORV_PICTURES_DIR);
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(window.m_hWnd, std::string(ORV_PICTURES_DIR) + "/rezero_method.png", &error))
        << error;
    EXPECT_EQ(ItemText(idcAction), "Rezero");
    EXPECT_TRUE(Enabled(idcAction));
    EXPECT_FALSE(Enabled(idcCorrection));
    EXPECT_TRUE(Bold(idcRezeroLabel));
    EXPECT_FALSE(Bold(idcCorrectionLabel));

    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34413));
    EXPECT_FALSE(Enabled(idcAction));
    EXPECT_FALSE(Enabled(IDCANCEL));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    // The run ends with the outcome that leaves the page open, so the wizard does not count as
    // finished although its last text is shown.
    EXPECT_FALSE(w->IsFinished());
}

TEST_F(Rezero, EachFirmwareRevisionReadsAndShowsItsZeroValues)
{
    struct Case {
        int firmware;
        std::vector<int> reads;  // the device commands of the zero values
        int correction;
        std::string correctionText;
        bool extended;  // basic zero and special offset shown
    } cases[] = {
        // From revision 6 the edit shows the correction read: below 7 only the prompt's refresh
        // of the controls fills it, which raises no change; from 7 the filling raises the
        // edit's change once: the zero point stays, the correction becomes whole hundredths.
        {5, {kCmdZeroData}, 0, "0", false},
        {6, {kCmdZeroData, kCmdReadCorrection}, 1, "1", false},
        {7, {kCmdZeroData, kCmdReadCorrection, kCmdReadSpecialOffset, kCmdReadBasicZero}, 1, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "firmware " << c.firmware);
        ConnectTo(devsim::Bus::Hart, c.firmware);
        CHartRezero* w = OpenRezero();
        // Counted after the page is open, so the difference covers only the requests made on the
        // way to the method page.
        const uint64_t before = sim->Requests();
        std::vector<uint64_t> counts;
        for (int cmd : c.reads)
            counts.push_back(sim->RequestsFor(cmd));
        ToMethodPage();
        EXPECT_EQ(Shown(), Text(34309));
        // The total equals the length of the list and each listed command is seen once below, so
        // together the checks rule out any additional request.
        EXPECT_EQ(sim->Requests() - before, c.reads.size());
        for (size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(sim->RequestsFor(c.reads[i]) - counts[i], 1u) << "command " << c.reads[i];
        EXPECT_EQ(ItemText(idcZeroPoint), "1.23");
        EXPECT_EQ(ItemText(idcZeroUnit), "%");
        EXPECT_EQ(w->GetCorrection(), c.correction);
        EXPECT_EQ(w->GetPreviousCorrection(), c.correction);
        EXPECT_EQ(ItemText(idcCorrection), c.correctionText);
        for (int id : {idcBasicZero, idcBasicUnit, idcOffset, idcOffsetUnit, idcOffsetLabel, idcRezeroLabel})
            EXPECT_EQ(Visible(id), c.extended) << id;
        if (c.extended) {
            EXPECT_EQ(ItemText(idcBasicZero), "0.50");
            EXPECT_EQ(ItemText(idcBasicUnit), "%");
            EXPECT_EQ(ItemText(idcOffset), "0.25");
        }
        EXPECT_FLOAT_EQ(DocFloat("ZEROPT"), 1.23f);
        // Revision 5 does not read the correction, so there is no document value to compare. At 7
        // the read 0.0123 becomes 1 in the edit and is written back as 0.01; at 6 nothing is
        // written back and 0.0123 stays.
        if (c.firmware > 5) {
            EXPECT_FLOAT_EQ(DocFloat("ZEROCORR"), c.extended ? 0.01f : 0.0123f);
        }
        // At revision 5 only the reset starts the correction again.
        w->DoReset();
        EXPECT_EQ(w->GetCorrection(), c.firmware == 5 ? 0 : c.correction);
        Close();
        // Detaches the document from this pass's simulator before the next ConnectTo sets up
        // another one.
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(Rezero, TheCorrectionsTruncateTowardsZero)
{
    struct Case {
        double zeroCorr;
        // The values cover both signs, a value below one hundredth (0.0099 is 0.99 hundredths, so
        // 0) and a rounding trap: 0.29 * 100 in double arithmetic is slightly below 29 and would
        // truncate to 28, yet 29 is required.
        int correction;
    } cases[] = {{0.0123, 1}, {-0.0123, -1}, {0.29, 29}, {-0.29, -29}, {0.0099, 0}, {5.0, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ZEROCORR " << c.zeroCorr);
        Zero zero;
        zero.correction = c.zeroCorr;
        ConnectTo(devsim::Bus::Hart, 7, zero);
        CHartRezero* w = OpenRezero();
        ToMethodPage();
        EXPECT_EQ(w->GetCorrection(), c.correction);
        EXPECT_EQ(ItemText(idcCorrection), std::to_string(c.correction));
        Close();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(Rezero, TheSpinMovesTheZeroPointInTheDocumentOnly)
{
    Zero zero;
    zero.point = 1.0;
    zero.correction = 0.10;
    ConnectTo(devsim::Bus::Hart, 7, zero);
    CHartRezero* w = OpenRezero();
    ToMethodPage(idcCorrectionOption);
    ASSERT_EQ(w->GetOption(), 1);
    EXPECT_EQ(ItemText(idcAction), "Do Correct");
    EXPECT_FALSE(Visible(idcActionHint));
    EXPECT_TRUE(Enabled(idcCorrection));
    EXPECT_TRUE(Bold(idcCorrectionLabel));
    EXPECT_FALSE(Bold(idcRezeroLabel));
    ASSERT_EQ(w->GetCorrection(), 10);
    // Taken after the page has loaded its values, so any later increase would come from moving the
    // correction.
    const uint64_t requests = sim->Requests();

    struct Move {
        int delta;
        int correction;
        float zeroPoint;
    } moves[] = {
        {+10, 20, 1.10f},
        {-5, 15, 1.05f},
        // The lowest spin position: 5.00 below the zero point at correction 0.
        {-600, -500, 0.90f - 5.0f},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "to " << m.correction);
        ASSERT_TRUE(Spin(m.delta));
        EXPECT_EQ(w->GetCorrection(), m.correction);
        EXPECT_EQ(w->GetPreviousCorrection(), m.correction);
        EXPECT_NEAR(DocFloat("ZEROPT"), m.zeroPoint, 1e-5);
        EXPECT_NEAR(DocFloat("ZEROCORR"), m.correction * 0.01f, 1e-6);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", m.zeroPoint);
        EXPECT_EQ(ItemText(idcZeroPoint), shown);
    }
    // A number beyond the spin's range is taken as typed.
    ASSERT_TRUE(orvplat::user::Paste(Item(idcCorrection), "600"));
    EXPECT_EQ(w->GetCorrection(), 600);
    EXPECT_NEAR(DocFloat("ZEROPT"), 0.90f + 6.0f, 1e-5);
    EXPECT_EQ(sim->Requests(), requests) << "nothing reached the device";
    EXPECT_DOUBLE_EQ(DeviceNumber("ZEROPT"), 1.0);
    EXPECT_DOUBLE_EQ(DeviceNumber("ZEROCORR"), 0.10);
    EXPECT_TRUE(agent.shown.empty());
}

// The derived wizard is needed because the plain one keeps the offset option disabled. Mode 0
// disables the action and its hint without an error message, which sets it apart from a mode that
// cannot be read.
TEST_F(Rezero, TheOffsetActionFollowsTheDevicesSpecialOffsetMode)
{
    for (const int64_t mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "ZEROSPCLM " << mode);
        Zero zero;
        zero.offsetMode = mode;
        ConnectTo(devsim::Bus::Hart, 7, zero);
        CHartRezero* w = OpenRezero<CAllMethodsRezero>();
        ToMethodPage(idcOffsetOption);
        EXPECT_EQ(w->GetOption(), 2);
        EXPECT_EQ(ItemText(idcAction), "Do Offset");
        EXPECT_TRUE(Visible(idcOffsetOnly));
        EXPECT_TRUE(Enabled(idcOffsetOnly));
        EXPECT_FALSE(Enabled(idcCorrection));
        EXPECT_TRUE(Bold(idcOffsetLabel));
        EXPECT_EQ(Enabled(idcAction), mode != 0);
        EXPECT_EQ(Enabled(idcActionHint), mode != 0);
        EXPECT_FALSE(ErrorShown());
        Close();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(Rezero, AnOffsetModeThatCannotBeReadIsShownAndKeepsTheActionDisabled)
{
    // Revision 6 loads no special offset mode, and the document holds none.
    ConnectTo(devsim::Bus::Hart, 6);
    ASSERT_TRUE(doc.GetCmdSet()->GetParameter("ZEROSPCLM"));
    // An empty variant takes away any value the parameter held, so the wizard finds no mode to go
    // by.
    doc.GetCmdSet()->GetParameter("ZEROSPCLM")->variantvalue(CComVariant());
    OpenRezero<CAllMethodsRezero>();
    ToMethodPage(idcOffsetOption);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), Text(34390));
    EXPECT_FALSE(Enabled(idcAction));
    EXPECT_FALSE(Enabled(idcActionHint));
}

TEST_F(Rezero, AFailedLoadLeavesTheZeroTextsEmpty)
{
    ConnectTo(devsim::Bus::Hart, 7);
    // Only the first zero command goes unanswered, yet the basic zero and the offset, which
    // revision 7 reads with other commands, are expected empty too: one failure blanks the whole
    // group.
    sim->InjectFault({devsim::FaultKind::NoAnswer, kCmdZeroData, 100, 0});
    CHartRezero* w = OpenRezero();
    ToMethodPage();
    for (int id : {idcZeroPoint, idcZeroUnit, idcBasicZero, idcOffset})
        EXPECT_EQ(ItemText(id), "") << id;
    EXPECT_FALSE(ErrorShown()) << "no message";
    EXPECT_EQ(w->GetCorrection(), 0);
    EXPECT_EQ(ItemText(idcCorrection), "0");
    EXPECT_TRUE(agent.shown.empty()) << "the emptied correction edit is no entry to refuse";
}

TEST_F(Rezero, ThePlainTemplateRunsWithoutTheMethodControlsAndReadsNothing)
{
    ConnectTo(devsim::Bus::Hart, 7);
    // Template 256 lacks the method controls. The same step texts must still come up, and the
    // request count taken next must not change over the whole run.
    CHartRezero* w = OpenRezero(256, 0);
    const uint64_t before = sim->Requests();
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34309));
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    EXPECT_EQ(sim->Requests(), before);
    EXPECT_EQ(w->GetCorrection(), 0);
    // Nothing is asserted afterwards; the check is that the call copes with a label that does not
    // exist.
    w->SetBoldText(idcRezeroLabel);  // no labels, no fonts: nothing to do
}

TEST_F(Rezero, TheFactoryVariantReadsTheFactoryZeroAndShowsItsItems)
{
    ConnectTo(devsim::Bus::Hart, 7);
    // ConnectTo gave both zero points the same value. Setting them apart afterwards makes a read
    // of the wrong one visible.
    ASSERT_TRUE(sim->Set("ZEROPT", 2.5));
    ASSERT_TRUE(sim->Set("FACZEROPT", 0.75));
    ASSERT_TRUE(sim->Set("FACZXMTREGU", static_cast<int64_t>(49)));
    OpenRezero<CFactoryRezero>();
    EXPECT_TRUE(Visible(idcFactoryItem));
    ToMethodPage(idcCorrectionOption);
    EXPECT_EQ(ItemText(idcZeroPoint), "0.75");
    EXPECT_EQ(ItemText(idcZeroUnit), "mm");
    ASSERT_TRUE(Spin(+5));
    // Five hundredths on top of the factory zero: 0.75 + 0.05 = 0.80.
    EXPECT_NEAR(DocFloat("FACZEROPT"), 0.80f, 1e-6);
    EXPECT_FLOAT_EQ(DocFloat("ZEROPT"), 2.5f) << "the factory zero moves, not the user's";
}

TEST_F(Rezero, OverFieldbusTheUnitIsPercent)
{
    ConnectTo(devsim::Bus::FFH1, 7);
    // The factory variant is used because ConnectTo sets FACZEROPT on this bus but not ZEROPT, so
    // 1.23 can only be expected from the factory copy. No unit is set, and "%" must appear all the
    // same.
    OpenRezero<CFactoryRezero>();
    ToMethodPage();
    EXPECT_EQ(ItemText(idcZeroPoint), "1.23");
    EXPECT_EQ(ItemText(idcZeroUnit), "%");
    EXPECT_EQ(ItemText(idcBasicUnit), "%");
}

TEST_F(Rezero, TheRezeroWriteRezeroesTheDeviceOnEachBus)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1}) {
        SCOPED_TRACE(static_cast<int>(bus));
        ConnectTo(bus, 7);
        // A low level: the input is near enough to the zero for the device to take it.
        sim->SetLevelMotion(0.0, 600.0);
        sim->SetLevel(0.05);
        CHartRezero* w = OpenRezero();
        ToMethodPage();
        // Read after the page has loaded but before the write. On FFH1 the value is only a filler,
        // as that branch checks the trigger instead.
        const double before = bus == devsim::Bus::FFH1 ? 0.0 : DeviceNumber("ZEROPT");
        EXPECT_EQ(w->DoRezero(), COrvWizard::stepNext);
        EXPECT_FALSE(ErrorShown()) << Shown();
        if (bus == devsim::Bus::FFH1) {
            EXPECT_EQ(DeviceInt("SPV_ZERO"), 1) << "the fieldbus trigger";
        } else {
            // An absolute count, not a difference: it holds because each pass starts with a
            // simulator that has seen no rezero yet.
            EXPECT_EQ(sim->RequestsFor(kCmdRezero), 1u);
            EXPECT_NE(DeviceNumber("ZEROPT"), before) << "the present input became the zero";
            EXPECT_NEAR(DeviceNumber("PV_EQ"), 0.0, 1e-3);
        }
        Close();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(Rezero, ARefusedRezeroFailsWithTheDevicesText)
{
    ConnectTo(devsim::Bus::Hart, 7);
    CHartRezero* w = OpenRezero();
    ToMethodPage();
    // Injected after the page has loaded and for the rezero command only, so the failure comes
    // from the write itself.
    sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdRezero, 1, 9});
    EXPECT_EQ(w->DoRezero(), COrvWizard::stepError);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), doc.GetCommErrorMessage().Str());
    // Without this, the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(Shown().empty());
}

TEST_F(Rezero, ASecondStartGivesTheLabelsTheNewFonts)
{
    ConnectTo(devsim::Bus::Hart, 7);
    CHartRezero* w = OpenRezero();
    ToMethodPage();
    // The handles are kept from before the restart, to show afterwards that the labels received
    // different fonts and that the old bold one was deleted.
    const HFONT bold = FontOf(idcRezeroLabel);
    const HFONT normal = FontOf(idcCorrectionLabel);
    w->Restart();
    EXPECT_EQ(Shown(), Text(35002));
    EXPECT_NE(FontOf(idcRezeroLabel), bold);
    EXPECT_NE(FontOf(idcCorrectionLabel), normal);
    EXPECT_TRUE(Bold(idcRezeroLabel)) << "the label keeps its weight in the new font";
    EXPECT_FALSE(Bold(idcCorrectionLabel));
    LOGFONT lf{};
    // GetObject returns 0 for a handle that no longer names a GDI object, which is how the
    // deletion shows.
    EXPECT_EQ(::GetObject(bold, sizeof lf, &lf), 0) << "the old fonts are gone";
    // Choosing the correction on the second run moves the bold weight to its label, so the new
    // fonts also work for switching and not just for keeping the old state.
    ToMethodPage(idcCorrectionOption);
    EXPECT_TRUE(Bold(idcCorrectionLabel));
}

}  // namespace
