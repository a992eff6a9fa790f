// What the function-block views show of the device: its values in their blocks' formats and
// units, statuses as their qualities coloured by the framework, block errors as their texts,
// and tool tips that tell each value in full; pictures of every view for people to look at.
#include "fbview_fixture.h"

namespace {

using namespace fbtest;

// The satellite's texts of the unit codes the devices hold.
CString UnitOf(double code)
{
    switch (static_cast<int>(code)) {
    case 1342: return "%";
    case 1120: return "N";
    case 1001: return "°C";
    }
    ADD_FAILURE() << "no text for the unit code " << code;
    return "?";
}

struct Shown {
    const char* kind;
    const char* label;
    CString value;
    CString unit;
    CString status;
    std::vector<int> tips;
    COLORREF color = kNoStatus;
};

class ShownValues : public FBViewTest {
protected:
    void Expect(const Shown& s)
    {
        SCOPED_TRACE(s.label);
        const DTMPODrawnItem* item = Item(s.kind, s.label);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, s.value);
        EXPECT_EQ(item->unit, s.unit);
        EXPECT_EQ(item->status, s.status);
        EXPECT_EQ(item->color, s.color);
        EXPECT_EQ(item->tips, s.tips);
    }
    CString TitleText() const { return Title() ? Title()->label : CString(); }
    CString Tip(int id) const { return view->GetToolTipText(id); }
};

TEST_F(ShownValues, TheTransducerViewShowsItsBlockInItsFormats)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Show(kTD));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_transducer.png");

    const CString unit = UnitOf(Number("Block[2].Primary_Value_Range.Units"));
    const CString pv = Fixed(Number("Block[2].Primary_Value.Value"), 2);
    const CString sensor = Fixed(Number("Block[2].Sensor_Temp.Value"), 1);
    EXPECT_EQ(TitleText(), "Transducer Block (Tag = TB_SDRX730)");
    Expect({"ValueStatusBox", "Primary Value", pv, unit, "Good", {1001, 1002}});
    Expect({"ValueBox", "Raw Value", Fixed(Number("Block[2].Raw_Value"), 3), "%", "", {}});
    Expect({"ValueBox", "Force Equiv.", Fixed(Number("Block[2].Force_Equivalent"), 3), "N", "", {}});
    Expect({"ValueStatusBox", "Sensor Temp.", sensor, "°C", "Good", {1003, 1004}});
    Expect({"ValueStatusBox", "Electr. Temp.", Fixed(Number("Block[2].Electronic_Temp.Value"), 1), "°C", "Good",
            {1005, 1006}});
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1007}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1008}});
    Expect({"ValueBox", "Sensor Signal", "", "", "", {}});
    EXPECT_EQ(Tip(1000), "Actual Block Mode = Auto");
    EXPECT_EQ(Tip(1001), pv + " " + unit);
    EXPECT_EQ(Tip(1002), "Good_NonCascade");
    EXPECT_EQ(Tip(1003), sensor + " °C");
}

TEST_F(ShownValues, BothAnalogInputsShowTheirValuesInTheirScalesUnits)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item;
        int block;
        const char* tag;
        const char* picture;
    };
    for (const Case& c : {Case{kAI, 3, "AI_LEVEL", "fbview_ai.png"}, Case{kAI2, 4, "AI_TEMP", "fbview_ai2.png"}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        EXPECT_EQ(Paint(), 0);
        Picture(c.picture);
        const std::string prefix = "Block[" + std::to_string(c.block) + "].";
        auto number = [&](const char* name) { return Number(prefix + name); };
        const CString xd = UnitOf(number("Xd_Scale.Units"));
        const CString out = UnitOf(number("Out_Scale.Units"));
        CString channel;
        channel.Format("%d", static_cast<int>(number("Channel")));
        EXPECT_EQ(TitleText(), CString("Analog Input Function Block (Tag = ") + c.tag + ")");
        // The field value is in the transducer's unit, the process value and the output in the output's.
        Expect({"ValueStatusBox", "FIELD_VAL", Fixed(number("Field_Val.Value"), 2), xd, "Good", {1005, 1006}});
        Expect({"ValueStatusBox", "PV", Fixed(number("Pv.Value"), 2), out, "Good", {1001, 1002}});
        Expect({"ValueStatusBox", "OUT", Fixed(number("Out.Value"), 2), out, "Good", {1003, 1004}});
        Expect({"ValueBox", "CHANNEL", channel, "", "", {}});
        Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1008}});
        Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1009}});
        // The channel has no tool tip: nothing answers over it, and 1007 stays unused.
        EXPECT_EQ(view->ToolTipAt(Item("ValueBox", "CHANNEL")->rect.CenterPoint()), 0);
        EXPECT_EQ(Tip(1007), "");
        EXPECT_EQ(Tip(1005), Fixed(number("Field_Val.Value"), 2) + " " + xd);
    }
}

