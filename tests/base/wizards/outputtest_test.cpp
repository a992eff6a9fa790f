// The output tests against the simulated transmitter: the mA test drives the loop current to
// each applied value and ends on line, a value outside the widened range reaches nothing, the
// device type codes choose labels, checks and commands; the digital tests override their
// measurements, the three-measurement test reads its range and unit and refuses sensor limits
// that give none; a restart starts from new values; Cancel returns the device on line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wizards/XmtrTestOutput.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

constexpr UINT iddTestOutput = 257;
constexpr int idcApply = 2095;
constexpr int idcTypes = 2097;
constexpr int idcRange = 2098;
constexpr int idcUnit = 2099;
constexpr int idcValue = 2100;
constexpr int idcValueLabel = 2192;
constexpr int idcSetValueLabel = 2193;

// The loop current type of the mA test.
constexpr int kMilliampere = 2;

const char* BusName(devsim::Bus bus) { return bus == devsim::Bus::Hart ? "HART" : "Beamlink2"; }

bool Has(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool HasPrefix(const std::vector<std::string>& list, const std::string& prefix)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

class OutputTest : public WizardTest {
protected:
    // The wizard opened and taken past the manual-loop prompt to where values are applied.
    template <class W>
    W* Start()
    {
        W* w = OpenOn<W>(iddTestOutput);
        EXPECT_EQ(Shown(), Text(doc.m_nXmtrType == 14 ? 34412 : 34309));
        EXPECT_TRUE(Continue());
        return w;
    }
    // The user picks the type, types the value and presses Apply; the exchanges it caused.
    std::vector<std::string> Apply(int type, const std::string& value)
    {
        EXPECT_TRUE(orvplat::user::SelectCombo(Item(idcTypes), type));
        EXPECT_TRUE(orvplat::user::Type(Item(idcValue), value));
        agent.shown.clear();
        MarkExchanges();
        EXPECT_TRUE(orvplat::user::Click(Item(idcApply)));
        return Exchanges();
    }
    bool DefaultButton(int id) const { return (::GetWindowLong(Item(id), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON; }
    int ComboCount() const { return static_cast<int>(::SendMessage(Item(idcTypes), CB_GETCOUNT, 0, 0)); }
    static std::string RangeText(double lower, double upper, const std::string& unit)
    {
        char text[128];
        std::snprintf(text, sizeof text, Text(34352).c_str(), lower, upper, unit.c_str());
        return text;
    }
};

TEST_F(OutputTest, TheMaTestDrivesTheLoopCurrentToEachValueAndEndsOnLine)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(BusName(bus));
        Connect(bus);
        MarkExchanges();
        CXmtrTestMa* w = Start<CXmtrTestMa>();
        EXPECT_EQ(w->GetWizardCaption(), Text(34346));
        EXPECT_FALSE(Visible(IDCANCEL));
        EXPECT_FALSE(Visible(idcHelp));
        EXPECT_EQ(Shown(), Text(34319));
        // Under HART the test sends no mode command; elsewhere the device goes into local mode.
        EXPECT_EQ(HasPrefix(Exchanges(), "SendCommand 3 0xFF"), bus != devsim::Bus::Hart);
        ASSERT_EQ(ComboCount(), 3);
        EXPECT_TRUE(DefaultButton(idcApply));
        EXPECT_FALSE(DefaultButton(idcContinue));
        EXPECT_EQ(::GetFocus(), Item(idcValue));
        EXPECT_EQ(ItemText(idcUnit), "%");  // the engineering unit of the range
        EXPECT_EQ(ItemText(idcRange), RangeText(0.0, 15.9019, "%"));

        const struct {
            const char* value;
            const char* sent;  // the command, or null: refused by the check
            double mA;
        } cases[] = {
            {"12.0", "SendCommand 5 0x00 0.5", 12.0},
            {"4.0", "SendCommand 5 0x00 0", 4.0},
            {"20", "SendCommand 5 0x00 1", 20.0},
            // The check reaches 20 % of the span beyond either end, in single precision.
            {"0.8", "SendCommand 5 0x00 -0.2", 0.8},
            {"0.79", nullptr, 0.8},
            {"23.3", nullptr, 0.8},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            const std::vector<std::string> sent = Apply(kMilliampere, c.value);
            if (c.sent) {
                EXPECT_EQ(sent, std::vector<std::string>{c.sent});
                EXPECT_TRUE(agent.shown.empty());
            } else {
                EXPECT_TRUE(sent.empty()) << "nothing reaches the device";
                ASSERT_EQ(agent.shown.size(), 1u);
                EXPECT_NE(agent.shown[0].find("0.800000"), std::string::npos) << agent.shown[0];
            }
            EXPECT_NEAR(DeviceNumber("PV_MA"), c.mA, 1e-4);
            EXPECT_TRUE(LoopCurrentFixed());
        }
        EXPECT_EQ(ItemText(idcUnit), Text(34314));

        // Accepted by the check but beyond what the device drives: refused by the device.
        EXPECT_EQ(Apply(kMilliampere, "23.2"), std::vector<std::string>{"SendCommand 5 0x00 1.2"});
        EXPECT_EQ(agent.shown, std::vector<std::string>{"Test failed!"});
        // The percent type, and the test keeps going.
        EXPECT_EQ(Apply(1, "25"), std::vector<std::string>{"SendCommand 5 0x00 0.25"});
        EXPECT_NEAR(DeviceNumber("PV_MA"), 8.0, 1e-4);

        MarkExchanges();
        ASSERT_TRUE(Continue());
        EXPECT_EQ(Shown(), Text(34413));
        EXPECT_FALSE(Enabled(idcApply));
        EXPECT_TRUE(DefaultButton(idcContinue));
        EXPECT_TRUE(HasPrefix(Exchanges(), "DeviceOnLine"));
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_FALSE(LoopCurrentFixed());
        ASSERT_TRUE(Continue());
        EXPECT_EQ(Shown(), "The wizard can be left now.");
        Close();
    }
}

TEST_F(OutputTest, TheDeviceTypeCodeChoosesLabelsCheckAndCommand)
{
    const struct {
        int type;
        const char* value;
        const char* sent;  // null: refused by the check
        bool testFailed;
        bool setpoint;
    } cases[] = {
        {19, "12", "SendCommand 5 0x00 0.5", false, false},
        {19, "30", nullptr, false, false},
        {2, "12", "SendCommand 13 0xFF 0.5", true, false},  // a command this device does not know
        {14, "30", "SendCommand 5 0x00 1.625", true, true},  // unchecked; the device refuses it
        {15, "30", "SendCommand 5 0x00 1.625", true, false},
        {16, "-10", "SendCommand 5 0x00 -0.875", false, false},  // ends the override
    };
    Connect(devsim::Bus::Hart);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        doc.m_nXmtrType = c.type;
        Start<CXmtrTestMa>();
        ASSERT_FALSE(ErrorShown()) << Shown();
        EXPECT_EQ(ItemText(idcValueLabel), c.setpoint ? "Setpoint Value:" : "Test Value:");
        EXPECT_EQ(ItemText(idcSetValueLabel), c.setpoint ? "Set Setpoint Value:" : "Set Test Value:");
        const std::vector<std::string> sent = Apply(kMilliampere, c.value);
        EXPECT_EQ(sent, c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
        EXPECT_EQ(Has(agent.shown, "Test failed!"), c.testFailed);
        EXPECT_EQ(agent.shown.size(), c.sent && !c.testFailed ? 0u : 1u);
        Close();
    }
}

TEST_F(OutputTest, TheDigitalTestsOverrideTheirMeasurements)
{
    Connect(devsim::Bus::Hart);
    ASSERT_TRUE(sim->Set("EGUOFF", 10.0));
    ASSERT_TRUE(sim->Set("EGUFAC", 110.0));
    CXmtrTestDigital* two = Start<CXmtrTestDigital>();
    EXPECT_EQ(two->GetWizardCaption(), Text(34355));
    EXPECT_EQ(Shown(), Text(34320));
    ASSERT_EQ(ComboCount(), 2);
    EXPECT_EQ(two->GetRangeText(), RangeText(-10.0, 100.0, "%"));
    EXPECT_EQ(Apply(0, "42.5"), std::vector<std::string>{"SendCommand 6 0xFF 42.5"});
    EXPECT_NEAR(DeviceNumber("MEAS1"), 42.5, 1e-4);
    EXPECT_TRUE(orvplat::user::SelectCombo(Item(idcTypes), 1));
    EXPECT_EQ(ItemText(idcUnit), "degC");  // "EGUNAM2", read without being uploaded
    EXPECT_EQ(Apply(1, "0.5"), std::vector<std::string>{"SendCommand 7 0xFF 0.5"});
    EXPECT_NEAR(DeviceNumber("MEAS2"), 0.5, 1e-4);
    Close();

    CXmtrTestDigital3Meas* three = Start<CXmtrTestDigital3Meas>();
    ASSERT_EQ(ComboCount(), 3);
    const struct {
        int type;
        const char* value;
        const char* sent;
        const char* measurement;
        const char* range;
    } cases[] = {
        {1, "50", "SendCommand 7 0xFF 50", "MEAS2", "-40~85"},
        {2, "-60", "SendCommand 8 0xFF -60", "MEAS3", "-60~160"},
        {0, "1", "SendCommand 6 0xFF 1", "MEAS1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Apply(c.type, c.value), std::vector<std::string>{c.sent});
        EXPECT_NEAR(DeviceNumber(c.measurement), std::atof(c.value), 1e-4);
        if (c.range) {
            const std::string range = c.range;
            const size_t tilde = range.find('~');
            EXPECT_EQ(three->GetRangeText(),
                      RangeText(std::atof(range.substr(0, tilde).c_str()), std::atof(range.substr(tilde + 1).c_str()), "C"));
        }
    }
}

TEST_F(OutputTest, ThreeMeasurementsTakeTheirRangeFromTheSensorLimitsAndTheirUnitFromListOrText)
{
    const struct {
        int unit;
        const char* text;  // "EGUDESC"
        const char* shown;
    } units[] = {
        {12, "", "kPa"},
        {57, "", "%"},
        {253, "m3/h", "m3/h"},
        {253, "123456789", "123456789"},  // the device's whole text
        {200, "", ""},                     // a code the list does not know
    };
    Connect(devsim::Bus::Hart);
    ASSERT_TRUE(sim->Set("LSL", 10.0));
    ASSERT_TRUE(sim->Set("USL", 40.0));
    ASSERT_TRUE(sim->Set("CONGAIN", 0.5));
    ASSERT_TRUE(sim->Set("CONOFFS", 5.0));
    for (const auto& u : units) {
        SCOPED_TRACE(u.unit);
        ASSERT_TRUE(sim->Set("MEAS1EGU", int64_t{u.unit}));
        ASSERT_TRUE(sim->Set("EGUDESC", std::string(u.text)));
        CXmtrTestDigital3Meas* w = Start<CXmtrTestDigital3Meas>();
        EXPECT_FALSE(ErrorShown()) << Shown();
        // upper = CONGAIN x 100 + CONOFFS, lower = LSL / USL x upper
        EXPECT_FLOAT_EQ(w->GetMaximum(), 55.0f);
        EXPECT_FLOAT_EQ(w->GetMinimum(), 13.75f);
        EXPECT_EQ(w->GetUnitText(), u.shown);
        EXPECT_EQ(w->GetRangeText(), RangeText(13.75, 55.0, u.shown));
        Close();
    }
}

TEST_F(OutputTest, SensorLimitsThatGiveNoRangeEndTheUploadWithAnError)
{
    const struct {
        double lsl, usl;
    } limits[] = {{5.0, 0.0}, {0.0, 0.0}};
    Connect(devsim::Bus::Hart);
    for (const auto& l : limits) {
        SCOPED_TRACE(l.lsl);
        ASSERT_TRUE(sim->Set("LSL", l.lsl));
        ASSERT_TRUE(sim->Set("USL", l.usl));
        OpenOn<CXmtrTestDigital3Meas>(iddTestOutput);
        MarkExchanges();
        ASSERT_TRUE(Continue());
        EXPECT_TRUE(ErrorShown());
        EXPECT_EQ(Shown(), Text(34357));
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_FALSE(Enabled(idcApply));
        EXPECT_EQ(Exchanges().size(), 1u) << "the upload, nothing after it";
        Close();
    }
}

TEST_F(OutputTest, ARestartTakesTheRangesOfTheNewUpload)
{
    Connect(devsim::Bus::Hart);
    CXmtrTestMa* w = Start<CXmtrTestMa>();
    ASSERT_EQ(ComboCount(), 3);
    ASSERT_TRUE(sim->Set("URV", 10.0));
    w->Restart();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(ComboCount(), 3) << "the types once";
    EXPECT_EQ(w->GetRangeText(), RangeText(0.0, 10.0, "%"));
    EXPECT_EQ(Apply(0, "5"), std::vector<std::string>{"SendCommand 5 0x00 0.5"});
    EXPECT_EQ(Apply(kMilliampere, "12"), std::vector<std::string>{"SendCommand 5 0x00 0.5"});
}

TEST_F(OutputTest, ASpanOfZeroIsKeptFromZero)
{
    struct Probe : CXmtrTestMa {
        using CXmtrTestMa::CalcOutputAsFractionOfRange;
    };
    const struct {
        float value, lower, upper, fraction;
    } cases[] = {
        {12.0f, 4.0f, 20.0f, 0.5f},
        {5.0f, 5.0f, 5.0f, 0.0f},
        {6.0f, 5.0f, 5.0f, 1.0f / 1e-10f},
        {1.0f, 0.0f, 5e-11f, 1.0f / 1e-10f},  // below 1e-10 either way
        {1.0f, 0.0f, -5e-11f, -1.0f / 1e-10f},
        {10.0f, 20.0f, 0.0f, 0.5f},  // a falling range
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Probe::CalcOutputAsFractionOfRange(c.value, c.lower, c.upper), c.fraction)
            << c.value << " " << c.lower << " " << c.upper;
}

TEST_F(OutputTest, CancelReturnsTheDeviceOnLineAndEndsTheOverride)
{
    for (const devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(BusName(bus));
        Connect(bus);
        CXmtrTestMa* w = Start<CXmtrTestMa>();
        Apply(kMilliampere, "16");
        ASSERT_TRUE(LoopCurrentFixed());
        MarkExchanges();
        Cancel();  // hidden: Escape reaches it
        EXPECT_TRUE(HasPrefix(Exchanges(), "DeviceOnLine"));
        EXPECT_EQ(sim->Mode(), 0);
        EXPECT_FALSE(LoopCurrentFixed());
        EXPECT_FALSE(w->IsFinished());
        Close();

        // Cancelled before the device was touched: nothing is sent.
        OpenOn<CXmtrTestMa>(iddTestOutput);
        MarkExchanges();
        Cancel();
        EXPECT_TRUE(Exchanges().empty());
        Close();
    }
}

}  // namespace
