// The fieldbus block model: parameters by block and path, block modes, live blocks, write
// lock, device functions, factory memory and faults.
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// Block 0 holds the device-wide entries such as PdTag. Blocks 1 to 8 are, in order, RB, TB, AI,
// AI2, PID, IS, OS and AR, and the tests address them by these numbers.
class FieldbusTest : public DeviceTest {
protected:
    FieldbusTest() : DeviceTest(Bus::FFH1) {}

    // The failed status is recorded but does not stop the test. A value that is not an integer
    // becomes -1, which is none of the values the tests expect.
    int64_t ReadInt(int block, const char* path)
    {
        auto r = sim->ReadFF(block, path);
        EXPECT_EQ(r.status, FFStatus::Ok) << block << " " << path;
        auto i = AsInteger(r.value);
        return i ? *i : -1;
    }
    double ReadNum(int block, const char* path)
    {
        auto r = sim->ReadFF(block, path);
        EXPECT_EQ(r.status, FFStatus::Ok) << block << " " << path;
        // The fallback is so far from any expected reading that a missing number fails the
        // comparison that follows.
        return AsNumber(r.value).value_or(-1e300);
    }
};

// Each mode is a bit of its own, so a target or a permitted set can combine several of them.
constexpr int64_t OOS = 0x80, Man = 0x10, Auto = 0x08, Cas = 0x04, RCas = 0x02, ROut = 0x01;

TEST_F(FieldbusTest, DiagnosisAndFieldDiagnosticsValuesAreSetByName)
{
    std::string why;
    // Settings take the form NAME=value. Byte strings are written as a comma-separated list, and
    // integers are accepted both in hexadecimal and in decimal.
    ASSERT_TRUE(sim->ApplyStatusSetting("DIAGNOSIS=08,00,00,00,00,08,00,00", &why)) << why;
    ASSERT_TRUE(sim->ApplyStatusSetting("FD_CHECK_ACTIVE=0x80000000", &why)) << why;
    ASSERT_TRUE(sim->ApplyStatusSetting("FD_MAINT_MAP=2", &why)) << why;
    const FFResult diagnosis = sim->ReadFF(2, "DIAGNOSIS");
    ASSERT_EQ(diagnosis.status, FFStatus::Ok);
    EXPECT_EQ(std::get<Bytes>(diagnosis.value), (Bytes{8, 0, 0, 0, 0, 8, 0, 0}));
    // The top bit has to come back as the positive number 2147483648 and not sign-extended to a
    // negative one.
    EXPECT_EQ(ReadInt(1, "FD_CHECK_ACTIVE"), 0x80000000);
    EXPECT_EQ(ReadInt(1, "FD_MAINT_MAP"), 2);
    // A name this bus does not have is refused, and the reason says which.
    EXPECT_FALSE(sim->ApplyStatusSetting("DIAGER=1", &why));
    EXPECT_NE(why.find("no DIAGER"), std::string::npos) << why;
}

TEST_F(FieldbusTest, EveryParameterReadsByBlockAndPath)
{
    int read = 0;
    // Left out are parameters without a block, those not held on the device, and FAC_MEM_DATA,
    // whose reading depends on the address, length and mode written beforehand.
    for (const auto& p : sim->description().params) {
        if (p.block < 0 || !p.OnDevice() || p.path == "FAC_MEM_DATA")
            continue;
        auto r = sim->ReadFF(p.block, p.path);
        EXPECT_EQ(r.status, FFStatus::Ok) << p.name;
        EXPECT_EQ(r.value, *sim->Get(p.name)) << p.name;
        ++read;
    }
    // Guards against a filter that skips nearly everything and lets the loop pass without testing.
    EXPECT_GT(read, 300);
    EXPECT_EQ(sim->ReadFF(3, "NoSuchThing").status, FFStatus::NoSuchParameter);
    EXPECT_EQ(sim->ReadFF(9, "BlockTag").status, FFStatus::NoSuchParameter);
    EXPECT_EQ(sim->ReadFF(0, "_FBCount").status, FFStatus::NoSuchParameter);  // held by the DTM
    // aliases are the same parameter
    EXPECT_EQ(*sim->Get("MEAS1"), sim->ReadFF(3, "Out.Value").value);
    // This is a well-formed HART request for command 0, as its check byte fits: 0x02 xor 0x80 is
    // 0x82. It gets no reply because the device is on another bus.
    EXPECT_FALSE(sim->HandleFrame(Bytes{0xFF, 0xFF, 0x02, 0x80, 0, 0, 0x82}));
}