TEST_F(ShownValues, ABadStatusColoursItsBoxAndTheTitleTipTellsTheActualMode)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // The transducer block out of service: its values go bad and its block error says why.
    ASSERT_TRUE(SetDevice("Block[2].MODE_BLK.Target", int64_t{0x80}));
    ReadAll();
    ASSERT_TRUE(Show(kTD));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_transducer_oos.png");
    EXPECT_EQ(Tip(1000), "Actual Block Mode = OOS");
    const DTMPODrawnItem* pv = Item("ValueStatusBox", "Primary Value");
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->status, "Bad");
    EXPECT_EQ(pv->color, view->GetStatusColor("Bad"));
    EXPECT_NE(pv->color, kNoStatus);
    const DTMPODrawnItem* error = Item("ValueBox", "BLOCK_ERR");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->value, "Out-of-Service");
    EXPECT_EQ(error->color, view->GetStatusColor("Out-of-Service"));
    EXPECT_NE(error->color, kNoStatus);
    // A value without a status keeps its colour.
    EXPECT_EQ(Item("ValueBox", "Raw Value")->color, kNoStatus);
}

TEST_F(ShownValues, TheMultipleAnalogInputViewShowsItsEightOutputsInPercent)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SetDevice("Block[2].Out_3.Status", int64_t{0x40}));
    ASSERT_TRUE(SetDevice("Block[2].Out_8.Status", int64_t{0x00}));
    ReadAll();
    ASSERT_TRUE(Show(kMAI));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_mai.png");
    EXPECT_EQ(TitleText(), "Multiple Analog Input Function Block (Tag = MAI_TEST)");
    for (int k = 1; k <= 8; ++k) {
        const std::string out = "OUT_" + std::to_string(k);
        const CString status = k == 3 ? "Uncertain" : k == 8 ? "Bad" : "Good";
        Expect({"ValueStatusBox", out.c_str(), Fixed(Number("Block[2].Out_" + std::to_string(k) + ".Value"), 2), "%",
                status, {999 + 2 * k, 1000 + 2 * k}, view->GetStatusColor(status)});
    }
    EXPECT_NE(Item("ValueStatusBox", "OUT_3")->color, kNoStatus);
    Expect({"ValueBox", "CHANNEL", "1", "", "", {}});
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1017}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1018}});
    EXPECT_EQ(Tip(1002), "Good_NonCascade");
    EXPECT_EQ(Tip(1016), "Bad");
}

TEST_F(ShownValues, TheDiscreteViewsShowTheirStatesWithoutUnits)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    // Values apart, so that each box shows its own.
    ASSERT_TRUE(SetDevice("Block[3].Field_Val.Value", int64_t{2}));
    ASSERT_TRUE(SetDevice("Block[4].Rcas_Out.Value", int64_t{7}));
    ASSERT_TRUE(SetDevice("Block[4].Bkcal_Out.Value", int64_t{9}));
    ASSERT_TRUE(SetDevice("Block[4].Bkcal_Out.Status", int64_t{0x40}));
    ASSERT_TRUE(SetDevice("Block[4].BLK_ERR_DESC", int64_t{0x10}));
    ReadAll();

    ASSERT_TRUE(Show(kDI));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_di.png");
    EXPECT_EQ(TitleText(), "Discrete Input Function Block (Tag = DI_TEST)");
    Expect({"ValueStatusBox", "PV_D", "1", "", "Good", {1001, 1002}});
    Expect({"ValueStatusBox", "OUT_D", "1", "", "Good", {1003, 1004}});
    Expect({"ValueStatusBox", "FIELD_VAL_D", "2", "", "Good", {1005, 1006}});
    Expect({"ValueBox", "CHANNEL", "3", "", "", {}});
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1008}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1009}});

    ASSERT_TRUE(Show(kDO));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_do.png");
    EXPECT_EQ(TitleText(), "Discrete Output Function Block (Tag = DO_TEST)");
    Expect({"ValueStatusBox", "RCAS_OUT_D", "7", "", "Good", {1005, 1006}});
    Expect({"ValueStatusBox", "BKCAL_OUT_D", "9", "", "Uncertain", {1007, 1008}, view->GetStatusColor("Uncertain")});
    Expect({"ValueStatusBox", "CAS_IN_D", "0", "", "Good", {1001, 1002}});
    Expect({"ValueStatusBox", "READBACK_D", "1", "", "Good", {1015, 1016}});
    Expect({"ValueBox", "CHANNEL", "4", "", "", {}});
    Expect({"ValueBox", "BLK_ERR_DESC", "Simulation enabled", "", "", {1018},
            view->GetStatusColor("Simulation enabled")});
    // Hovering a signal's value and status tells that signal.
    EXPECT_EQ(view->ToolTipAt(Item("ValueStatusBox", "RCAS_OUT_D")->rect.TopLeft() + CPoint(2, 2)), 1005);
    EXPECT_EQ(Tip(1005), "7");
    EXPECT_EQ(Tip(1008), "Uncertain");
}

}  // namespace
