// What the function-block views show of the device: its values in their blocks' formats and
// units, statuses as their qualities coloured by the framework, block errors as their texts,
// and tool tips that tell each value in full; pictures of every view for people to look at.
#include "fbview_fixture.h"

namespace {

using namespace fbtest;

// The satellite's texts of the unit codes the devices hold.
CString UnitOf(double code)
{
    // Codes come from the simulated device as doubles and are cut to int for the switch. An
    // unlisted code records a non-fatal failure and still returns a text, so a device with a new
    // unit needs a case here before its view can be checked.
    switch (static_cast<int>(code)) {
    case 1342: return "%";
    case 1120: return "N";
    case 1001: return "°C";
    case 1211: return "mA";
    case 1018: return "ft";
    }
    ADD_FAILURE() << "no text for the unit code " << code;
    return "?";
}

// One expected box, filled by position, so the order of these fields is the order inside the
// braces of every Expect call. A case that leaves out the colour expects kNoStatus, that is, an
// uncoloured box.
struct Shown {
    const char* kind;
    const char* label;
    CString value;
    CString unit;
    CString status;
    // Tool tip ids in the order the item holds them. For a box with value and status, the value's
    // id comes first and the status's id is the next number, as in {1001, 1002}.
    std::vector<int> tips;
    COLORREF color = kNoStatus;
};

// The tests share one order of calls: open a device, change its values, read them, show a view,
// run a read cycle and paint. Only then do they look up drawn items, tips and colours.
class ShownValues : public FBViewTest {
protected:
    // Finds the drawn item by its kind and label together, then compares every other field. The
    // label goes into the trace because the failures are reported from these lines, whichever of
    // the many calls caused them.
    void Expect(const Shown& s)
    {
        SCOPED_TRACE(s.label);
        const DTMPODrawnItem* item = Item(s.kind, s.label);
        // A missing item ends only this helper, not the calling test, which goes on to its next
        // box. Without this check the lines below would read through a null pointer.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, s.value);
        EXPECT_EQ(item->unit, s.unit);
        EXPECT_EQ(item->status, s.status);
        EXPECT_EQ(item->color, s.color);
        // Vectors compare by length, order and content, so an empty list demands that the box has
        // no tool tip ids at all.
        EXPECT_EQ(item->tips, s.tips);
    }
    // A view without a title gives an empty text, so the test reports a mismatch instead of
    // reading through a null pointer.
    CString TitleText() const { return Title() ? Title()->label : CString(); }
    CString Tip(int id) const { return view->GetToolTipText(id); }
    // The text the document delivers for a parameter.
    CString Delivered(const char* name)
    {
        // The check below is an EXPECT because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a text. A value of another type than BSTR comes
        // back as an empty string.
        CComVariant v;
        EXPECT_TRUE(doc.getValue(name, v)) << name;
        return v.vt == VT_BSTR ? CString(v.bstrVal) : CString();
    }
    // The tool tip over the value box of a value-and-status box.
    int TipOverValue(const char* label) const
    {
        // Two pixels in from the top left corner is still over the value part of the box. A
        // missing box gives -1, which differs from the 0 the view answers where there is no tool
        // tip.
        const DTMPODrawnItem* item = Item("ValueStatusBox", label);
        return item ? view->ToolTipAt(item->rect.TopLeft() + CPoint(2, 2)) : -1;
    }
};

// Expected numbers are read from the simulated device and rounded here to the decimals each box
// should have: two for the primary value, three for the raw value and the force, one for the
// temperatures.
TEST_F(ShownValues, TheTransducerViewShowsItsBlockInItsFormats)
{
    Open(Device::Product);
    // A fatal failure inside Open returns only from Open. Testing for it here stops the test
    // before it works on a device that was not opened.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Show(kTD));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_transducer.png");

    // The primary value's unit follows the range's unit code in the device, while the other units
    // of this view are written out below as fixed texts.
    const CString unit = UnitOf(Number("Block[2].Primary_Value_Range.Units"));
    const CString pv = Fixed(Number("Block[2].Primary_Value.Value"), 2);
    const CString sensor = Fixed(Number("Block[2].Sensor_Temp.Value"), 1);
    EXPECT_EQ(TitleText(), "Transducer Block (Tag = TB_SDRX730)");
    // No colour is given here, so a box with the status "Good" must be drawn with kNoStatus.
    Expect({"ValueStatusBox", "Primary Value", pv, unit, "Good", {1001, 1002}});
    Expect({"ValueBox", "Raw Value", Fixed(Number("Block[2].Raw_Value"), 3), "%", "", {}});
    Expect({"ValueBox", "Force Equiv.", Fixed(Number("Block[2].Force_Equivalent"), 3), "N", "", {}});
    Expect({"ValueStatusBox", "Sensor Temp.", sensor, "°C", "Good", {1003, 1004}});
    Expect({"ValueStatusBox", "Electr. Temp.", Fixed(Number("Block[2].Electronic_Temp.Value"), 1), "°C", "Good",
            {1005, 1006}});
    // Without a block error the text is empty, yet the box keeps its tool tip id. Sensor Signal
    // below differs: it has neither a text nor a tip.
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1007}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1008}});
    Expect({"ValueBox", "Sensor Signal", "", "", "", {}});
    EXPECT_EQ(Tip(1000), "Actual Block Mode = Auto");
    // The value's tip joins number and unit with one space. The status tip below says more than
    // the box does: "Good_NonCascade" where the box shows "Good".
    EXPECT_EQ(Tip(1001), pv + " " + unit);
    EXPECT_EQ(Tip(1002), "Good_NonCascade");
    EXPECT_EQ(Tip(1003), sensor + " °C");
}

