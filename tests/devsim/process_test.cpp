// The displacer process model over simulated time, and the diagnosis it derives.
#include <cmath>

#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// Adds nothing to DeviceTest but a suite name. The tests read values by name with sim->Get or over
// the line with master->Send, and change parameters through Write, whose text joins command number
// and index: 0xc660 is command 198 with index 0x60.
class ProcessTest : public DeviceTest {};

TEST_F(ProcessTest, InitialValuesAreTheDescriptionDefaults)
{
    // The expected numbers come from the description itself, so a changed default must agree with
    // what the model computes at its starting level.
    for (const char* name : {"PV_MA", "PV_PERC", "MEAS1", "PV_EQ", "MEAS2", "RAWINP", "FORCE_EQ", "MEAS3"}) {
        const ParamDesc* p = sim->description().FindParam(name);
        ASSERT_TRUE(p);
        EXPECT_NEAR(AsDouble(sim->Get(name)), *AsNumber(p->defaultValue), 2e-3) << name;
    }
    EXPECT_EQ(*AsInteger(*sim->Get("DIAGER")), 0);
    EXPECT_EQ(*AsInteger(*sim->Get("NAMURSTATUS")), 0);
}

TEST_F(ProcessTest, LevelDrivesForcePercentAndLoopCurrent)
{
    struct Case {
        double level, percent, mA;
        bool saturated;
    };
    // The loop spans 16 mA above 4 mA, so level 0.25 gives 4 + 0.25 * 16 = 8 mA.
    const Case cases[] = {
        {0.0, 0.0, 4.0, false}, {0.25, 25.0, 8.0, false}, {1.0, 100.0, 20.0, false},
    };
    for (const auto& c : cases) {
        sim->SetLevel(c.level);
        EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), c.percent, 1e-2) << c.level;
        EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), c.percent, 1e-2) << c.level;
        EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), c.mA, 1e-3) << c.level;
    }
    // the force falls by the buoyancy of the lower fluid
    sim->SetLevel(0.0);
    const double empty = AsDouble(sim->Get("FORCE_EQ"));
    sim->SetLevel(1.0);
    EXPECT_NEAR(empty - AsDouble(sim->Get("FORCE_EQ")), 1623.491e-6 * (1000.0 - 1.2) * 9.80665, 1e-4);

    // a narrower range saturates the output at 20.5 mA
    ASSERT_EQ(Write("0x2300", {{"URV", 10.0}})->code, 0);
    // The full level makes 15.9 N against a range of 10, so the percentage is about 159 while the
    // current stops at its limit. Command 2 answers with the current at byte 0 and the percentage
    // at byte 4.
    auto a = master->Send(2);
    EXPECT_NEAR(FloatFromBytes(a->data.data()), 20.5, 1e-4);
    EXPECT_GT(FloatFromBytes(a->data.data() + 4), 150.0f);
    EXPECT_TRUE(a->status & kStatusLoopCurrentSaturated);
}

TEST_F(ProcessTest, ValuesMoveWithTheClock)
{
    // Swings by 0.1 around the starting level of 0.5 with a period of 600 s; the clock counts
    // milliseconds.
    sim->SetLevelMotion(0.1, 600.0);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 50.0, 1e-3);
    clock.Advance(150000);  // a quarter period
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 60.0, 1e-2);
    auto a = master->Send(1);
    EXPECT_NEAR(FloatFromBytes(a->data.data() + 1), 60.0f, 1e-2);
    // Another half period, 450 s in all, reaches the lowest point.
    clock.Advance(300000);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 40.0, 1e-2);
    // temperatures drift, the operating time counts tenths of an hour
    EXPECT_NE(AsDouble(sim->Get("MEAS2")), 35.0);
    // 450 s are 1.25 tenths of an hour, and the fraction is dropped; with the hour added below,
    // 4050 s make 11.25 and so 11.
    EXPECT_EQ(*AsInteger(*sim->Get("LIFETIME")), 1);
    clock.Advance(3600000);
    EXPECT_EQ(*AsInteger(*sim->Get("LIFETIME")), 11);
}

