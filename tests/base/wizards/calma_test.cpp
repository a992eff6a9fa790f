// The mA calibration against the simulated transmitter: each Apply moves the device's counts of
// the point by the step's counts, the trim is stored ("MABURN") and the device ends on line,
// also after Cancel mid-trim; the spin keeps to its table; a trim below 0.005 mA is no trim;
// the third function trims nothing; a refused step leaves the total and shows the error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wizards/OrvCalmA.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// Drives the mA calibration wizards through their dialog by spin, radio and Apply, and compares
// the wizard's totals, the dialog's texts and the simulated device. Start brings a wizard to the
// trim prompt. CXmtrCalmA is used where the counts and the commands to the device matter,
// TableCalmA where the table, the totals and the choice of a point are looked at without real
// steps. Position and totals live in the wizard, so successive Applies build on one another until
// the dialog is closed.
constexpr UINT iddCalmA = 258;
constexpr int idcApply = 2101;
constexpr int idc4mA = 2102;
constexpr int idc20mA = 2103;
constexpr int idcThird = 2104;
constexpr int idcSpin = 2105;
constexpr int idcTotal = 2106;
constexpr int idcStep = 2107;

constexpr int kCmdTrimStep = 173;
constexpr int kCmdStoreTrim = 174;

// The base wizard with a step table of the test's and steps that always take.
class TableCalmA : public COrvCalmA {
public:
    TableCalmA(OrvFDT::FDTXmtrDoc* doc, int third, std::vector<float> steps, bool validSettings = true)
        : COrvCalmA(doc, third), m_table(std::move(steps)), m_valid(validSettings)
    {
    }
    int InitStepValues() override
    {
        // The array belongs to a member, so it stays valid for the wizard's whole life, whether
        // the base copies it or keeps the pointer. An empty vector gives a count of 0 and a
        // pointer that may be null.
        SetIncrementalSteps(m_table.data(), static_cast<int>(m_table.size()));
        return stepNext;
    }
    // Reports success without sending anything: the wizard's total grows while the device's counts
    // stay as they are.
    TypeFunctionOutcome ApplyStep(float) override { return functionDone; }
    int IsValidMaSettings() override { return m_valid; }
    int ResetMaParameters() override
    {
        ++resets;
        return stepNext;
    }
    int resets = 0;

private:
    std::vector<float> m_table;
    bool m_valid;
};

class CalmA : public WizardTest {
protected:
    // Taken past the start and the manual-loop prompt to the trim, where it waits.
    template <class W, class... Args>
    W* Start(Args&&... args)
    {
        // EXPECT and not ASSERT in here, since ASSERT returns without a value and this function
        // returns the wizard.
        W* w = OpenOn<W>(iddCalmA, std::forward<Args>(args)...);
        EXPECT_EQ(Shown(), Text(35002));
        EXPECT_TRUE(Continue());
        EXPECT_EQ(Shown(), Text(34309));
        EXPECT_TRUE(Continue());
        return w;
    }
    // False where the position cannot move by delta, which is how the tests see the ends of the
    // table.
    bool Spin(int delta) { return orvplat::user::Spin(Item(idcSpin), delta); }
    bool Apply() { return orvplat::user::Click(Item(idcApply)); }
    bool Choose(int radio) { return orvplat::user::Click(Item(radio)); }
};