// Both blocks use the same layout and the same tool tip ids, so one loop checks them. The second
// pass also shows that the view switches to the other block's tag, values and units within one
// session.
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
    // Each case pairs the view's item with the index of its block in the device; the two must name
    // the same block, or the expected values come from the wrong one.
    for (const Case& c : {Case{kAI, 3, "AI_LEVEL", "fbview_ai.png"}, Case{kAI2, 4, "AI_TEMP", "fbview_ai2.png"}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        EXPECT_EQ(Paint(), 0);
        Picture(c.picture);
        // Joined with a parameter name this gives the full path: for the first case "Block[3]."
        // and "Pv.Value" make "Block[3].Pv.Value".
        const std::string prefix = "Block[" + std::to_string(c.block) + "].";
        auto number = [&](const char* name) { return Number(prefix + name); };
        const CString xd = UnitOf(number("Xd_Scale.Units"));
        const CString out = UnitOf(number("Out_Scale.Units"));
        CString channel;
        // Number returns a double, so the channel is cast to a whole number to get the text
        // without decimals that the box shows.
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
        // An id without a tool tip must answer with an empty text. The ids therefore skip from
        // 1006 to 1008 in this view.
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
    // Tests that alter the device call this after the last change and before the read cycle and
    // the painting; the tests that leave the device as it is go without it.
    ReadAll();
    ASSERT_TRUE(Show(kTD));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_transducer_oos.png");
    EXPECT_EQ(Tip(1000), "Actual Block Mode = OOS");
    const DTMPODrawnItem* pv = Item("ValueStatusBox", "Primary Value");
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->status, "Bad");
    // Equality alone would also hold if the framework had no colour for "Bad" and both sides were
    // kNoStatus, so the next line rules that case out.
    EXPECT_EQ(pv->color, view->GetStatusColor("Bad"));
    EXPECT_NE(pv->color, kNoStatus);
    const DTMPODrawnItem* error = Item("ValueBox", "BLOCK_ERR");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->value, "Out-of-Service");
    // The block error has no status of its own: the shown text itself is the key under which its
    // colour is looked up.
    EXPECT_EQ(error->color, view->GetStatusColor("Out-of-Service"));
    EXPECT_NE(error->color, kNoStatus);
    // A value without a status keeps its colour.
    EXPECT_EQ(Item("ValueBox", "Raw Value")->color, kNoStatus);
}