TEST_F(ProcessTest, UnitsGainAndCharacterization)
{
    // the range in kilograms: 15.9019 N is 1.6215 kg
    ASSERT_EQ(Write("0x2300", {{"EGUULRV", int64_t(61)}, {"URV", 1.62154}, {"LRV", 0.0}})->code, 0);
    // No level has been set yet, so the starting half level gives half of the range.
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 50.0, 1e-2);
    // square root
    ASSERT_EQ(Write("0x2f00", {{"CHARPV", int64_t(1)}})->code, 0);
    sim->SetLevel(0.25);
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 50.0, 1e-2);
    // the custom curve: 0 % -> 0 %, 50 % -> 80 %, 100 % -> 100 %
    ASSERT_EQ(Write("0xc601", {{"XVAL1", int64_t(12800)}, {"YVAL1", int64_t(80)}})->code, 0);
    ASSERT_EQ(Write("0xc602", {{"XVAL2", int64_t(25600)}, {"YVAL2", int64_t(100)}})->code, 0);
    // X values count 256 to the percent, so 12800 is 50 %. The points go in first, since writing
    // NUMPAIRS is what checks them; the count of 3 includes the point at 0.
    ASSERT_EQ(Write("0xc660", {{"NUMPAIRS", int64_t(3)}})->code, 0);
    ASSERT_EQ(Write("0x2f00", {{"CHARPV", int64_t(253)}})->code, 0);
    // Between two points the curve is a straight line: 25 % lies halfway to 50 %, which gives 80 /
    // 2 = 40. Below, 75 % gives 80 + 20 / 2 = 90.
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 40.0, 1e-2);
    sim->SetLevel(0.75);
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 90.0, 1e-2);
    // points that do not increase are refused with the count
    ASSERT_EQ(Write("0xc602", {{"XVAL2", int64_t(12000)}})->code, 0);
    // 12000 lies under the 12800 of the point before. Storing it succeeds; the refusal comes with
    // the count.
    EXPECT_EQ(Write("0xc660", {{"NUMPAIRS", int64_t(3)}})->code, 9);
    EXPECT_EQ(sim->ResponseText(198, 0x60, 9), "Points not increasing");
}

TEST_F(ProcessTest, DiagnosisFollowsTheProcessAndKeepsItsHistory)
{
    sim->SetTemperatures(95.0, 22.0);  // electronics beyond 89 degrees
    auto a = master->Send(48);
    ASSERT_EQ(a->code, 0);
    // Byte 0 holds what is present, byte 1 what has been seen since the last reset.
    EXPECT_EQ(a->data[0], 0x40);
    EXPECT_EQ(a->data[1], 0x40);
    EXPECT_TRUE(a->status & kStatusNonPrimaryOutOfLimits);
    sim->SetTemperatures(35.0, 22.0);
    a = master->Send(48);
    EXPECT_EQ(a->data[0], 0x00);
    EXPECT_EQ(a->data[1], 0x40);  // historical
    ASSERT_EQ(Write("0xa700", {{"RSTATUS", int64_t(1)}})->code, 0);
    EXPECT_EQ(master->Send(48)->data[1], 0x00);

    // alarm limits on the output value with hysteresis, in the third extended pair
    sim->SetLevel(1.0);  // 100 % is below HI_LIM 100.5
    EXPECT_EQ(master->Send(48)->data[14 + 4], 0);
    ASSERT_EQ(Write("0x8700", {{"HI_LIM", 90.0}, {"HYSTERESIS", 2.0}})->code, 0);
    EXPECT_EQ(master->Send(48)->data[14 + 4], 0x04);
    sim->SetLevel(0.89);  // 89 %: inside the hysteresis
    EXPECT_EQ(master->Send(48)->data[14 + 4], 0x04);
    // The alarm ends below 90 - 2 = 88, so 89 keeps it and 87 ends it.
    sim->SetLevel(0.87);
    EXPECT_EQ(master->Send(48)->data[14 + 4], 0);
    EXPECT_EQ(master->Send(48)->data[14 + 5], 0x04);
}