TEST_F(CalmA, EachApplyMovesTheCountsOfItsPointAndTheTrimIsStored)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(bus == devsim::Bus::Hart ? "HART" : "Beamlink2");
        Connect(bus);
        // Set before the wizard opens. With 16000 counts over the 16 mA between the points, 1 mA
        // is 1000 counts and 0.005 mA is 5.
        ASSERT_TRUE(sim->Set("MA_OFF", int64_t{8000}));
        ASSERT_TRUE(sim->Set("MA_FS", int64_t{24000}));  // a span of 16000 counts
        MarkExchanges();
        CXmtrCalmA* w = Start<CXmtrCalmA>();
        EXPECT_EQ(Shown(), Text(34349));
        EXPECT_FALSE(Visible(idcThird));
        EXPECT_NEAR(DeviceNumber("PV_MA"), 4.0, 1e-4);
        // The wizard starts at the first table entry. Three positions up is 0.005 and one back
        // from there -0.005, so no zero step lies between them.
        EXPECT_FLOAT_EQ(w->GetStepValue(), -0.5f);

        // The rows run on one wizard and carry over. At 4 mA the counts go 8000 + 5 = 8005, then
        // 8005 - 4 = 8001, while the totals in mA cancel to 0. At 20 mA they go 24000 - 4 = 23996,
        // then 23996 + 500 = 24496, with a total of -0.005 + 0.5 = 0.495. The spin keeps its
        // position across the change of point, hence the 0 in the third row.
        const struct {
            int radio;
            int spin;  // from the position before
            float step;
            const char* stepText;
            const char* counts;  // the point's counts parameter
            int64_t expected;
            const char* total;
        } cases[] = {
            {idc4mA, +3, 0.005f, "0.005", "MA_OFF", 8005, "0.005"},
            {idc4mA, -1, -0.005f, "-0.005", "MA_OFF", 8001, "0"},  // -4: toward zero after + 0.5
            {idc20mA, 0, -0.005f, "-0.005", "MA_FS", 23996, "-0.005"},
            {idc20mA, +3, 0.5f, "0.5", "MA_FS", 24496, "0.495"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.step);
            // GetmAFunction counts from 0 at the 4 mA point, so the radio ids have to follow one
            // another in that order.
            if (c.radio != idc4mA + w->GetmAFunction()) {
                ASSERT_TRUE(Choose(c.radio));
                EXPECT_NEAR(DeviceNumber("PV_MA"), 20.0, 1e-4) << "only the point's current";
            }
            for (int i = 0; i < std::abs(c.spin); ++i)
                ASSERT_TRUE(Spin(c.spin > 0 ? 1 : -1));
            EXPECT_FLOAT_EQ(w->GetStepValue(), c.step);
            EXPECT_EQ(ItemText(idcStep), c.stepText);
            ASSERT_TRUE(Apply());
            EXPECT_TRUE(agent.shown.empty());
            EXPECT_EQ(DeviceInt(c.counts), c.expected);
            EXPECT_EQ(ItemText(idcTotal), c.total);
        }
        EXPECT_FLOAT_EQ(w->Get4mATotal(), 0.0f);
        EXPECT_FLOAT_EQ(w->Get20mATotal(), 0.495f);

        ASSERT_TRUE(Continue());
        char verify[256];
        // The prompt's text is the format for both totals. The second goes in as 0.495f widened to
        // double because the wizard holds it as a float.
        std::snprintf(verify, sizeof verify, Text(34350).c_str(), 0.0, static_cast<double>(0.495f));
        EXPECT_EQ(Shown(), verify);
        EXPECT_FALSE(Enabled(idcApply));
        const uint64_t stores = sim->RequestsFor(kCmdStoreTrim);
        ASSERT_TRUE(Continue());
        EXPECT_EQ(sim->RequestsFor(kCmdStoreTrim), stores + 1) << "MABURN";
        EXPECT_EQ(Shown(), Text(34413));
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_FALSE(LoopCurrentFixed());
        ASSERT_TRUE(Continue());
        EXPECT_EQ(Shown(), "The wizard can be left now.");
        const std::vector<std::string> done = Exchanges();
        EXPECT_EQ(std::count(done.begin(), done.end(), "SaveDeviceParameters MA_ADJ"), 4);
        EXPECT_NE(std::find(done.begin(), done.end(), "SaveDeviceParameters MABURN"), done.end());
        Close();
    }
}