// Two outputs get other statuses than the rest, so a view that used one output's status for all
// eight, or mixed them up, would fail.
TEST_F(ShownValues, TheMultipleAnalogInputViewShowsItsEightOutputsInPercent)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    // The status byte decides the quality shown: 0x40 comes out as "Uncertain" for output 3 and
    // 0x00 as "Bad" for output 8.
    ASSERT_TRUE(SetDevice("Block[2].Out_3.Status", int64_t{0x40}));
    ASSERT_TRUE(SetDevice("Block[2].Out_8.Status", int64_t{0x00}));
    ReadAll();
    ASSERT_TRUE(Show(kMAI));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_mai.png");
    EXPECT_EQ(TitleText(), "Multiple Analog Input Function Block (Tag = MAI_TEST)");
    for (int k = 1; k <= 8; ++k) {
        // Shown keeps only a pointer to the label, so this string has to live until Expect
        // returns; a temporary inside the braces of a named Shown would not be enough.
        const std::string out = "OUT_" + std::to_string(k);
        const CString status = k == 3 ? "Uncertain" : k == 8 ? "Bad" : "Good";
        // Each output takes two ids in a row: k = 1 gives 1001 and 1002, k = 8 gives 1015 and
        // 1016. The block error boxes below follow with 1017 and 1018.
        Expect({"ValueStatusBox", out.c_str(), Fixed(Number("Block[2].Out_" + std::to_string(k) + ".Value"), 2), "%",
                status, {999 + 2 * k, 1000 + 2 * k}, view->GetStatusColor(status)});
    }
    EXPECT_NE(Item("ValueStatusBox", "OUT_3")->color, kNoStatus);
    Expect({"ValueBox", "CHANNEL", "1", "", "", {}});
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1017}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1018}});
    // By the same rule 1002 is the status of OUT_1 and 1016 that of OUT_8, the output set to bad
    // above.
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
    // The description is a bit word in the device; this value must come out as the text
    // "Simulation enabled" in the discrete output view below.
    ASSERT_TRUE(SetDevice("Block[4].BLK_ERR_DESC", int64_t{0x10}));
    ReadAll();

    // Both views are checked on the same data: the device is read in full once, and each view then
    // gets its own read cycle and painting.
    ASSERT_TRUE(Show(kDI));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_di.png");
    EXPECT_EQ(TitleText(), "Discrete Input Function Block (Tag = DI_TEST)");
    Expect({"ValueStatusBox", "PV_D", "1", "", "Good", {1001, 1002}});
    Expect({"ValueStatusBox", "OUT_D", "1", "", "Good", {1003, 1004}});
    // The 2 set above tells the field value apart from PV_D and OUT_D, which both show 1.
    Expect({"ValueStatusBox", "FIELD_VAL_D", "2", "", "Good", {1005, 1006}});
    Expect({"ValueBox", "CHANNEL", "3", "", "", {}});
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1008}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1009}});

    ASSERT_TRUE(Show(kDO));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_do.png");
    EXPECT_EQ(TitleText(), "Discrete Output Function Block (Tag = DO_TEST)");
    // Tool tip ids belong to the signal and not to the order of these checks: RCAS_OUT_D has 1005
    // and CAS_IN_D 1001.
    Expect({"ValueStatusBox", "RCAS_OUT_D", "7", "", "Good", {1005, 1006}});
    Expect({"ValueStatusBox", "BKCAL_OUT_D", "9", "", "Uncertain", {1007, 1008}, view->GetStatusColor("Uncertain")});
    Expect({"ValueStatusBox", "CAS_IN_D", "0", "", "Good", {1001, 1002}});
    Expect({"ValueStatusBox", "READBACK_D", "1", "", "Good", {1015, 1016}});
    Expect({"ValueBox", "CHANNEL", "4", "", "", {}});
    // Like the block error, the description is coloured by its own text, although it has no
    // status.
    Expect({"ValueBox", "BLK_ERR_DESC", "Simulation enabled", "", "", {1018},
            view->GetStatusColor("Simulation enabled")});
    // Hovering a signal's value and status tells that signal.
    EXPECT_EQ(view->ToolTipAt(Item("ValueStatusBox", "RCAS_OUT_D")->rect.TopLeft() + CPoint(2, 2)), 1005);
    EXPECT_EQ(Tip(1005), "7");
    EXPECT_EQ(Tip(1008), "Uncertain");
}

