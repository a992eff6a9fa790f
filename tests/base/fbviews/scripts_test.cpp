// Each function-block view draws the primitives of its diagram in their order, with the
// arguments its tables give and its tool tips on the boxes they belong to.
#include "fbview_fixture.h"
#include "fbview_script.h"

namespace {

using namespace fbtest;

// Entries stand in drawing order, which is not the order of the tips: "Sensor Temp." is drawn
// first of the three pairs but carries 1003, while "Primary Value", drawn third, carries 1001.
// Sorting the table by tip would break the comparison.
std::vector<std::string> Transducer(const std::string& tag)
{
    return {
        Frame(100, 40, 640, 390, "Transducer Block (Tag = " + tag + ")"),
        Stage(140, 70, 90, "Damping", "T"),
        Stage(290, 70, 110, "Smart Smoothing", "Deadband~Damping"),
        Stage(180, 190, 160, "Sensor Calibration", "Upper Sensor Trim Point~Lower Sensor Trim Point"),
        Stage(390, 190, 100, "PV Zero", "Zeropoint"),
        Stage(550, 190, 140, "Primary Value Range", "Upper Span Limit~Lower Span Limit~Span Unit"),
        Line("Converter", "% > N", "", {550, 290, 70, 60}),
        Box(650, 320, 70, 24, "Force Equiv.", 1),
        Stage(140, 340, 70, "Mode", ""),
        Box(10, 94, 70, 24, "Sensor Signal", 2),
        Box(490, 70, 70, 24, "Raw Value", 1),
        Pair(760, 340, "Sensor Temp.", 1, 1003),
        Pair(760, 390, "Electr. Temp.", 1, 1005),
        Pair(760, 226, "Primary Value", 1, 1001),
        Line("Text", "Primary Value Type", "", {565, 150, 0, 2}),
        Arrow(620, 155, 620, 190, 13, 10, 4),
        Box(750, 50, 90, 24, "BLOCK_ERR", 2, 1007),
        Box(750, 90, 90, 24, "BLK_ERR_DESC", 2, 1008),
        Wire(80, 106, 140, 106, 80, 5),
        Wire(230, 106, 290, 106, 230, 5),
        Wire(400, 106, 480, 70, 440, 5),
        Wire(440, 106, 150, 166, 166, 6),
        Wire(150, 166, 180, 226, 226, 6),
        Wire(340, 226, 390, 226, 340, 5),
        Wire(490, 226, 550, 226, 490, 5),
        Wire(690, 226, 750, 226, 690, 5),
        Wire(520, 226, 550, 320, 320, 6),
        Wire(620, 320, 640, 320, 620, 5),
        Wire(740, 340, 760, 340, 740, 5),
        Wire(740, 390, 760, 390, 740, 5),
    };
}

// Serves both analog input views, which differ only in the tag inside the frame's title. The three
// pairs take tips 1001 to 1006 and the error boxes 1008 and 1009; 1007 belongs to no box here, so
// the numbers must not be closed up. The wire to the PV pair starts at x 600, on the bend of the
// wire that runs from the filter stage to the output stage.
std::vector<std::string> AnalogInput(const std::string& tag)
{
    return {
        Frame(100, 40, 660, 310, "Analog Input Function Block (Tag = " + tag + ")"),
        Stage(120, 80, 100, "Simulate", "SIMULATE"),
        Stage(240, 80, 100, "Convert", "L_TYPE~XD_SCALE~OUT_SCALE"),
        Stage(360, 80, 100, "Cutoff", "LOW_CUT"),
        Stage(480, 80, 100, "Filter", "PV_FTIME"),
        Stage(620, 160, 100, "Output", ""),
        Stage(620, 260, 100, "Alarms", "HI / LO"),
        Stage(130, 260, 80, "MODE", ""),
        Box(20, 98, 60, 24, "CHANNEL", 0),
        Pair(360, 210, "FIELD_VAL", 1, 1005),
        Pair(630, 120, "PV", 1, 1001),
        Pair(770, 190, "OUT", 1, 1003),
        Box(770, 50, 90, 24, "BLOCK_ERR", 2, 1008),
        Box(770, 90, 90, 24, "BLK_ERR_DESC", 2, 1009),
        Wire(220, 110, 240, 110, 220, 5),
        Wire(340, 110, 360, 110, 340, 5),
        Wire(460, 110, 480, 110, 460, 5),
        Wire(580, 110, 620, 190, 600, 5),
        Wire(740, 190, 600, 300, 245, 6),
        Wire(600, 300, 620, 300, 600, 5),
        Wire(90, 110, 120, 110, 90, 5),
        Wire(600, 120, 620, 120, 600, 5),
        Wire(720, 190, 760, 190, 720, 5),
        Wire(290, 151, 350, 210, 210, 6),
    };
}

// The eight channels share one spacing, so their pairs and wires are computed in loops instead of
// being listed. The loops must still add the lines in drawing order.
std::vector<std::string> MultipleAnalogInput(const std::string& tag)
{
    std::vector<std::string> s = {
        Frame(120, 40, 500, 440, "Multiple Analog Input Function Block (Tag = " + tag + ")"),
        GStage(160, 130, 150, 320, 180, 170, "INPUT SNAP~OF~TRANSDUCER~BLOCK~OUTPUTS"),
        GStage(380, 130, 150, 320, 400, 170, "BLOCK~ALGORITHM"),
    };
    // Rows are 40 apart and tips two apart: OUT_1 is at y 150 with tips 1001 and 1002, OUT_8 at y
    // 430 with 1015 and 1016. BLOCK_ERR therefore goes on with 1017.
    for (int k = 1; k <= 8; ++k)
        s.push_back(Pair(640, 150 + 40 * (k - 1), "OUT_" + std::to_string(k), 1, 999 + 2 * k));
    s.push_back(Box(20, 280, 80, 24, "CHANNEL", 0));
    s.push_back(Box(630, 50, 90, 24, "BLOCK_ERR", 2, 1017));
    s.push_back(Box(630, 90, 90, 24, "BLK_ERR_DESC", 2, 1018));
    s.push_back(Arrow(110, 292, 160, 292, 15, 10, 2));
    // All eight wires between the two stages come before the first wire to an output. Merging this
    // loop with the next would give the same lines in another order, and the comparison would
    // fail.
    for (int k = 1; k <= 8; ++k)
        s.push_back(Wire(310, 150 + 40 * (k - 1), 380, 150 + 40 * (k - 1), 310, 5));
    for (int k = 1; k <= 8; ++k)
        s.push_back(Wire(530, 150 + 40 * (k - 1), 650, 150 + 40 * (k - 1), 530, 5));
    return s;
}

// Tip 1007 is unused here too, as in the analog input table: the pairs end at 1006 and BLOCK_ERR
// has 1008. The last wire starts at x 240, halfway along the wire between the simulate and invert
// stages, and drops to the FIELD_VAL_D pair at y 200.
std::vector<std::string> DiscreteInput(const std::string& tag)
{
    return {
        Frame(100, 40, 570, 310, "Discrete Input Function Block (Tag = " + tag + ")"),
        Stage(120, 80, 100, "Simulate", "SIMULATE_D"),
        Stage(260, 80, 100, "Optional", "Invert"),
        Stage(380, 80, 100, "Filter", "PV_FTIME"),
        Stage(520, 160, 100, "Output", ""),
        Stage(520, 260, 100, "Alarms", "DISC"),
        Stage(130, 260, 80, "MODE", ""),
        Box(20, 98, 70, 24, "CHANNEL", 0),
        Pair(300, 200, "FIELD_VAL_D", 1, 1005),
        Pair(530, 120, "PV_D", 1, 1001),
        Pair(680, 190, "OUT_D", 1, 1003),
        Box(680, 50, 90, 24, "BLOCK_ERR", 2, 1008),
        Box(680, 90, 90, 24, "BLK_ERR_DESC", 2, 1009),
        Wire(90, 110, 120, 110, 90, 5),
        Wire(220, 110, 260, 110, 220, 5),
        Wire(360, 110, 380, 110, 360, 5),
        Wire(480, 110, 520, 190, 500, 5),
        Wire(500, 120, 520, 120, 500, 5),
        Wire(620, 190, 680, 190, 620, 5),
        Wire(500, 300, 645, 190, 245, 6),
        Wire(500, 300, 520, 300, 500, 5),
        Wire(240, 110, 300, 200, 200, 6),
    };
}

// AnalogOutput takes its wires from this table, so a wire changed here changes what both views are
// expected to draw. The setpoint stage has four blank texts separated by "~"; they are part of the
// expected string and cannot be shortened to an empty one.
std::vector<std::string> DiscreteOutput(const std::string& tag)
{
    return {
        Frame(130, 120, 580, 350, "Discrete Output Function Block (Tag = " + tag + ")"),
        Stage(150, 150, 100, "Setpoint", " ~ ~ ~ "),
        Stage(300, 150, 100, "Optional", "Invert"),
        Stage(450, 150, 100, "Output", ""),
        Stage(150, 350, 80, "MODE", "SHED_OPT"),
        Stage(270, 350, 100, "Optional", "Invert"),
        Stage(410, 350, 100, "Fault State", "FSTATE_TIME~FSTATE_VAL_D"),
        Stage(590, 250, 100, "Simulate", "SIMULATE_D"),
        Pair(10, 160, "CAS_IN_D", 0, 1001),
        Pair(10, 210, "RCAS_IN_D", 0, 1003),
        Pair(240, 70, "RCAS_OUT_D", 1, 1005),
        Pair(220, 20, "BKCAL_OUT_D", 1, 1007),
        Pair(300, 250, "SP_D", 1, 1009),
        Pair(400, 300, "PV_D", 1, 1011),
        Pair(660, 70, "OUT_D", 1, 1013),
        Pair(580, 410, "READBACK_D", 1, 1015),
        Box(720, 280, 60, 24, "CHANNEL", 1),
        Box(720, 130, 90, 24, "BLOCK_ERR", 2, 1017),
        Box(720, 170, 90, 24, "BLK_ERR_DESC", 2, 1018),
        Wire(130, 172, 150, 172, 150, 5),
        Wire(130, 222, 150, 222, 150, 5),
        Wire(230, 70, 230, 150, 150, 6),
        Wire(210, 20, 170, 150, 20, 6),
        Wire(250, 190, 300, 190, 250, 5),
        Wire(275, 190, 290, 250, 250, 6),
        Wire(400, 190, 450, 190, 400, 5),
        Wire(550, 190, 590, 280, 570, 5),
        Wire(570, 190, 650, 70, 600, 5),
        Wire(270, 390, 250, 450, 390, 6),
        Wire(250, 450, 570, 412, 570, 5),
        Wire(570, 412, 640, 322, 362, 6),
        Wire(370, 390, 390, 300, 390, 6),
        Wire(510, 390, 540, 390, 510, 5),
        Wire(500, 222, 540, 391, 252, 6),
        Wire(690, 280, 720, 280, 690, 5),
    };
}

// Tips follow the role of a pair and not its place in the list. The pairs with side 0 take 1001 to
// 1016 and those with side 1 take 1017 to 1028, then come the two error boxes with 1029 and 1030.
// The half circle from (280, 340) to (280, 360) carries the vertical line over the wire that
// crosses it at y 350, so those three entries have to move together.
std::vector<std::string> PID(const std::string& tag)
{
    return {
        Frame(130, 120, 630, 380, "Proportional Integral Derivative Function Block (Tag = " + tag + ")"),
        Stage(150, 140, 100, "Setpoint", "SP_RATE_DN~SP_RATE_UP~SP_HI_LIM~SP_LO_LIM"),
        Stage(330, 140, 100, "Bypass", "BYPASS"),
        Stage(470, 140, 100, "Feed Forward", "FF_SCALE~FF_GAIN"),
        Stage(610, 200, 100, "Output", "OUT_HI_LIM~OUT_LO_LIM~ ~ "),
        Stage(330, 230, 100, "Control", "GAIN~RESET~BAL_TIME~RATE"),
        Stage(330, 410, 100, "Alarm", "HI / LO~DEV"),
        Stage(150, 320, 100, "Filter", "PV_FTIME"),
        Stage(160, 410, 80, "MODE", "SHED_OPT"),
        Stage(490, 290, 100, "Status", "BKCAL_HYS"),
        Stage(550, 400, 100, "Output Track", "TRK_SCALE"),
        Pair(10, 150, "CAS_IN", 0, 1001),
        Pair(10, 200, "RCAS_IN", 0, 1003),
        Pair(10, 338, "IN", 0, 1005),
        Pair(240, 70, "RCAS_OUT", 1, 1017),
        Pair(220, 20, "BKCAL_OUT", 1, 1019),
        Pair(380, 40, "FF_VAL", 0, 1015),
        Pair(520, 70, "ROUT_IN", 0, 1009),
        Pair(540, 20, "BKCAL_IN", 0, 1007),
        Pair(770, 225, "ROUT_OUT", 1, 1027),
        Pair(770, 275, "OUT", 1, 1025),
        Pair(400, 520, "TRK_IN_D", 0, 1011),
        Pair(420, 570, "TRK_VAL", 0, 1013),
        Pair(160, 270, "SP", 1, 1021),
        Pair(320, 370, "PV", 1, 1023),
        Box(770, 130, 90, 24, "BLOCK_ERR", 2, 1029),
        Box(770, 170, 90, 24, "BLK_ERR_DESC", 2, 1030),
        Wire(130, 162, 150, 162, 150, 5),
        Wire(130, 212, 150, 212, 150, 5),
        Wire(130, 350, 150, 350, 150, 5),
        Wire(230, 70, 230, 140, 140, 6),
        Wire(210, 20, 170, 140, 20, 6),
        Wire(490, 52, 504, 140, 52, 6),
        Wire(640, 82, 650, 200, 82, 6),
        Wire(660, 32, 670, 200, 32, 6),
        Wire(710, 225, 760, 225, 710, 5),
        Wire(710, 275, 760, 275, 710, 5),
        Wire(510, 532, 580, 472, 580, 5),
        Wire(530, 582, 620, 472, 620, 5),
        Wire(250, 180, 330, 180, 250, 5),
        Wire(430, 180, 470, 180, 430, 5),
        Wire(570, 180, 610, 250, 590, 5),
        Wire(280, 180, 280, 270, 270, 6),
        Wire(330, 250, 280, 340, 250, 6),
        Line("HalfCircle", "", "", {280, 340, 280, 360, 10, 6, 0}),
        Wire(280, 360, 330, 460, 460, 6),
        Wire(330, 300, 310, 350, 300, 6),
        Wire(310, 350, 330, 430, 430, 6),
        Wire(250, 350, 310, 350, 250, 5),
        Wire(430, 270, 450, 180, 270, 6),
    };
}

// The three steering paths the input selector and the output splitter share.
void StageControls(std::vector<std::string>& s)
{
    // Each path starts at another height but ends at y 220, the top edge of the stage in both
    // callers: 70 + 150, 115 + 105 and 160 + 60. Moving that stage means changing the lengths here
    // for both views.
    s.push_back(Control(310, 70, 20, 150, "", 4, 1, 0));
    s.push_back(Control(350, 115, 20, 105, "", 4, 1, 0));
    s.push_back(Control(390, 160, 20, 60, "", 4, 1, 0));
}

// The list is built in two parts because the shared steering paths are drawn between the value
// boxes and the parameter boxes. SELECTED belongs to the first part and has no tip, so the pairs
// use 1001 to 1010 and the error boxes 1011 and 1012.
std::vector<std::string> InputSelector(const std::string& tag)
{
    std::vector<std::string> s = {
        Frame(140, 40, 500, 440, "Input Selector Function Block (Tag = " + tag + ")"),
        GStage(290, 220, 150, 190, 330, 300, "Selection"),
        Pair(20, 230, "IN_1", 0, 1001),
        Pair(20, 280, "IN_2", 0, 1003),
        Pair(20, 330, "IN_3", 0, 1005),
        Pair(20, 380, "IN_4", 0, 1007),
        Pair(650, 270, "OUT", 1, 1009),
        Box(650, 370, 90, 24, "SELECTED", 1),
    };
    // Appends in place, so the position of this call is the position of the three paths in the
    // drawing order.
    StageControls(s);
    // The rest of the drawing in order, not only boxes: the mode switch, arrows and wires are in
    // this list as well. Each input arrow runs 12 below the y of its pair, for example 242 for
    // IN_1 at 230.
    for (const std::string& box : {
             Box(340, 70, 90, 24, "SELECT_TYPE", 2),
             Box(380, 115, 90, 24, "MIN_GOOD", 2),
             Box(420, 160, 180, 24, "STATUS_OPTS", 2),
             Box(155, 212, 80, 24, "DISABLE_1", 2),
             Box(155, 262, 80, 24, "DISABLE_2", 2),
             Box(155, 312, 80, 24, "DISABLE_3", 2),
             Box(155, 362, 80, 24, "DISABLE_4", 2),
             Box(155, 422, 120, 24, "OP_SELECT", 2),
             Switch(500, 270, 60, 20, "Mode", "AUTO~MAN"),
             Box(650, 50, 90, 24, "BLOCK_ERR", 2, 1011),
             Box(650, 90, 90, 24, "BLK_ERR_DESC", 2, 1012),
             Arrow(140, 242, 290, 242, 15, 10, 2),
             Arrow(140, 292, 290, 292, 15, 10, 2),
             Arrow(140, 342, 290, 342, 15, 10, 2),
             Arrow(140, 392, 290, 392, 15, 10, 2),
             Wire(70, 452, 320, 452, 70, 5),
             Arrow(320, 452, 320, 410, 15, 10, 3),
             Wire(440, 270, 490, 270, 440, 5),
             Wire(570, 270, 640, 270, 570, 5),
             Wire(410, 410, 580, 452, 410, 5),
             Wire(580, 452, 650, 370, 580, 5),
         })
        s.push_back(box);
    return s;
}

// Same build as the input selector: value boxes, shared steering paths, then the rest. The SP pair
// is the only one with side 2, and it sits inside the stage at (300, 240). The stage has an empty
// text, so its line shows no quotes at all.
std::vector<std::string> OutputSplitter(const std::string& tag)
{
    std::vector<std::string> s = {
        Frame(140, 40, 500, 380, "Output Splitter Function Block (Tag = " + tag + ")"),
        GStage(290, 220, 150, 170, 310, 240, ""),
        Pair(300, 240, "SP", 2, 1001),
        Pair(20, 240, "CAS_IN", 0, 1003),
        Pair(20, 300, "BKCAL_IN_1", 0, 1005),
        Pair(20, 350, "BKCAL_IN_2", 0, 1007),
        Pair(650, 252, "OUT_1", 1, 1009),
        Pair(650, 302, "OUT_2", 1, 1011),
        Pair(650, 362, "BKCAL_OUT", 1, 1013),
    };
    StageControls(s);
    // The switch's caption is a single blank, not an empty string, so Line still writes it in
    // quotes. Its first position is a blank too, which gives [ ~Auto]. Dropping either blank would
    // change the expected line.
    for (const std::string& box : {
             Box(340, 70, 160, 24, "IN_ARRAY", 2),
             Box(380, 115, 160, 24, "OUT_ARRAY", 2),
             Box(420, 160, 90, 24, "LOCKVAL", 2),
             Switch(200, 252, 50, 20, " ", " ~Auto"),
             Box(650, 50, 90, 24, "BLOCK_ERR", 2, 1015),
             Box(650, 90, 90, 24, "BLK_ERR_DESC", 2, 1016),
             Wire(140, 252, 186, 252, 140, 5),
             Wire(265, 252, 290, 252, 265, 5),
             Wire(140, 312, 290, 312, 140, 5),
             Wire(140, 362, 290, 362, 140, 5),
             Wire(440, 252, 640, 252, 440, 5),
             Wire(440, 302, 640, 302, 440, 5),
             Wire(440, 362, 640, 362, 440, 5),
         })
        s.push_back(box);
    return s;
}

// The control elements meet the edge of the box they steer. With direction 4 they come from above:
// RANGE_LO runs from y 70 over 50 to 120, the top of the range stage. With direction 3 they start
// at the lower edge: GAIN_IN_i begins at 340, the bottom of the third input stage. Of the three
// parallel gain or bias paths only the first has a label and only the last has end mark 1.
std::vector<std::string> Arithmetic(const std::string& tag)
{
    std::vector<std::string> s = {
        Frame(140, 40, 640, 390, "Arithmetic Function Block (Tag = " + tag + ")"),
        GStage(170, 120, 120, 70, 180, 125, "RANGE~EXTENSION~FUNCTION"),
        GStage(170, 210, 230, 30, 180, 220, "(IN_1 + BIAS_IN_1)*GAIN_IN_1"),
        GStage(170, 260, 230, 30, 180, 270, "(IN_2 + BIAS_IN_2)*GAIN_IN_2"),
        GStage(170, 310, 230, 30, 180, 320, "(IN_3 + BIAS_IN_3)*GAIN_IN_3"),
        GStage(440, 150, 140, 200, 450, 180, "ALGORITHM~TYPE"),
        GStage(610, 220, 100, 60, 620, 230, "*GAIN~+BIAS"),
        Line("Limiter", "", "", {730, 220, 40, 60}),
        Pair(10, 123, "IN", 0, 1001),
        Pair(10, 163, "IN_LO", 0, 1003),
        Pair(10, 213, "IN_1", 0, 1005),
        Pair(10, 263, "IN_2", 0, 1007),
        Pair(10, 313, "IN_3", 0, 1009),
        Pair(330, 120, "PV", 1, 1011),
        Pair(790, 250, "OUT", 1, 1013),
        Box(790, 50, 90, 24, "BLOCK_ERR", 2, 1015),
        Box(790, 90, 90, 24, "BLK_ERR_DESC", 2, 1016),
        Control(200, 70, 10, 50, "RANGE_LO", 4, 1, 0),
        Control(250, 90, 10, 30, "RANGE_HI", 4, 1, 0),
        Control(200, 340, 10, 50, "GAIN_IN_i", 3, 0, 0),
        Control(220, 340, 10, 50, "", 3, 0, 0),
        Control(240, 340, 10, 50, "", 3, 1, 0),
        Wire(205, 310, 205, 290, 310, 6),
        Arrow(225, 310, 225, 290, 15, 10, 3),
        Arrow(205, 260, 205, 240, 15, 10, 3),
        Control(300, 340, 10, 50, "BIAS_IN_i", 3, 0, 0),
        Control(320, 340, 10, 50, "", 3, 0, 0),
        Control(340, 340, 10, 50, "", 3, 1, 0),
        Wire(305, 310, 305, 290, 310, 6),
        Arrow(325, 310, 325, 290, 15, 10, 3),
        Arrow(305, 260, 305, 240, 15, 10, 3),
        Control(470, 100, 10, 50, "ARITH_TYPE", 4, 1, 0),
        Control(530, 120, 10, 30, "BAL_TIME", 4, 1, 0),
        Control(470, 350, 10, 30, "COMP_LO_LIM", 3, 1, 2),
        Control(530, 350, 10, 50, "COMP_HI_LIM", 3, 1, 2),
        Control(595, 220, 0, 30, "func", 4, 1, 2),
        Control(745, 170, 10, 50, "OUT_HI_LIM", 4, 1, 2),
        Control(745, 280, 10, 50, "OUT_LO_LIM", 3, 1, 2),
        Line("Text", "t_1", "", {420, 220, 1, 2}),
        Line("Text", "t_2", "", {420, 270, 1, 2}),
        Line("Text", "t_3", "", {420, 320, 1, 2}),
    };
    // One wire for each input pair, 12 below the pair's y: IN at 123 gives 135 and IN_3 at 313
    // gives 325. If a pair moves, its number here must follow.
    for (int y : {135, 175, 225, 275, 325})
        s.push_back(Wire(130, y, 170, y, 130, 5));
    // This wire bends at x 320, and the next one branches off there at y 155 and goes up to the PV
    // pair.
    s.push_back(Wire(290, 155, 440, 180, 320, 5));
    s.push_back(Wire(320, 155, 320, 119, 119, 6));
    // The outputs of the three input stages leave at half height: a stage at y 210 with height 30
    // gives 225.
    for (int y : {225, 275, 325})
        s.push_back(Wire(400, y, 440, y, 400, 5));
    // From here the chain runs to the right at y 250, from the edge of one box to the next: 440 +
    // 140 = 580 for the algorithm, 610 + 100 = 710 for gain and bias, 730 + 40 = 770 for the
    // limiter.
    s.push_back(Wire(580, 250, 610, 250, 580, 5));
    s.push_back(Wire(710, 250, 730, 250, 710, 5));
    s.push_back(Wire(770, 250, 780, 250, 770, 5));
    return s;
}

// The analog output block: the discrete output's coordinates and lines, its own texts.
std::vector<std::string> AnalogOutput(const std::string& tag)
{
    // Only the frame, stages and boxes are listed, with the same coordinates and tips as in the
    // discrete table. The wires are added below.
    std::vector<std::string> s = {
        Frame(130, 120, 580, 350, "Analog Output Function Block (Tag = " + tag + ")"),
        Stage(150, 150, 100, "Setpoint", "SP_RATE_DN~SP_RATE_UP~SP_HI_LIM~SP_LO_LIM"),
        Stage(300, 150, 100, "Out Convert", "PV_SCALE~XD_SCALE"),
        Stage(450, 150, 100, "Output", ""),
        Stage(150, 350, 80, "MODE", "SHED_OPT"),
        Stage(270, 350, 100, "PV Convert", "XD_SCALE~PV_SCALE"),
        Stage(410, 350, 100, "Fault State", "FSTATE_TIME~FSTATE_VAL"),
        Stage(590, 250, 100, "Simulate", "SIMULATE"),
        Pair(10, 160, "CAS_IN", 0, 1001),
        Pair(10, 210, "RCAS_IN", 0, 1003),
        Pair(240, 70, "RCAS_OUT", 1, 1005),
        Pair(220, 20, "BKCAL_OUT", 1, 1007),
        Pair(300, 250, "SP", 1, 1009),
        Pair(400, 300, "PV", 1, 1011),
        Pair(660, 70, "OUT", 1, 1013),
        Pair(580, 410, "READBACK", 1, 1015),
        Box(720, 280, 60, 24, "CHANNEL", 1),
        Box(720, 130, 90, 24, "BLOCK_ERR", 2, 1017),
        Box(720, 170, 90, 24, "BLK_ERR_DESC", 2, 1018),
    };
    // The tag can be empty because it appears only in the frame's title, and the frame is not
    // copied.
    const std::vector<std::string> discrete = DiscreteOutput("");
    // Copies the lines whose kind is exactly "Line". The blank after the word belongs to the test,
    // and matching at position 0 keeps out lines that merely contain it. In the discrete table the
    // wires all follow the boxes, so adding them at the end keeps the drawing order.
    for (const std::string& line : discrete)
        if (line.rfind("Line ", 0) == 0)
            s.push_back(line);
    return s;
}

// Ties a view to its expected drawing. The table is held as a function and called with the tag
// only when the check runs, so one function can serve several blocks.
struct ScriptCase {
    int item;
    const char* tag;  // the block's tag in the device
    std::vector<std::string> (*script)(const std::string& tag);
};

// A test opens a device, may then set the statuses with AllGood, and calls Check for each view.
// Check relies on the document's cache being filled, which Open does for the devices that do not
// start empty.
class ViewScripts : public FBViewTest {
protected:
    // Blocks in automatic mode with every status good: no colour but that of a value without
    // status.
    void AllGood(std::initializer_list<int> blocks)
    {
        // Writes to the simulated device first and reads everything back at the end, because the
        // views draw from the document and not from the device.
        for (const int block : blocks) {
            // The closing bracket and dot keep the prefix exact: "Block[5]." does not match a
            // parameter of a block 50.
            const std::string prefix = "Block[" + std::to_string(block) + "].";
            ASSERT_TRUE(SetDevice(prefix + "MODE_BLK.Target", int64_t{0x08}));
            // The description supplies the names, so every parameter of the block ending in
            // ".Status" is set without a list to maintain here.
            for (const auto& p : doc.GetCmdSet()->description()->params) {
                const std::string name = p->name().Str();
                if (name.rfind(prefix, 0) == 0 && name.ends_with(".Status")) {
                    ASSERT_TRUE(SetDevice(name, int64_t{0x80})) << name;
                }
            }
        }
        // The cyclic read is not enough, since it leaves out statuses. Without the full read the
        // boxes would keep the colours of the old statuses and differ from kGood in the tables.
        ReadAll();
    }
    // Every status good and no block error: every box in the colour of a value without status.
    void Check(const ScriptCase& c)
    {
        // Names the block in each failure below, as one test checks several views.
        SCOPED_TRACE(c.tag);
        // Show also sets the view that ReadCycle, Paint and Script work on, so it has to come
        // first. A failure here leaves only this check; the caller's loop goes on with the next
        // view.
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        // The repaint makes the view draw with the values just read, and Script then reads the
        // items recorded. The 0 means that the drawing showed no error.
        EXPECT_EQ(Paint(), 0);
        // Compares whole lists, so a missing, additional, moved or altered element fails, as does
        // a tool tip on the wrong box.
        EXPECT_EQ(Script(*view), c.script(c.tag));
    }
};

// Runs on the statuses the device starts with, without AllGood. Both analog input items use the
// same table, with the tag telling them apart.
TEST_F(ViewScripts, TheTransducerAndAnalogInputViewsDrawTheirDiagrams)
{
    Open(Device::Product);
    // A failed assertion inside Open returns only from Open. Without this line the test would go
    // on with no presentation object.
    ASSERT_FALSE(HasFatalFailure());
    for (const ScriptCase& c : {ScriptCase{kTD, "TB_SDRX730", Transducer}, ScriptCase{kAI, "AI_LEVEL", AnalogInput},
                                ScriptCase{kAI2, "AI_TEMP", AnalogInput}})
        Check(c);
}

TEST_F(ViewScripts, ThePIDSelectorSplitterAndArithmeticViewsDrawTheirDiagrams)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // The tables expect kGood in every value box, so the statuses of these blocks are set before
    // the first view is drawn.
    AllGood({5, 6, 7, 8});
    for (const ScriptCase& c : {ScriptCase{kPID, "PID_1", PID}, ScriptCase{kIS, "IS_1", InputSelector},
                                ScriptCase{kOS, "OS_1", OutputSplitter}, ScriptCase{kAR, "AR_1", Arithmetic}})
        Check(c);
}