TEST_F(CalmA, CancelMidTrimPutsTheDeviceOnLine)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(bus == devsim::Bus::Hart ? "HART" : "Beamlink2");
        Connect(bus);
        CXmtrCalmA* w = Start<CXmtrCalmA>();
        ASSERT_TRUE(Spin(3));
        ASSERT_TRUE(Apply());
        ASSERT_TRUE(LoopCurrentFixed());
        // Counted right before Cancel: the log must grow by exactly one entry, so the return on
        // line is all that is sent.
        const size_t before = doc.GetExchangeLog().size();
        Cancel();
        ASSERT_EQ(doc.GetExchangeLog().size(), before + 1);
        const auto& online = doc.GetExchangeLog().back();
        EXPECT_EQ(online.call.Str(), "DeviceOnLine");
        EXPECT_EQ(online.flags, (std::vector<bool>{false, true, true, false, true, true}));
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_FALSE(LoopCurrentFixed());
        EXPECT_FALSE(w->IsFinished());
        Close();
    }
}

TEST_F(CalmA, ARefusedStepLeavesTheTotalAndShowsTheFrameworksError)
{
    Connect(devsim::Bus::Hart);
    CXmtrCalmA* w = Start<CXmtrCalmA>();
    ASSERT_TRUE(Spin(3));
    const int64_t offset = DeviceInt("MA_OFF");
    // Answers one trim command with response code 7 and is then used up, so the second Apply gets
    // through.
    sim->InjectFault({devsim::FaultKind::ResponseCode, kCmdTrimStep, 1, 7});
    ASSERT_TRUE(Apply());
    EXPECT_EQ(DeviceInt("MA_OFF"), offset);
    EXPECT_FLOAT_EQ(w->Get4mATotal(), 0.0f);
    EXPECT_EQ(ItemText(idcTotal), "0");
    ASSERT_EQ(agent.shown.size(), 1u);
    // Checked on its own, as two empty texts would also pass the comparison below.
    EXPECT_FALSE(agent.shown[0].empty());
    EXPECT_EQ(agent.shown[0], doc.GetFDTAppInfo()->GetErrorInstance()->_GetError().Str());
    // The next one takes.
    agent.shown.clear();
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(agent.shown.empty());
    // Had the refused step been added, the total would be 0.01 here.
    EXPECT_FLOAT_EQ(w->Get4mATotal(), 0.005f);
}

TEST_F(CalmA, TheCountsOfAStepAndOnesThatDoNotFit)
{
    // Sets the two counts directly, so the calculation runs without a dialog or a connection.
    struct Counts : CXmtrCalmA {
        Counts(OrvFDT::FDTXmtrDoc* doc, int fullScale, int offset) : CXmtrCalmA(doc)
        {
            m_nFullScale = fullScale;
            m_nOffset = offset;
        }
    };
    // The counts are step * (fullScale - offset) / 16 + 0.5, cut toward zero: 0.5 mA of 16000
    // gives 500.5 and so 500, but -0.5 mA gives -499.5 and so -499. A span of 32768 gives 10.24 +
    // 0.5, so 10, and a reversed span turns the sign. 16 mA of 65535 still fits; 17 mA would be
    // 69631 and -9 mA -36862, and both are refused.
    const struct {
        int fullScale, offset;
        float step;
        bool fits;
        int counts;
    } cases[] = {
        {24000, 8000, 0.005f, true, 5},       {24000, 8000, -0.005f, true, -4}, {24000, 8000, 0.5f, true, 500},
        {24000, 8000, -0.5f, true, -499},     {40960, 8192, 0.005f, true, 10},  {8000, 24000, 0.005f, true, -4},
        {65535, 0, 16.0f, true, 65535},       {65535, 0, 17.0f, false, 0},      {65535, 0, -9.0f, false, 0},
    };
    for (const auto& c : cases) {
        Counts calc(&doc, c.fullScale, c.offset);
        int counts = 0;
        EXPECT_EQ(calc.StepCounts(c.step, counts), c.fits) << c.fullScale << " " << c.step;
        if (c.fits)
            EXPECT_EQ(counts, c.counts) << c.fullScale << " " << c.step;
    }
}