TEST_F(ShownValues, ThePIDViewShowsEachSignalInItsScalesUnit)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // A unit of its own for each scale, a value of its own for each signal.
    ASSERT_TRUE(SetDevice("Block[5].Out_Scale.Units", int64_t{1211}));
    ASSERT_TRUE(SetDevice("Block[5].FF_Scale.Units", int64_t{1120}));
    ASSERT_TRUE(SetDevice("Block[5].Trk_Scale.Units", int64_t{1018}));
    // One row for each signal: its name in the device, its label in the view, the value to set,
    // the scale that gives its unit, and the id of its value tip. The status tip is that id plus
    // one.
    struct Signal {
        const char* parameter;
        const char* label;
        double value;
        const char* scale;
        int tip;
    };
    // All values end in .5, which a binary float holds exactly, so two decimals need no rounding.
    // The row for BKCAL_IN, for example, sets 4.5 and expects "4.50 mA". Ids 1011 and 1012 are
    // left out here: they belong to TRK_IN_D, which has a test of its own.
    const Signal signals[] = {
        {"Cas_In", "CAS_IN", 1.5, "Pv_Scale", 1001},       {"Rcas_In", "RCAS_IN", 2.5, "Pv_Scale", 1003},
        {"In", "IN", 3.5, "Pv_Scale", 1005},               {"Bkcal_In", "BKCAL_IN", 4.5, "Out_Scale", 1007},
        {"Rout_In", "ROUT_IN", 5.5, "Out_Scale", 1009},    {"Trk_Val", "TRK_VAL", 7.5, "Trk_Scale", 1013},
        {"FF_Val", "FF_VAL", 8.5, "FF_Scale", 1015},       {"Rcas_Out", "RCAS_OUT", 10.5, "Pv_Scale", 1017},
        {"Bkcal_Out", "BKCAL_OUT", 9.5, "Pv_Scale", 1019}, {"Setpoint", "SP", 11.5, "Pv_Scale", 1021},
        {"Pv", "PV", 12.5, "Pv_Scale", 1023},              {"Out", "OUT", 13.5, "Out_Scale", 1025},
        {"Rout_Out", "ROUT_OUT", 14.5, "Out_Scale", 1027},
    };
    for (const Signal& sig : signals)
        ASSERT_TRUE(SetDevice(std::string("Block[5].") + sig.parameter + ".Value", sig.value));
    // The block out of service: every status bad but the output's, which the device changed.
    ASSERT_TRUE(SetDevice("Block[5].Out.Status", int64_t{0x80}));
    ReadAll();
    ASSERT_TRUE(Show(kPID));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_pid.png");
    EXPECT_EQ(TitleText(), "Proportional Integral Derivative Function Block (Tag = PID_1)");
    EXPECT_EQ(Tip(1000), "Actual Block Mode = OOS");
    for (const Signal& sig : signals) {
        // The unit is read back from the device through the signal's scale, so Pv_Scale, which
        // this test leaves unchanged, is covered by the same line.
        const CString unit = UnitOf(Number(std::string("Block[5].") + sig.scale + ".Units"));
        const CString value = Fixed(sig.value, 2);
        // The label is turned into a string because comparing two char pointers would compare
        // addresses and not texts.
        const CString status = std::string(sig.label) == "OUT" ? "Good" : "Bad";
        Expect({"ValueStatusBox", sig.label, value, unit, status, {sig.tip, sig.tip + 1}, view->GetStatusColor(status)});
        EXPECT_EQ(Tip(sig.tip), value + " " + unit) << sig.label;
    }
    // Guards against both qualities having the same colour, in which case the colour checks in the
    // loop could not tell them apart.
    EXPECT_NE(Item("ValueStatusBox", "CAS_IN")->color, Item("ValueStatusBox", "OUT")->color);
    // The remote-cascade and back-calculation outputs answer with their own values.
    EXPECT_EQ(TipOverValue("RCAS_OUT"), 1017);
    EXPECT_EQ(TipOverValue("BKCAL_OUT"), 1019);
    // Id 1018 is the status tip of RCAS_OUT, one above its value tip 1017.
    EXPECT_EQ(Tip(1018), "Bad");
    Expect({"ValueBox", "BLOCK_ERR", "Out-of-Service", "", "", {1029}, view->GetStatusColor("Out-of-Service")});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1030}});
}