TEST_F(ViewScripts, TheSelectorAndSplitterDrawTheSameInEveryMode)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    // Unlike ScriptCase this also holds the block number, which is needed to write the mode to the
    // device.
    struct Case {
        int item, block;
        std::vector<std::string> (*script)(const std::string& tag);
        const char* tag;
    };
    for (const Case& c : {Case{kIS, 6, InputSelector, "IS_1"}, Case{kOS, 7, OutputSplitter, "OS_1"}}) {
        // The loop variable is int64_t, so the mode is passed on as an integer value of that
        // width.
        for (const int64_t mode : {0x08, 0x10, 0x80}) {  // Auto, Man, OOS
            SCOPED_TRACE(c.tag + std::string(" mode ") + std::to_string(mode));
            ASSERT_TRUE(SetDevice("Block[" + std::to_string(c.block) + "].MODE_BLK.Target", mode));
            // Brings the new mode into the document before the view is shown and painted. The
            // order of write, read, show and paint is repeated for each mode, so no drawing is
            // left over from the mode before.
            ReadAll();
            ASSERT_TRUE(Show(c.item));
            ReadCycle();
            EXPECT_EQ(Paint(), 0);
            // Only the colours of the value boxes and of BLOCK_ERR follow the mode; the switch
            // and every other element stand as the diagram's tables give them.
            const std::vector<std::string> drawn = Script(*view), expected = c.script(c.tag);
            // Must stop the test when the counts differ, because the loop below uses one index for
            // both lists.
            ASSERT_EQ(drawn.size(), expected.size());
            for (size_t i = 0; i < drawn.size(); ++i) {
                // Decided by the expected line, so the choice does not depend on what was drawn.
                // Lines skipped here are not compared at all, positions included; those are
                // covered by the test above, where every status is good. The quotes in the search
                // make it match the complete label BLOCK_ERR. Other value boxes such as SELECTED
                // are still compared with their colour.
                const bool coloured = expected[i].starts_with("ValueStatusBox") ||
                                      expected[i].find("\"BLOCK_ERR\"") != std::string::npos;
                if (!coloured) {
                    EXPECT_EQ(drawn[i], expected[i]);
                }
            }
        }
    }
}

// These four blocks belong to the fixture device, so this test opens that one instead of the
// product's. Its views are checked with the statuses the fixture starts with.
TEST_F(ViewScripts, TheMultipleAnalogInputAndDiscreteViewsDrawTheirDiagrams)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    for (const ScriptCase& c : {ScriptCase{kMAI, "MAI_TEST", MultipleAnalogInput},
                                ScriptCase{kDI, "DI_TEST", DiscreteInput}, ScriptCase{kDO, "DO_TEST", DiscreteOutput},
                                ScriptCase{kAO, "AO_TEST", AnalogOutput}})
        Check(c);
}

}  // namespace