TEST_F(FieldbusTest, WritesCheckAccessTypeAndRange)
{
    struct Case {
        int block;
        const char* path;
        Value value;
        FFStatus status;
    };
    // Separate statuses tell the refusals apart: 40.0 has the right type but is too large, the
    // text "2" has the wrong type, and 31 June has the right type and form but is no date. A text
    // that is too long counts as out of range.
    const Case cases[] = {
        {1, "BlockTag", std::string("RB_NEW"), FFStatus::Ok},
        {0, "PdTag", std::string("TANK_7"), FFStatus::Ok},
        {0, "LinkObject[2].VCRNumber", int64_t(7), FFStatus::Ok},
        {3, "PV_FTIME", 2.5, FFStatus::Ok},
        {3, "PV_FTIME", 40.0, FFStatus::OutOfRange},
        {3, "PV_FTIME", std::string("2"), FFStatus::WrongType},
        {2, "LCDCTRAST", int64_t(101), FFStatus::OutOfRange},
        {1, "BlockTag", std::string(33, 'x'), FFStatus::OutOfRange},
        {2, "Primary_Value.Value", 1.0, FFStatus::ReadOnly},
        {1, "Manufacturer", int64_t(1), FFStatus::ReadOnly},
        {1, "WRITE_LOCK", int64_t(3), FFStatus::InvalidValue},
        {6, "Select_Type", int64_t(9), FFStatus::InvalidValue},
        {6, "Select_Type", int64_t(4), FFStatus::Ok},
        {1, "MFGDAT", Date{2021, 6, 1}, FFStatus::Ok},
        {1, "MFGDAT", Date{2021, 6, 31}, FFStatus::InvalidValue},
        {2, "NoSuchThing", int64_t(1), FFStatus::NoSuchParameter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + ValueToText(c.value));
        // The device is not restarted between cases, so the value before each write may come from
        // an earlier case. The tag of 33 characters has to leave RB_NEW in place, for example.
        const Value before = sim->ReadFF(c.block, c.path).value;
        EXPECT_EQ(sim->WriteFF(c.block, c.path, c.value), c.status);
        const Value after = sim->ReadFF(c.block, c.path).value;
        if (c.status == FFStatus::Ok) {
            // The one accepted floating-point value, 2.5, is exact in single precision and can be
            // compared directly.
            EXPECT_EQ(after, c.value);
        } else if (c.status != FFStatus::NoSuchParameter) {
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(FieldbusTest, BlockModesTargetActualPermitted)
{
    // the description's initial modes: RB, TB, AI, AI2 in Auto; PID, IS, OS, AR out of service
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(ReadInt(b, "MODE_BLK.Actual"), Auto) << b;
    // Bit 0x8000 of BLOCK_ERR stands for out of service and goes together with the actual mode.
    for (int b = 5; b <= 8; ++b) {
        EXPECT_EQ(ReadInt(b, "MODE_BLK.Actual"), OOS) << b;
        EXPECT_TRUE(ReadInt(b, "BLOCK_ERR") & 0x8000) << b;
    }
    struct Case {
        int block;
        int64_t target;
        FFStatus status;
        int64_t actual;
    };
    // The order matters, as each case starts from the mode the last one left: the two refused
    // targets for block 3 still show OOS from the case before. With several bits set, OOS wins;
    // otherwise the lowest bit does, so RCas, Cas and Auto together, 0x0E, give RCas, 0x02.
    const Case cases[] = {
        {3, Man, FFStatus::Ok, Man},
        {3, OOS, FFStatus::Ok, OOS},
        {3, OOS | Auto, FFStatus::Ok, OOS},
        {3, Cas, FFStatus::InvalidValue, OOS},  // not permitted for the analog input
        {3, 0, FFStatus::InvalidValue, OOS},
        {5, Auto, FFStatus::Ok, Auto},
        {5, Cas | Auto, FFStatus::Ok, Cas},
        {5, RCas | Cas | Auto, FFStatus::Ok, RCas},
        {5, ROut | Auto, FFStatus::Ok, ROut},
        {2, Man, FFStatus::InvalidValue, Auto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.target));
        EXPECT_EQ(sim->WriteFF(c.block, "MODE_BLK.Target", c.target), c.status);
        EXPECT_EQ(ReadInt(c.block, "MODE_BLK.Actual"), c.actual);
        EXPECT_EQ((ReadInt(c.block, "BLOCK_ERR") & 0x8000) != 0, c.actual == OOS);
    }
    // The actual mode is the device's result and can be changed only by way of the target.
    EXPECT_EQ(sim->WriteFF(3, "MODE_BLK.Actual", Auto), FFStatus::ReadOnly);
    // permitting Man lets the transducer block take it
    ASSERT_EQ(sim->WriteFF(2, "MODE_BLK.Permitted", OOS | Man | Auto), FFStatus::Ok);
    // The same target was refused in the last case of the table, when Man was not yet permitted
    // for this block.
    EXPECT_EQ(sim->WriteFF(2, "MODE_BLK.Target", Man), FFStatus::Ok);
    // the resource block out of service takes every block with it
    ASSERT_EQ(sim->WriteFF(3, "MODE_BLK.Target", Auto), FFStatus::Ok);
    // Block 3 was put back to Auto just before, because the table left it out of service and its
    // recovery could not be seen otherwise.
    ASSERT_EQ(sim->WriteFF(1, "MODE_BLK.Target", OOS), FFStatus::Ok);
    for (int b = 1; b <= 8; ++b)
        EXPECT_EQ(ReadInt(b, "MODE_BLK.Actual"), OOS) << b;
    // The block keeps its own target while the resource block holds it out of service, and that is
    // what lets it return to Auto without another write.
    EXPECT_EQ(ReadInt(3, "MODE_BLK.Target"), Auto);
    ASSERT_EQ(sim->WriteFF(1, "MODE_BLK.Target", Auto), FFStatus::Ok);
    EXPECT_EQ(ReadInt(3, "MODE_BLK.Actual"), Auto);
}

TEST_F(FieldbusTest, TheOutputFollowsTheProcessInAutoAndTheUserInMan)
{
    // A level of 0.25 gives 25 percent at the analog input, while the transducer value is a
    // quarter of 15.9019, about 3.975.
    sim->SetLevel(0.25);
    EXPECT_NEAR(ReadNum(3, "Out.Value"), 25.0, 1e-2);
    EXPECT_NEAR(ReadNum(3, "Field_Val.Value"), 25.0, 1e-2);
    EXPECT_NEAR(ReadNum(2, "Primary_Value.Value"), 0.25 * 15.9019, 1e-3);
    EXPECT_NEAR(ReadNum(4, "Out.Value"), 22.0, 1e-3);  // sensor temperature, direct
    EXPECT_EQ(ReadInt(3, "Out.Status"), 0x80);
    // In Auto the block computes the output itself, so a write is refused until the target is Man.
    EXPECT_EQ(sim->WriteFF(3, "Out.Value", 42.0), FFStatus::WrongMode);
    ASSERT_EQ(sim->WriteFF(3, "MODE_BLK.Target", Man), FFStatus::Ok);
    ASSERT_EQ(sim->WriteFF(3, "Out.Value", 42.0), FFStatus::Ok);
    // The new level reaches Pv, which goes to 75, but the output stays at the 42 written by hand.
    sim->SetLevel(0.75);
    EXPECT_NEAR(ReadNum(3, "Out.Value"), 42.0, 1e-6);
    EXPECT_NEAR(ReadNum(3, "Pv.Value"), 75.0, 1e-2);
    // the transducer out of service makes the values bad
    ASSERT_EQ(sim->WriteFF(2, "MODE_BLK.Target", OOS), FFStatus::Ok);
    // Status 0x00 is bad, against the 0x80 read above, and it passes from the transducer block on
    // to the analog input.
    EXPECT_EQ(ReadInt(2, "Primary_Value.Status"), 0x00);
    EXPECT_EQ(ReadInt(3, "Pv.Status"), 0x00);
}

TEST_F(FieldbusTest, LiveFlagsDecideWhichBlocksAnswer)
{
    for (int b = 1; b <= 8; ++b)
        EXPECT_TRUE(sim->IsBlockLive(b)) << b;
    // A block that is not live refuses reads and writes alike, while the other blocks go on as
    // before.
    sim->SetBlockLive(7, false);
    EXPECT_EQ(sim->ReadFF(7, "BlockTag").status, FFStatus::BlockNotLive);
    EXPECT_EQ(sim->WriteFF(7, "MODE_BLK.Target", Auto), FFStatus::BlockNotLive);
    EXPECT_EQ(ReadInt(3, "MODE_BLK.Actual"), Auto);
    sim->SetBlockLive(7, true);
    // Making the block live again brings it back with its stored tag.
    EXPECT_EQ(sim->ReadFF(7, "BlockTag").value, Value(std::string("OS_1")));
    // Setting the flag for a block that does not exist has no effect.
    sim->SetBlockLive(12, true);  // not a block of the device
    EXPECT_FALSE(sim->IsBlockLive(12));
}

TEST_F(FieldbusTest, WriteLockLeavesOnlyTheLockRestartAndDeviceFunctions)
{
    // Value 2 locks and value 1 unlocks. WPROTECT shows the same state under its other name.
    ASSERT_EQ(sim->WriteFF(1, "WRITE_LOCK", int64_t(2)), FFStatus::Ok);
    EXPECT_TRUE(sim->WriteProtected());
    EXPECT_EQ(*sim->Get("WPROTECT"), Value(int64_t(2)));
    EXPECT_EQ(sim->WriteFF(1, "BlockTag", std::string("X")), FFStatus::WriteLocked);
    EXPECT_EQ(sim->WriteFF(3, "MODE_BLK.Target", OOS), FFStatus::WriteLocked);
    EXPECT_EQ(ReadInt(3, "MODE_BLK.Target"), Auto);
    // the device modes get through, the calibration functions do not
    ASSERT_EQ(sim->WriteFF(2, "DEV_OPTION", int64_t(0)), FFStatus::Ok);
    // DEV_OPTION had to be writable under the lock too, since the function takes it as its
    // argument.
    EXPECT_EQ(sim->WriteFF(2, "DEV_FUNCTION", int64_t(kModeOffline)), FFStatus::Ok);
    EXPECT_EQ(sim->Mode(), kModeOffline);
    EXPECT_EQ(sim->WriteFF(2, "DEV_FUNCTION", int64_t(16)), FFStatus::WriteLocked);
    // RESTART also gets through the lock, and it takes the device from offline back to online.
    EXPECT_EQ(sim->WriteFF(1, "RESTART", int64_t(2)), FFStatus::Ok);
    EXPECT_EQ(sim->Mode(), kModeOnline);
    ASSERT_EQ(sim->WriteFF(1, "WRITE_LOCK", int64_t(1)), FFStatus::Ok);
    EXPECT_EQ(sim->WriteFF(1, "BlockTag", std::string("X")), FFStatus::Ok);
}

TEST_F(FieldbusTest, DeviceFunctionsGoThroughTheTransducerBlock)
{
    // The order is essential: writing DEV_FUNCTION starts the function with whatever value and
    // option are stored then, so both go in first. The status of that last write is the result.
    auto function = [&](int f, int option, double value) {
        EXPECT_EQ(sim->WriteFF(2, "DEV_VALUE", value), FFStatus::Ok);
        EXPECT_EQ(sim->WriteFF(2, "DEV_OPTION", int64_t(option)), FFStatus::Ok);
        return sim->WriteFF(2, "DEV_FUNCTION", int64_t(f));
    };
    // The refusals have different reasons: option 3 is not valid for the calibration mode, whereas
    // function 16 is asked for while the device is not in a mode that allows it.
    EXPECT_EQ(function(kModeCalibrate, 3, 1e-10), FFStatus::InvalidValue);
    EXPECT_EQ(function(16, 0x80, 1e-10), FFStatus::WrongMode);
    EXPECT_EQ(function(5, 0, 0.5), FFStatus::InvalidValue);  // no loop current on this bus
    EXPECT_EQ(function(18, 0x80, 0.0), FFStatus::InvalidValue);
    ASSERT_EQ(function(kModeCalibrate, 2, 1e-10), FFStatus::Ok);
    EXPECT_EQ(sim->Mode(), kModeCalibrate);
    // Calibration mode was entered just before, so the function goes through and LSENTP takes the
    // value passed in DEV_VALUE.
    ASSERT_EQ(function(17, 0x84, 1.5), FFStatus::Ok);
    EXPECT_EQ(ReadNum(2, "LSENTP"), 1.5);
    // Function 6 holds the output at 61 until the device goes online again, after which the output
    // is back at 50.
    ASSERT_EQ(function(6, 0xFF, 61.0), FFStatus::Ok);
    EXPECT_NEAR(ReadNum(3, "Out.Value"), 61.0, 1e-3);
    ASSERT_EQ(function(kModeOnline, 0, 1e-10), FFStatus::Ok);
    EXPECT_NEAR(ReadNum(3, "Out.Value"), 50.0, 1e-3);
}

TEST_F(FieldbusTest, FactoryMemoryThroughTheTransducerParameters)
{
    // Address, length and mode together describe a window, and FAC_MEM_DATA then reads or writes
    // through it. A failed assertion in here leaves the lambda only, not the test.
    auto setup = [&](int64_t address, int64_t length, int64_t mode) {
        ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_ADDR", address), FFStatus::Ok);
        ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_LEN", length), FFStatus::Ok);
        ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_MODE", mode), FFStatus::Ok);
    };
    setup(0xFF02, 2, 128);
    auto r = sim->ReadFF(2, "FAC_MEM_DATA");
    ASSERT_EQ(r.status, FFStatus::Ok);
    // Read with the least significant byte first, these two bytes are 0x0200.
    EXPECT_EQ(r.value, Value(Bytes{0x00, 0x02}));  // least significant byte first on this unit
    setup(0x0200, 4, 128);
    // Reading through the window worked in the normal mode, but writing needs the offline factory
    // mode.
    EXPECT_EQ(sim->WriteFF(2, "FAC_MEM_DATA", Bytes{1, 2, 3, 4}), FFStatus::AccessRestricted);
    ASSERT_EQ(sim->WriteFF(2, "DEV_FUNCTION", int64_t(kModeOfflineFactory)), FFStatus::Ok);
    ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_DATA", Bytes{1, 2, 3, 4}), FFStatus::Ok);
    EXPECT_EQ(sim->ReadFF(2, "FAC_MEM_DATA").value, Value(Bytes{1, 2, 3, 4}));
    // The data has to be as long as the window: two bytes are refused for a length of four.
    EXPECT_EQ(sim->WriteFF(2, "FAC_MEM_DATA", Bytes{1, 2}), FFStatus::InvalidValue);
    // The mode value itself is accepted; with 64 in place of 128 it is the access to the data that
    // is refused.
    setup(0x0200, 4, 64);
    EXPECT_EQ(sim->ReadFF(2, "FAC_MEM_DATA").status, FFStatus::AccessRestricted);
    // The address is not checked when it is written, only when the data is accessed. The length is
    // different: 201 is refused at once.
    setup(0x7000, 4, 128);
    EXPECT_EQ(sim->ReadFF(2, "FAC_MEM_DATA").status, FFStatus::OutOfRange);
    EXPECT_EQ(sim->WriteFF(2, "FAC_MEM_LEN", int64_t(201)), FFStatus::OutOfRange);

    // A corrupt-memory fault for the window's block spoils the next data write, not the window.
    sim->InjectFault({FaultKind::CorruptMemory, 2, 1, 0});
    setup(0x0200, 4, 128);
    ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_DATA", Bytes{1, 2, 3, 4}), FFStatus::Ok);
    // The first byte arrives inverted, 0x01 as 0xFE, although the write answered Ok, so only
    // reading the memory back reveals it. The same write repeated stores the right bytes, as the
    // fault acts once.
    EXPECT_EQ(sim->PeekMemory(0x0200, 4), (Bytes{0xFE, 2, 3, 4}));
    ASSERT_EQ(sim->WriteFF(2, "FAC_MEM_DATA", Bytes{1, 2, 3, 4}), FFStatus::Ok);
    EXPECT_EQ(sim->PeekMemory(0x0200, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(sim->Faults().corruptMemory, 1u);
}

TEST_F(FieldbusTest, FaultsOnFieldbusAccesses)
{
    struct Case {
        FaultKind kind;
        FFStatus read, write;
        bool carriedOut;
    };
    // Malformed means the answer was spoiled after the work was done, so the new tag is stored.
    // With the other kinds the write does not take place.
    const Case cases[] = {
        {FaultKind::NoAnswer, FFStatus::Timeout, FFStatus::Timeout, false},
        {FaultKind::Busy, FFStatus::Busy, FFStatus::Busy, false},
        {FaultKind::DelayedResponse, FFStatus::Busy, FFStatus::Busy, false},
        {FaultKind::Garbled, FFStatus::Malformed, FFStatus::Malformed, true},
        {FaultKind::WrongByteCount, FFStatus::Malformed, FFStatus::Malformed, true},
        {FaultKind::ResponseCode, FFStatus::DeviceError, FFStatus::DeviceError, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Restart();
        // On this bus the second field of a fault is the block number, where HART has the command.
        sim->InjectFault({c.kind, 1, 1, 6});
        EXPECT_EQ(sim->ReadFF(1, "BlockTag").status, c.read);
        // The read above used up the single fault, so the write needs another. The read of block 3
        // in between must not consume it.
        sim->InjectFault({c.kind, 1, 1, 6});
        EXPECT_EQ(sim->ReadFF(3, "BlockTag").status, FFStatus::Ok);  // another block
        EXPECT_EQ(sim->WriteFF(1, "BlockTag", std::string("NEW")), c.write);
        EXPECT_EQ(sim->ReadFF(1, "BlockTag").value == Value(std::string("NEW")), c.carriedOut);
    }
    Restart();
    sim->InjectFault({FaultKind::Disconnect, kAnyCommand, 1});
    EXPECT_EQ(sim->ReadFF(1, "BlockTag").status, FFStatus::Ok);
    EXPECT_EQ(sim->ReadFF(1, "BlockTag").status, FFStatus::Disconnected);
    EXPECT_EQ(sim->WriteFF(1, "BlockTag", std::string("X")), FFStatus::Disconnected);
    // Of the three accesses one was answered and two met the lost connection. All three count as
    // requests, but just one as an answer.
    EXPECT_EQ(sim->Faults().disconnected, 2u);
    EXPECT_EQ(sim->RequestsFor(1), 3u);
    EXPECT_EQ(sim->Answers(), 1u);
}

TEST_F(FieldbusTest, RestartWithDefaultsKeepsTheIdentity)
{
    ASSERT_EQ(sim->WriteFF(1, "BlockTag", std::string("CHANGED")), FFStatus::Ok);
    ASSERT_EQ(sim->WriteFF(2, "DEVID", int64_t(777)), FFStatus::Ok);
    // Value 3 restores the defaults: the changed tag returns to its default, while DEVID keeps the
    // 777 written here.
    ASSERT_EQ(sim->WriteFF(1, "RESTART", int64_t(3)), FFStatus::Ok);
    // The parameter reads 1 afterwards and does not hold the 3 that was written.
    EXPECT_EQ(ReadInt(1, "RESTART"), 1);
    EXPECT_EQ(sim->ReadFF(1, "BlockTag").value, Value(std::string("RB_SDRX730")));
    EXPECT_EQ(ReadInt(2, "DEVID"), 777);
}

}  // namespace
}  // namespace devsim::testing