TEST_F(CalmA, TheSpinKeepsToItsTable)
{
    Connect(devsim::Bus::Hart);
    TableCalmA* w = Start<TableCalmA>(0, std::vector<float>{0.1f, 0.2f, 0.3f});
    EXPECT_FALSE(Spin(-1)) << "before the first entry";
    EXPECT_FLOAT_EQ(w->GetStepValue(), 0.1f);
    ASSERT_TRUE(Spin(1));
    ASSERT_TRUE(Spin(1));
    EXPECT_FALSE(Spin(1)) << "beyond the last";
    EXPECT_FLOAT_EQ(w->GetStepValue(), 0.3f);
    Close();

    // No table: the spin keeps its own range, and no position of it reaches a step.
    w = Start<TableCalmA>(0, std::vector<float>{});
    EXPECT_EQ(w->GetStepCount(), 0);
    EXPECT_FALSE(Spin(1));
    EXPECT_FALSE(Spin(-1));
    EXPECT_FLOAT_EQ(w->GetStepValue(), 0.0f);
}

TEST_F(CalmA, APointIsTrimmedOnlyFromFiveThousandthsOfAMilliamp)
{
    // 16.0 * 0.0625 is 1, so the expected currents are 4 plus the step: 4.005 and 3.99. The 0.005f
    // row lies on the bound itself; as a float it is slightly below the double 0.005, so a
    // comparison with the double would lose this trim.
    const struct {
        float step;
        double mA;  // the 4 mA point when it is chosen again
    } cases[] = {
        {0.003f, 4.0},
        {-0.003f, 4.0},
        {0.005f, 4.0 + 16.0 * 0.005 * 0.0625},
        {-0.01f, 4.0 - 16.0 * 0.01 * 0.0625},
    };
    Connect(devsim::Bus::Hart);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TableCalmA* w = Start<TableCalmA>(0, std::vector<float>{c.step});
        ASSERT_TRUE(Apply());
        EXPECT_FLOAT_EQ(w->Get4mATotal(), c.step);
        // The 4 mA point must be left before it can be chosen again. The 20 mA point has its own
        // total, still 0, and comes out untrimmed.
        ASSERT_TRUE(Choose(idc20mA));
        EXPECT_NEAR(DeviceNumber("PV_MA"), 20.0, 1e-5);
        MarkExchanges();
        ASSERT_TRUE(Choose(idc4mA));
        EXPECT_NEAR(DeviceNumber("PV_MA"), c.mA, 1e-5);
        EXPECT_EQ(Exchanges().size(), c.mA == 4.0 ? 1u : 2u) << "the point, then its trim";
        Close();
    }
}

TEST_F(CalmA, TheThirdFunctionTrimsNothingAndInvalidSettingsAreReset)
{
    Connect(devsim::Bus::Hart);
    // Invalid settings put one more prompt between the manual-loop prompt and the trim. The reset
    // waits for the Continue that leaves it.
    TableCalmA* w = OpenOn<TableCalmA>(iddCalmA, 1, std::vector<float>{0.005f}, false);
    EXPECT_TRUE(Visible(idcThird));
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34356));
    EXPECT_EQ(w->resets, 0);
    ASSERT_TRUE(Continue());
    EXPECT_EQ(w->resets, 1);
    EXPECT_EQ(Shown(), Text(34348));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(ItemText(idcTotal), "0.005");

    MarkExchanges();
    ASSERT_TRUE(Choose(idcThird));
    EXPECT_TRUE(Exchanges().empty()) << "the third function drives nothing";
    // The field follows the chosen function; the 4 mA total is kept and shows again on return.
    EXPECT_EQ(ItemText(idcTotal), "0");
    EXPECT_FALSE(Enabled(idcApply));
    EXPECT_FALSE(Enabled(idcStep));
    EXPECT_FALSE(Enabled(idcSpin));
    ASSERT_TRUE(Choose(idc4mA));
    EXPECT_EQ(ItemText(idcTotal), "0.005");
    EXPECT_TRUE(Enabled(idcApply));
    ASSERT_TRUE(Choose(idcThird));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(34351));
}

}  // namespace