TEST_F(ProcessTest, NamurStatusIsTheWorstConfiguredLevel)
{
    // default ALMLEVEL: element 3 (DIAGER bit 3) 8, element 5 6, element 11 7, element 24 5
    struct Case {
        uint8_t diager;
        std::array<uint8_t, 3> ext;
        uint8_t namur;
    };
    // Element numbers run on from DIAGER into the three extended bytes: bit 3 of the first is 8 +
    // 3 = 11, bit 0 of the third is 8 + 16 = 24.
    const Case cases[] = {
        {0x00, {0, 0, 0}, 0},
        {0x20, {0, 0, 0}, 16},           // level 6: out of specification
        {0x08, {0, 0, 0}, 8},            // level 8: failure
        {0x02, {0, 0, 0}, 0},            // bit 1 is not evaluated
        {0x00, {0x08, 0, 0}, 32},        // function check
        {0x00, {0, 0, 0x01}, 1},         // maintenance required
    };
    for (const auto& c : cases) {
        // Each call replaces the status forced before it; otherwise the 0x08 of the third case
        // would still give 8 in the fourth.
        sim->ForceStatus(0, c.diager, c.ext);
        EXPECT_EQ(*AsInteger(*sim->Get("NAMURSTATUS")), c.namur) << int(c.diager);
        EXPECT_EQ(master->Identify()->data[16], c.namur);
    }
    // Clears the forced bits, so that the 32 below comes from the offline mode.
    sim->ForceStatus(0, 0, {0, 0, 0});
    ASSERT_EQ(SetMode(kModeOffline), 0);
    EXPECT_EQ(*AsInteger(*sim->Get("NAMURSTATUS")), 32);
    // A forced NAMUR status replaces the derived one and is not or-ed in: the result is 1, not 33.
    sim->ForceNamurStatus(uint8_t(1));
    EXPECT_EQ(master->Send(48)->data[6], 1);
}

TEST_F(ProcessTest, StatusValuesSetByNameJoinTheDevicesOwn)
{
    // Forced values are or-ed into what the device finds itself; the history keeps them.
    const char* settings[] = {"STAT2=0x08", "DIAGER=0x11", "DIAGER1=0x80", "DIAGER_EXT=01,02,00,40,00,00",
                              "ALMLEVEL=05 04 08 08 06 06 06 07 06 08 05 07 08 08 08 08 08 08 08 08 08 08 08 08 "
                              "05 06 06 06 06 06 04 04"};
    for (const char* s : settings) {
        std::string why;
        ASSERT_TRUE(sim->ApplyStatusSetting(s, &why)) << why;
    }
    EXPECT_EQ(*AsInteger(*sim->Get("DIAGER")), 0x11);
    // The history also takes in what is present now: 0x80 | 0x11 = 0x91. In DIAGER_EXT present and
    // historical bytes alternate, so 01,02 becomes 01,03.
    EXPECT_EQ(*AsInteger(*sim->Get("DIAGER1")), 0x91);
    EXPECT_EQ(std::get<Bytes>(*sim->Get("DIAGER_EXT")), (Bytes{0x01, 0x03, 0x00, 0x40, 0x00, 0x00}));
    // Present are elements 0, 4 and 8 with levels 5, 6 and 6. Element 7 at level 7 and element 22
    // at level 8 are set just in the history and do not count.
    EXPECT_EQ(*AsInteger(*sim->Get("NAMURSTATUS")), 16);  // the worst present level: 6
    const auto a = master->Send(48);
    EXPECT_TRUE(a->status & kStatusLoopCurrentFixed);
    EXPECT_EQ(*AsInteger(*sim->Get("STAT2")), a->status);
    std::string why;
    ASSERT_TRUE(sim->ApplyStatusSetting("NAMURSTATUS=32", &why)) << why;
    EXPECT_EQ(*AsInteger(*sim->Get("NAMURSTATUS")), 32);

    struct Refused {
        const char* setting;
        const char* because;
    } refused[] = {{"DIAGER", "NAME=VALUE"},          {"TAGNMB=X", "not a status value"},
                   {"DIAGNOSIS=00", "no DIAGNOSIS"},   {"DIAGER=0x100", "a number"},
                   {"DIAGER_EXT=01,02", "6 hexadecimal bytes"}, {"ALMLEVEL=zz", "32 hexadecimal bytes"}};
    for (const Refused& r : refused) {
        // Emptied so that a message from the round before cannot match.
        why.clear();
        EXPECT_FALSE(sim->ApplyStatusSetting(r.setting, &why)) << r.setting;
        EXPECT_NE(why.find(r.because), std::string::npos) << r.setting << ": " << why;
    }
    EXPECT_EQ(*AsInteger(*sim->Get("DIAGER")), 0x11);
}