// The device delivers a byte, but the view tells only on or off. 255 is tried besides 1 so that a
// test for exactly 1, or for a single low bit's neighbour, is not mistaken for a test against
// zero.
TEST_F(ShownValues, ThePIDTrackingInputIsOnForAnyByteButZero)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int64_t byte;
        const char* shown;
    };
    for (const Case& c : {Case{0, "Off"}, Case{1, "On"}, Case{255, "On"}}) {
        SCOPED_TRACE(c.byte);
        ASSERT_TRUE(SetDevice("Block[5].Trk_In_D.Value", c.byte));
        ReadAll();
        ASSERT_TRUE(Show(kPID));
        ReadCycle();
        EXPECT_EQ(Paint(), 0);
        // The status stays "Bad" for each byte: the state shown does not depend on the quality. A
        // discrete state has no unit, so its tip is the bare word.
        Expect({"ValueStatusBox", "TRK_IN_D", c.shown, "", "Bad", {1011, 1012}, view->GetStatusColor("Bad")});
        EXPECT_EQ(Tip(1011), c.shown);
    }
}

TEST_F(ShownValues, TheAnalogOutputViewShowsOutAndReadbackInTheTransducersUnit)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    // Readback gets a value and a status that no other signal here has, so its box can be told
    // from OUT, which shares its unit.
    ASSERT_TRUE(SetDevice("Block[5].Readback.Value", 18.25));
    ASSERT_TRUE(SetDevice("Block[5].Readback.Status", int64_t{0x40}));
    ReadAll();
    ASSERT_TRUE(Show(kAO));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_ao.png");
    EXPECT_EQ(TitleText(), "Analog Output Function Block (Tag = AO_TEST)");
    struct Signal {
        const char* label;
        const char* value;
        const char* unit;
        int tip;
    };
    // The expected texts are written out instead of being read from the device. Each signal has
    // its own number, from 11 to 17, so two swapped boxes cannot pass. Only OUT and READBACK are
    // in "mA"; the rest are in percent.
    for (const Signal& sig : {Signal{"CAS_IN", "11.00", "%", 1001}, Signal{"RCAS_IN", "12.00", "%", 1003},
                              Signal{"RCAS_OUT", "17.00", "%", 1005}, Signal{"BKCAL_OUT", "16.00", "%", 1007},
                              Signal{"SP", "13.00", "%", 1009}, Signal{"PV", "14.00", "%", 1011},
                              Signal{"OUT", "15.00", "mA", 1013}}) {
        Expect({"ValueStatusBox", sig.label, sig.value, sig.unit, "Good", {sig.tip, sig.tip + 1}});
        EXPECT_EQ(Tip(sig.tip), CString(sig.value) + " " + sig.unit);
    }
    Expect({"ValueStatusBox", "READBACK", "18.25", "mA", "Uncertain", {1015, 1016}, view->GetStatusColor("Uncertain")});
    EXPECT_NE(Item("ValueStatusBox", "READBACK")->color, kNoStatus);
    // RCAS_OUT and BKCAL_OUT are also checked by position, so that the ids are tied to the right
    // boxes on the screen and not just listed in the items.
    EXPECT_EQ(TipOverValue("RCAS_OUT"), 1005);
    EXPECT_EQ(TipOverValue("BKCAL_OUT"), 1007);
    // The channel: its number, never coloured, no tool tip.
    Expect({"ValueBox", "CHANNEL", "5", "", "", {}});
    EXPECT_EQ(view->ToolTipAt(Item("ValueBox", "CHANNEL")->rect.CenterPoint()), 0);
    Expect({"ValueBox", "BLOCK_ERR", "", "", "", {1017}});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1018}});
}

