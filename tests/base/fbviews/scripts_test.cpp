// Each function-block view draws the primitives of its diagram in their order, with the
// arguments its tables give and its tool tips on the boxes they belong to.
#include "fbview_fixture.h"
#include "fbview_script.h"

namespace {

using namespace fbtest;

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

std::vector<std::string> MultipleAnalogInput(const std::string& tag)
{
    std::vector<std::string> s = {
        Frame(120, 40, 500, 440, "Multiple Analog Input Function Block (Tag = " + tag + ")"),
        GStage(160, 130, 150, 320, 180, 170, "INPUT SNAP~OF~TRANSDUCER~BLOCK~OUTPUTS"),
        GStage(380, 130, 150, 320, 400, 170, "BLOCK~ALGORITHM"),
    };
    for (int k = 1; k <= 8; ++k)
        s.push_back(Pair(640, 150 + 40 * (k - 1), "OUT_" + std::to_string(k), 1, 999 + 2 * k));
    s.push_back(Box(20, 280, 80, 24, "CHANNEL", 0));
    s.push_back(Box(630, 50, 90, 24, "BLOCK_ERR", 2, 1017));
    s.push_back(Box(630, 90, 90, 24, "BLK_ERR_DESC", 2, 1018));
    s.push_back(Arrow(110, 292, 160, 292, 15, 10, 2));
    for (int k = 1; k <= 8; ++k)
        s.push_back(Wire(310, 150 + 40 * (k - 1), 380, 150 + 40 * (k - 1), 310, 5));
    for (int k = 1; k <= 8; ++k)
        s.push_back(Wire(530, 150 + 40 * (k - 1), 650, 150 + 40 * (k - 1), 530, 5));
    return s;
}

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

struct ScriptCase {
    int item;
    const char* tag;  // the block's tag in the device
    std::vector<std::string> (*script)(const std::string& tag);
};

class ViewScripts : public FBViewTest {
protected:
    // Every status good and no block error: every box in the colour of a value without status.
    void Check(const ScriptCase& c)
    {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        EXPECT_EQ(Paint(), 0);
        EXPECT_EQ(Script(*view), c.script(c.tag));
    }
};

TEST_F(ViewScripts, TheTransducerAndAnalogInputViewsDrawTheirDiagrams)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    for (const ScriptCase& c : {ScriptCase{kTD, "TB_SDRX730", Transducer}, ScriptCase{kAI, "AI_LEVEL", AnalogInput},
                                ScriptCase{kAI2, "AI_TEMP", AnalogInput}})
        Check(c);
}

TEST_F(ViewScripts, TheMultipleAnalogInputAndDiscreteViewsDrawTheirDiagrams)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    for (const ScriptCase& c : {ScriptCase{kMAI, "MAI_TEST", MultipleAnalogInput},
                                ScriptCase{kDI, "DI_TEST", DiscreteInput}, ScriptCase{kDO, "DO_TEST", DiscreteOutput}})
        Check(c);
}

}  // namespace