TEST_F(ProcessTest, ErrorStateAndMultidropCurrents)
{
    ASSERT_EQ(Write("0xa800", {{"WD_STATE", int64_t(2)}})->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 21.0, 1e-6);
    ASSERT_EQ(Write("0xa800", {{"WD_STATE", int64_t(1)}})->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 3.6, 1e-6);
    // Ends the error current, so that the 4 mA below can come only from LCURRMODE.
    ASSERT_EQ(Write("0xa800", {{"WD_STATE", int64_t(0)}})->code, 0);
    ASSERT_EQ(Write("0x600", {{"LCURRMODE", int64_t(0)}})->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 4.0, 1e-6);
    EXPECT_EQ(Write("0x2800", {{"FPV_CL", 12.0}})->code, 11);  // no loop current in multidrop
    ASSERT_EQ(Write("0x600", {{"LCURRMODE", int64_t(1)}})->code, 0);
    ASSERT_EQ(Write("0x2800", {{"FPV_CL", 12.0}})->code, 0);
    EXPECT_TRUE(master->Send(3)->status & kStatusLoopCurrentFixed);
    // trims need the current fixed at their point
    EXPECT_EQ(Write("0x2d00", {{"TPV_ZERO", 4.01}})->code, 9);
    // The zero trim was refused while the current was fixed at 12 mA, so it is moved to 4 mA
    // first. After that 5.5 is refused for its size and 4.01 passes.
    ASSERT_EQ(Write("0x2800", {{"FPV_CL", 4.0}})->code, 0);
    EXPECT_EQ(Write("0x2d00", {{"TPV_ZERO", 5.5}})->code, kRcTooLarge);
    EXPECT_EQ(Write("0x2d00", {{"TPV_ZERO", 4.01}})->code, 0);
    ASSERT_EQ(Write("0xad00", {{"MA_ADJ", int64_t(0xFFFC)}})->code, 0);  // -4 counts
    EXPECT_EQ(*AsInteger(*sim->Get("MA_OFF")), 8192 - 4);
    // Zero is not a current to hold but the request to leave the fixed mode.
    ASSERT_EQ(Write("0x2800", {{"FPV_CL", 0.0}})->code, 0);
    EXPECT_FALSE(master->Send(3)->status & kStatusLoopCurrentFixed);
}

TEST_F(ProcessTest, CalibrationPointsRecordTheRawInput)
{
    // The X value is the raw input at the moment of the command; the Y value is the number sent.
    ASSERT_EQ(Write("0x9900", {{"LCPSET", int64_t(57)}, {"LCPSET2", 10.0}})->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("CAL_XVAL0")), AsDouble(sim->Get("RAWINP")), 1e-4);
    EXPECT_NEAR(AsDouble(sim->Get("CAL_YVAL0")), 10.0, 1e-6);
    ASSERT_TRUE(sim->Set("DISWEI", 5.0));  // heavier than the sensor's upper limit
    EXPECT_GT(AsDouble(sim->Get("RAWINP")), 100.0);
    EXPECT_TRUE(*AsInteger(*sim->Get("DIAGER")) & 0x10);
    EXPECT_TRUE(master->Send(3)->status & kStatusPrimaryOutOfLimits);
    // With the raw input out of limits the upper point is refused, so this check has to follow the
    // change of weight.
    EXPECT_EQ(Write("0x9a00", {{"UCPSET2", 90.0}})->code, 9);
}

}  // namespace
}  // namespace devsim::testing