TEST_F(ShownValues, TheInputSelectorShowsTheSelectionAsTheBlockReportsIt)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // The three numbers 3, 2 and 4 differ, so SELECTED, MIN_GOOD and OP_SELECT cannot stand in for
    // each other unnoticed.
    ASSERT_TRUE(SetDevice("Block[6].Selected.Value", int64_t{3}));
    ASSERT_TRUE(SetDevice("Block[6].Min_Good", int64_t{2}));
    ASSERT_TRUE(SetDevice("Block[6].Op_Select.Value", int64_t{4}));
    ASSERT_TRUE(SetDevice("Block[6].Disable_2.Value", int64_t{1}));
    ASSERT_TRUE(SetDevice("Block[6].Select_Type", int64_t{2}));
    ASSERT_TRUE(SetDevice("Block[6].Status_Opts", int64_t{0x41}));
    ASSERT_TRUE(SetDevice("Block[6].IN_2.Value", 42.0));
    // The block is out of service and its other checked statuses are bad; this one byte makes IN_2
    // good, so a colour taken from the block or from a neighbour would show.
    ASSERT_TRUE(SetDevice("Block[6].IN_2.Status", int64_t{0x80}));
    ReadAll();
    ASSERT_TRUE(Show(kIS));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_is.png");
    EXPECT_EQ(TitleText(), "Input Selector Function Block (Tag = IS_1)");
    // The device's numbers, and its texts as the document delivers them; none coloured.
    Expect({"ValueBox", "SELECTED", "3", "", "", {}});
    Expect({"ValueBox", "MIN_GOOD", "2", "", "", {}});
    Expect({"ValueBox", "OP_SELECT", "4", "", "", {}});
    // Only the second input was disabled above, so the first keeps "Use" while the second turns to
    // "Disable".
    Expect({"ValueBox", "DISABLE_1", "Use", "", "", {}});
    Expect({"ValueBox", "DISABLE_2", "Disable", "", "", {}});
    Expect({"ValueBox", "SELECT_TYPE", "Minimum", "", "", {}});
    const CString options = Delivered("Block[6].Status_Opts");
    // Makes sure the document delivered a real text. Otherwise an empty text on both sides would
    // let the comparison below pass.
    EXPECT_NE(options.Find("IFS if Bad IN"), -1);
    Expect({"ValueBox", "STATUS_OPTS", options, "", "", {}});
    // Every value in percent; each input's colour follows its own status.
    Expect({"ValueStatusBox", "IN_2", "42.00", "%", "Good", {1003, 1004}});
    Expect({"ValueStatusBox", "IN_1", Fixed(Number("Block[6].IN_1.Value"), 2), "%", "Bad", {1001, 1002},
            view->GetStatusColor("Bad")});
    Expect({"ValueStatusBox", "OUT", Fixed(Number("Block[6].Out.Value"), 2), "%", "Bad", {1009, 1010},
            view->GetStatusColor("Bad")});
    EXPECT_EQ(Tip(1003), "42.00 %");
    EXPECT_EQ(Tip(1000), "Actual Block Mode = OOS");
    Expect({"ValueBox", "BLOCK_ERR", "Out-of-Service", "", "", {1011}, view->GetStatusColor("Out-of-Service")});
}

// The arrays are held in the device as raw bytes, and the view has to turn them into four numbers
// with one decimal, separated by two spaces.
TEST_F(ShownValues, TheOutputSplitterShowsItsBreakpointArraysAsFloats)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SetDevice("Block[7].Out_1.Value", 25.0));
    ASSERT_TRUE(SetDevice("Block[7].Out_1.Status", int64_t{0x80}));
    ReadAll();
    ASSERT_TRUE(Show(kOS));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_os.png");
    EXPECT_EQ(TitleText(), "Output Splitter Function Block (Tag = OS_1)");
    Expect({"ValueBox", "IN_ARRAY", "0.0  100.0  0.0  100.0", "", "", {}});
    Expect({"ValueBox", "OUT_ARRAY", "0.0  100.0  100.0  0.0", "", "", {}});
    Expect({"ValueBox", "LOCKVAL", "1", "", "", {}});
    Expect({"ValueStatusBox", "OUT_1", "25.00", "%", "Good", {1009, 1010}});
    Expect({"ValueStatusBox", "SP", Fixed(Number("Block[7].Setpoint.Value"), 2), "%", "Bad", {1001, 1002},
            view->GetStatusColor("Bad")});
    EXPECT_EQ(Tip(1009), "25.00 %");

    // New breakpoints and lock value in the device come as their floats and number.
    ASSERT_TRUE(SetDevice("Block[7].InArray", devsim::Bytes{0x42, 0x48, 0, 0, 0x42, 0xC8, 0, 0, 0xC2, 0x48, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(SetDevice("Block[7].LockVal", int64_t{0}));
    // The view is not shown again: reading and painting alone must bring the new values into the
    // open view.
    ReadAll();
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Expect({"ValueBox", "IN_ARRAY", "50.0  100.0  -50.0  0.0", "", "", {}});
    Expect({"ValueBox", "LOCKVAL", "0", "", "", {}});
}

TEST_F(ShownValues, TheArithmeticViewShowsOutInTheOutputRangesUnit)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // Only the output range gets the code for "mA". The inputs and PV stay in percent, which shows
    // that the unit of OUT comes from its own range.
    ASSERT_TRUE(SetDevice("Block[8].Out_Range.Units", int64_t{1211}));
    ASSERT_TRUE(SetDevice("Block[8].In_Lo.Value", 3.25));
    ASSERT_TRUE(SetDevice("Block[8].In_Lo.Status", int64_t{0x40}));
    ReadAll();
    ASSERT_TRUE(Show(kAR));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    Picture("fbview_ar.png");
    EXPECT_EQ(TitleText(), "Arithmetic Function Block (Tag = AR_1)");
    struct Signal {
        const char* parameter;
        const char* label;
        int tip;
    };
    // IN_LO, with ids 1003 and 1004, is left out of this table because it was given another value
    // and status above; it is checked after the loop.
    for (const Signal& sig : {Signal{"In", "IN", 1001}, Signal{"In_1", "IN_1", 1005}, Signal{"In_2", "IN_2", 1007},
                              Signal{"In_3", "IN_3", 1009}, Signal{"Pv", "PV", 1011}, Signal{"Out", "OUT", 1013}}) {
        // 1013 is the value tip of OUT, so this picks "mA" for OUT and percent for the other five.
        const CString unit = sig.tip == 1013 ? "mA" : "%";
        const CString value = Fixed(Number(std::string("Block[8].") + sig.parameter + ".Value"), 2);
        Expect({"ValueStatusBox", sig.label, value, unit, "Bad", {sig.tip, sig.tip + 1}, view->GetStatusColor("Bad")});
        EXPECT_EQ(Tip(sig.tip), value + " " + unit);
    }
    Expect({"ValueStatusBox", "IN_LO", "3.25", "%", "Uncertain", {1003, 1004}, view->GetStatusColor("Uncertain")});
    Expect({"ValueBox", "BLOCK_ERR", "Out-of-Service", "", "", {1015}, view->GetStatusColor("Out-of-Service")});
    Expect({"ValueBox", "BLK_ERR_DESC", "", "", "", {1016}});
    // The steering parameters are names alone.
    for (const DTMPODrawnItem& item : view->GetDrawnItems())
        if (item.kind == "ControlElement") {
            EXPECT_TRUE(item.value.IsEmpty()) << item.label.Str();
        }
}

}  // namespace
