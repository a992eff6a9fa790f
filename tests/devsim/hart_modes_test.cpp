// Write protection, device modes with the secure commands, SIL mode, overrides and
// calibration functions, and the factory memory.
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// Checks when the transmitter accepts or refuses a request, depending on write protection, device
// mode, SIL mode and memory region, and what happens to the output and the stored values. The
// helpers pack raw payloads for the function and memory commands, while Write from the fixture
// builds requests from the device description. A typical test sets a mode, sends requests and
// compares the response codes with values read straight from the simulator. Modes, overrides and
// protection last from step to step within a test, so the order of the steps matters; each test
// starts with a new device.
class HartModesTest : public DeviceTest {
protected:
    // Builds the six-byte payload shared by commands 212 and 213: function, option, then the four
    // bytes of the float. Sent then advances the virtual clock by the command's delay, so the next
    // request does not come too early.
    std::optional<Answer> Function(uint8_t command, int function, int option, float value)
    {
        Bytes data = {static_cast<uint8_t>(function), static_cast<uint8_t>(option)};
        const Bytes v = FloatBytes(value);
        data.insert(data.end(), v.begin(), v.end());
        return Sent(master->Send(command, data), command);
    }
    // The address goes out high byte first: 0xFF02 becomes 0xFF, 0x02.
    std::optional<Answer> ReadMemory(uint16_t address, uint8_t length, uint8_t mode)
    {
        return master->Send(208, {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), length, mode});
    }
    // By default the length byte is the number of bytes given. An explicit length lets a test
    // announce more than it sends, such as 4 with two bytes of data. The field is one byte wide,
    // so a block over 255 bytes would wrap.
    std::optional<Answer> WriteMemory(uint16_t address, const Bytes& bytes, uint8_t mode, int length = -1)
    {
        Bytes data = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                      static_cast<uint8_t>(length < 0 ? bytes.size() : static_cast<size_t>(length)), mode};
        data.insert(data.end(), bytes.begin(), bytes.end());
        return Sent(master->Send(209, data), 209);
    }
};

TEST_F(HartModesTest, WriteProtectionRefusesWritesButNotTheExemptOnes)
{
    ASSERT_EQ(Write("0xb100", {{"WPROTECT", int64_t(1)}})->code, 0);
    EXPECT_TRUE(sim->WriteProtected());
    const char* refused[] = {"0x2200", "0x1200", "0x8100", "0x2300", "0x8a00", "0xc600", "0x2800"};
    for (const char* c : refused) {
        // Without changes, Write sends the stored values back, so the refusal cannot be blamed on
        // the data.
        auto a = Write(c);
        ASSERT_TRUE(a) << c;
        EXPECT_EQ(a->code, kRcWriteProtected) << c;
        EXPECT_EQ(sim->ResponseText(Cmd(c).number, Cmd(c).index, a->code), "In write protect mode");
    }
    EXPECT_EQ(master->Send(43)->code, kRcWriteProtected);  // a trigger write
    EXPECT_EQ(Function(212, 5, 0, 0.5f)->code, kRcWriteProtected);
    // reads go on; the reset, the modes and the protection itself get through
    EXPECT_EQ(master->Send(3)->code, 0);
    EXPECT_EQ(master->Send(42)->code, 0);
    EXPECT_EQ(SetMode(kModeOffline), 0);
    EXPECT_EQ(SetMode(kModeOnline), 0);
    EXPECT_EQ(Write("0xb100", {{"WPROTECT", int64_t(0)}})->code, 0);
    EXPECT_EQ(Write("0x2200", {{"DAMPING", 4.0}})->code, 0);
}

TEST_F(HartModesTest, OnlineWithoutWriteActsAsProtection)
{
    ASSERT_EQ(SetMode(kModeOnlineNoWrite), 0);
    // WPROTECT is not touched in this test; the mode alone causes the refusal, with the same code,
    // and going back on line lifts it.
    EXPECT_EQ(Write("0x2200", {{"DAMPING", 4.0}})->code, kRcWriteProtected);
    EXPECT_EQ(master->Send(1)->code, 0);
    ASSERT_EQ(SetMode(kModeOnline), 0);
    EXPECT_EQ(Write("0x2200", {{"DAMPING", 4.0}})->code, 0);
}

TEST_F(HartModesTest, SecureCommandsOnlyInOfflineFactoryMode)
{
    std::vector<const CommandDesc*> secure;
    for (const auto& c : sim->description().commands)
        if (c.secure)
            secure.push_back(&c);
    // The list comes from the description; without this minimum an empty list would let the loops
    // below pass without testing anything.
    ASSERT_GE(secure.size(), 10u);
    struct Case {
        int mode;
        int option;
        bool allowed;
    };
    const Case modes[] = {{kModeOnline, 0, false}, {kModeOffline, 0, false}, {kModeLocal, 0, false},
                          {kModeCalibrate, 2, false}, {kModeOfflineFactory, 0, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_EQ(SetMode(m.mode, m.option), 0);
        // The mode shows in the accessor, in DEVMODE and in byte 8 of command 226, and all three
        // have to agree.
        EXPECT_EQ(sim->Mode(), m.mode);
        EXPECT_EQ(*AsInteger(*sim->Get("DEVMODE")), m.mode);
        EXPECT_EQ(master->Send(226)->data[8], m.mode);
        for (const CommandDesc* c : secure) {
            // Command 209 needs a mapped address and a write mode to succeed, so its payload is
            // made by hand: address 0x0200, length 1, mode 16, byte 0xAB. The other commands
            // resend stored values.
            const Bytes data = c->number == 209 ? Bytes{0x02, 0x00, 1, 16, 0xAB} : RequestFor(*c);
            auto a = Sent(master->Send(static_cast<uint8_t>(c->number), data), c->number, c->index);
            ASSERT_TRUE(a);
            if (m.allowed)
                EXPECT_EQ(a->code, 0) << c->name;
            else
                EXPECT_EQ(a->code, kRcAccessRestricted) << c->name;
        }
    }
}

TEST_F(HartModesTest, ModeCommandChecksFunctionAndOption)
{
    struct Case {
        int function, option;
        uint8_t code;
    };
    // Calibrate checks its option, taking 0 and 2 but not 3, while local takes 0xFF and on line
    // takes 7. Functions 5 and 16 belong to commands 212 and 213 and are refused here.
    const Case cases[] = {
        {kModeCalibrate, 0, 0}, {kModeCalibrate, 2, 0}, {kModeCalibrate, 3, kRcInvalidSelection},
        {kModeLocal, 0xFF, 0},  {5, 0, kRcInvalidSelection},  {16, 0x80, kRcInvalidSelection},
        {9, 0, kRcInvalidSelection},  {21, 0, kRcInvalidSelection}, {kModeOnline, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + "/" + std::to_string(c.option));
        auto a = master->Send(211, {static_cast<uint8_t>(c.function), static_cast<uint8_t>(c.option)});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(a->data, (Bytes{static_cast<uint8_t>(c.function), static_cast<uint8_t>(c.option)}));
        }
    }
}

TEST_F(HartModesTest, OfflineHoldsTheOutputAndOnlineReleasesIt)
{
    sim->SetLevel(0.25);
    ASSERT_NEAR(AsDouble(sim->Get("PV_MA")), 8.0, 1e-3);
    ASSERT_EQ(SetMode(kModeOffline), 0);
    sim->SetLevel(0.75);
    // Only the output is held, at 4 + 16 * 0.25 = 8 mA. The percentage keeps following the level,
    // so on release the current jumps straight to 4 + 16 * 0.75 = 16 mA.
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 8.0, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 75.0, 1e-3);
    EXPECT_TRUE(master->Send(2)->status & kStatusLoopCurrentFixed);
    ASSERT_EQ(SetMode(kModeOnline), 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 16.0, 1e-3);
    EXPECT_FALSE(master->Send(2)->status & kStatusLoopCurrentFixed);
}

TEST_F(HartModesTest, OverridesOfLoopCurrentAndMeasurements)
{
    auto a = Function(212, 5, 0, 0.5f);
    ASSERT_EQ(a->code, 0);
    EXPECT_EQ(a->data.size(), 6u);
    sim->SetLevel(0.9);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 12.0, 1e-4);
    auto b = master->Send(3);
    EXPECT_TRUE(b->status & kStatusLoopCurrentFixed);
    EXPECT_TRUE(b->status >> 3 & 1);  // bit 27 of the framework's return code
    EXPECT_EQ(Function(212, 5, 0, 1.2f)->code, kRcTooLarge);
    // -0.25 is not a current to drive but the request to end the override; the output returns to
    // the 90 percent level, 18.4 mA.
    EXPECT_EQ(Function(212, 5, 0, -0.25f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 4.0 + 16.0 * 0.9, 1e-3);

    ASSERT_EQ(Function(212, 6, 0xFF, 33.0f)->code, 0);
    ASSERT_EQ(Function(212, 7, 0xFF, 71.5f)->code, 0);
    ASSERT_EQ(Function(212, 8, 0xFF, -12.0f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 33.0, 1e-4);
    // The forced MEAS1 acts ahead of the output, so the current follows 33 percent, 9.28 mA, and
    // not the real level.
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 4.0 + 16.0 * 0.33, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS2")), 71.5, 1e-4);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS3")), -12.0, 1e-4);
    EXPECT_EQ(Function(212, 4, 0, 0.0f)->code, kRcInvalidSelection);
    // back on line, the measurements follow the process again
    ASSERT_EQ(SetMode(kModeOnline), 0);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 90.0, 1e-3);
}

TEST_F(HartModesTest, ANegativeOverrideDrivesBelowFourMilliampsUntilMinusAQuarter)
{
    sim->SetLevel(0.9);
    // A held current is 4 + 16 * fraction: -0.2 gives 0.8 mA and -0.2499 about 0.0016 mA. The
    // limit itself would be 0 mA, and from there down the value means release. -0.25 is exact in a
    // float, so the boundary case is not blurred by rounding.
    const struct {
        float fraction;
        bool holds;
        double mA;
    } cases[] = {
        {-0.2f, true, 0.8},                // the widened check of the output test reaches it
        {-0.1f, true, 2.4},
        {-0.2499f, true, 4.0 - 16.0 * 0.2499},
        {-0.25f, false, 4.0 + 16.0 * 0.9},  // ends the override: the process again
        {-0.5f, false, 4.0 + 16.0 * 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // Every case starts from an active override; otherwise the releasing values would have
        // nothing to end.
        ASSERT_EQ(Function(212, 5, 0, 0.5f)->code, 0);
        ASSERT_EQ(Function(212, 5, 0, c.fraction)->code, 0);
        EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), c.mA, 1e-3);
        EXPECT_EQ((master->Send(3)->status & kStatusLoopCurrentFixed) != 0, c.holds);
    }
}

TEST_F(HartModesTest, ATrimStepUnderTheOverrideMovesTheCountsOfTheCurrentItDrives)
{
    const int64_t offset = *AsInteger(*sim->Get("MA_OFF"));
    const int64_t fullScale = *AsInteger(*sim->Get("MA_FS"));
    EXPECT_EQ(Write("0xad00", {{"MA_ADJ", int64_t(5)}})->code, 9) << "no held current, no trim";
    ASSERT_EQ(Function(212, 5, 0, 0.0f)->code, 0);  // 4 mA
    // The held current selects the constant that a step moves: MA_OFF at 4 mA, MA_FS at 20 mA. The
    // other one must stay as it was.
    ASSERT_EQ(Write("0xad00", {{"MA_ADJ", int64_t(5)}})->code, 0);
    EXPECT_EQ(*AsInteger(*sim->Get("MA_OFF")), offset + 5);
    ASSERT_EQ(Function(212, 5, 0, 1.0f)->code, 0);  // 20 mA
    // MA_ADJ carries a signed step in 16 bits: 0xFFFC is 65532 - 65536 = -4.
    ASSERT_EQ(Write("0xad00", {{"MA_ADJ", int64_t(0xFFFC)}})->code, 0);  // -4 counts
    EXPECT_EQ(*AsInteger(*sim->Get("MA_FS")), fullScale - 4);
    EXPECT_EQ(*AsInteger(*sim->Get("MA_OFF")), offset + 5);
    // Ending the override takes the held current away, and the same step is refused again.
    ASSERT_EQ(Function(212, 5, 0, -0.25f)->code, 0);
    EXPECT_EQ(Write("0xad00", {{"MA_ADJ", int64_t(5)}})->code, 9);
}

TEST_F(HartModesTest, CalibrationFunctionsNeedCalibrateMode)
{
    EXPECT_EQ(Function(213, 18, 0x80, 1e-10f)->code, 11);
    EXPECT_EQ(sim->ResponseText(213, -1, 11), "Not in calibrate mode");
    ASSERT_EQ(SetMode(kModeCalibrate, 2), 0);
    EXPECT_EQ(Function(213, 18, 0x82, 1e-10f)->code, kRcInvalidSelection);  // not an option of 18
    EXPECT_EQ(Function(213, 19, 0x82, 4.02f)->code, 9);  // the current is not at 4 mA
    // Function 18 has to drive the current before function 19 may enter the measured value: 0x80
    // comes before 0x82, which stores 4.02 in TPV_ZERO, and 0x81 before 0x83, which stores 19.97
    // in TPV_GAIN.
    ASSERT_EQ(Function(213, 18, 0x80, 1e-10f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 4.0, 1e-6);
    ASSERT_EQ(Function(213, 19, 0x82, 4.02f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("TPV_ZERO")), 4.02, 1e-5);
    ASSERT_EQ(Function(213, 18, 0x81, 1e-10f)->code, 0);
    ASSERT_EQ(Function(213, 19, 0x83, 19.97f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("TPV_GAIN")), 19.97, 1e-5);
    ASSERT_EQ(Function(213, 18, 0x84, 1e-10f)->code, 0);

    // This takes the present raw input as a calibration point, so the level must not move before
    // CAL_XVAL0 is compared with RAWINP.
    ASSERT_EQ(Function(213, 17, 0x81, 0.0f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("CAL_XVAL0")), AsDouble(sim->Get("RAWINP")), 1e-4);
    ASSERT_EQ(Function(213, 17, 0x85, 100.0f)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("USENTP")), 100.0, 1e-6);
    // A small offset is needed here, because a rezero far from zero is refused.
    sim->SetLevel(0.02);
    ASSERT_EQ(Function(213, 16, 0x80, 1e-10f)->code, 0);  // rezero
    EXPECT_NEAR(AsDouble(sim->Get("PV_EQ")), 0.0, 1e-3);
    EXPECT_EQ(Function(213, 16, 0x81, 1e-10f)->code, kRcInvalidSelection);
    EXPECT_EQ(Function(213, 5, 0, 0.5f)->code, kRcInvalidSelection);  // belongs to 212
}

TEST_F(HartModesTest, RezeroRefusesAnInputFarFromZero)
{
    sim->SetLevel(0.5);  // half the displacer submerged: half the span, no zero
    EXPECT_EQ(master->Send(43)->code, 9);
    sim->SetLevel(0.05);
    ASSERT_EQ(master->Send(43)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("PV_EQ")), 0.0, 1e-4);
    // The rezero at 0.05 shifted the whole reading, so a level of 0.55 now shows 0.55 - 0.05, or
    // 50 percent.
    sim->SetLevel(0.55);
    EXPECT_NEAR(AsDouble(sim->Get("PV_PERC")), 50.0, 1e-2);
    // the factory calibration comes back with FACSET 3
    ASSERT_EQ(Write("0xa600", {{"FACSET", int64_t(3)}})->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("ZEROPT")), 0.0, 1e-9);
}

TEST_F(HartModesTest, SilModeNeedsProtectionAndAFreshConfirmation)
{
    EXPECT_EQ(Write("0xb000", {{"SILMODESET", int64_t(1)}})->code, kRcAccessRestricted);
    ASSERT_EQ(Write("0xb100", {{"WPROTECT", int64_t(1)}})->code, 0);
    // Protection alone is not enough; the settings must also have been read back since a reset.
    EXPECT_EQ(Write("0xb000", {{"SILMODESET", int64_t(1)}})->code, kRcAccessRestricted);

    ASSERT_EQ(master->Send(42)->code, 0);
    // the echo of the settings, read through the eight confirmation blocks
    std::string echo;
    for (uint8_t i = 0; i < 8; ++i) {
        auto b = master->Send(136, {i});
        ASSERT_EQ(b->code, 0);
        // Two leading bytes and 16 characters of text. The decoded pieces are joined in block
        // order, so the loop must run from 0 to 7 for the echo to read correctly.
        ASSERT_EQ(b->data.size(), 18u);
        if (i == 0) {
            EXPECT_EQ(b->data[1], 8);  // NUMCFMBLK
        }
        echo += std::get<std::string>(DecodeValue(Storage::DataCharN, 16, b->data.data() + 2));
    }
    // Each setting is a $number~value pair and $e closes the text; field 11 is the device id.
    EXPECT_EQ(echo,
              "$1~1.0000$2~1$3~0.0000$4~0$5~0.0000$6~0.0000$7~0.0000$8~0.0000$9~15.9019$10~0"
              "$11~1200042$12~10111745$13~42$e");
    // Both conditions now hold: the WPROTECT set before the reset is still in force, and every
    // block has been read after it.
    ASSERT_EQ(Write("0xb000", {{"SILMODESET", int64_t(1)}})->code, 0);
    EXPECT_EQ(*AsInteger(*sim->Get("SILMODE")), 1);
    EXPECT_EQ(master->Send(130, {0x24})->data[2], 1);
    // in SIL mode the protection and the device stay as they are
    EXPECT_EQ(Write("0xb100", {{"WPROTECT", int64_t(0)}})->code, kRcAccessRestricted);
    EXPECT_EQ(SetMode(kModeCalibrate), kRcAccessRestricted);
    // The device is on line already, so this request changes nothing and is let through.
    EXPECT_EQ(SetMode(kModeOnline), 0);
    // SIL mode has to be left first; only then can the protection be lifted.
    ASSERT_EQ(Write("0xb000", {{"SILMODESET", int64_t(0)}})->code, 0);
    EXPECT_EQ(Write("0xb100", {{"WPROTECT", int64_t(0)}})->code, 0);

    // a configuration change after the reset voids the confirmation
    ASSERT_EQ(Write("0x2200", {{"DAMPING", 2.0}})->code, 0);
    // Protection is on again before the retry, so its absence cannot be the reason for the
    // refusal.
    ASSERT_EQ(Write("0xb100", {{"WPROTECT", int64_t(1)}})->code, 0);
    EXPECT_EQ(Write("0xb000", {{"SILMODESET", int64_t(1)}})->code, kRcAccessRestricted);
}

TEST_F(HartModesTest, OlderFirmwareSendsTheTenFieldEcho)
{
    ASSERT_TRUE(sim->Set("FW_REV", int64_t(6)));
    ASSERT_TRUE(sim->Set("SMOOTHDMP", int64_t(0x0300)));  // held byte-swapped: smoothing 3
    ASSERT_EQ(master->Send(42)->code, 0);
    std::string echo;
    for (int i = 0; i < 8; ++i)
        echo += std::get<std::string>(*sim->Get("CONFIRM_BLK" + std::to_string(i)));
    // The shorter echo numbers its fields differently: the device id is field 8 here and field 11
    // in the longer form.
    EXPECT_EQ(echo, "$1~1.0000$2~3$3~0.0000$4~0.0000$5~15.9019$6~0.0000$7~0$8~1200042$9~10111745$10~42$e");
}

TEST_F(HartModesTest, FactoryMemoryReadsAndWritesByRegionAndMode)
{
    // the pointer to the factory area, most significant byte first
    auto p = ReadMemory(0xFF02, 2, 64);
    ASSERT_EQ(p->code, 0);
    // The answer repeats the four request bytes before the data. The data, 0x02 0x00, is the
    // address 0x0200 used below.
    EXPECT_EQ(p->data, (Bytes{0xFF, 0x02, 2, 64, 0x02, 0x00}));

    const Bytes image = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(WriteMemory(0x0200, image, 16)->code, kRcAccessRestricted);  // secure
    ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
    ASSERT_EQ(WriteMemory(0x0200, image, 16)->code, 0);
    auto r = ReadMemory(0x0200, 8, 64);
    ASSERT_EQ(r->code, 0);
    // Skips the four repeated request bytes to compare only the memory contents.
    EXPECT_EQ(Bytes(r->data.begin() + 4, r->data.end()), image);
    EXPECT_EQ(sim->PeekMemory(0x0200, 8), image);
    ASSERT_EQ(WriteMemory(0xB629, Bytes(16, 0x5A), 20)->code, 0);
    EXPECT_EQ(ReadMemory(0xB629, 16, 27)->code, 0);
    const Bytes full(200, 0x11);
    ASSERT_EQ(WriteMemory(0x0200, full, 128)->code, 0);
    // 200 bytes is the largest transfer, as the 201 case below shows; with the four leading bytes
    // the answer has 204.
    EXPECT_EQ(ReadMemory(0x0200, 200, 128)->data.size(), 204u);

    struct Case {
        const char* what;
        std::optional<Answer> answer;
        uint8_t code;
    };
    // The requests are sent while this table is built, still in offline factory mode, so the
    // access refusals come from the region or the mode byte and not from the secure check. The two
    // cases at the region end begin at offsets 210 and 215 and would run to 218 and 217.
    const Case cases[] = {
        {"unmapped address", ReadMemory(0x1000, 2, 64), kRcInvalidSelection},
        {"across the region end", ReadMemory(0x0200 + 210, 8, 64), kRcInvalidSelection},
        {"more than a transfer", ReadMemory(0xB600, 201, 128), kRcTooLarge},
        {"write mode for reading", ReadMemory(0x0200, 2, 20), kRcAccessRestricted},
        {"read-only region", WriteMemory(0xFF02, {0, 0}, 16), kRcAccessRestricted},
        {"read mode for writing", WriteMemory(0x0200, {0, 0}, 64), kRcAccessRestricted},
        {"data shorter than the length", WriteMemory(0x0200, {0, 0}, 16, 4), kRcTooFewBytes},
        {"write across the region end", WriteMemory(0x0200 + 215, {0, 0}, 16), kRcInvalidSelection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.answer);
        EXPECT_EQ(c.answer->code, c.code);
    }
    // The refused write must have left the pointer to the factory area unchanged.
    EXPECT_EQ(sim->PeekMemory(0xFF02, 2), (Bytes{0x02, 0x00}));
}

TEST_F(HartModesTest, ACorruptMemoryFaultSpoilsTheWritesItIsFor)
{
    ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
    sim->InjectFault({FaultKind::CorruptMemory, 208, 1, 0});  // not the write command
    sim->InjectFault({FaultKind::CorruptMemory, 209, 1, 0});
    const Bytes image = {1, 2, 3, 4};
    ASSERT_EQ(WriteMemory(0x0200, image, 16)->code, 0) << "answered as done";
    // The write is acknowledged although its first byte is stored inverted: 0x01 becomes 0xFE.
    // Only reading the memory back reveals it.
    EXPECT_EQ(sim->PeekMemory(0x0200, 4), (Bytes{0xFE, 2, 3, 4}));
    ASSERT_EQ(WriteMemory(0x0200, image, 16)->code, 0);
    EXPECT_EQ(sim->PeekMemory(0x0200, 4), image) << "one write only";
    // The fault set for command 208 has not fired, so the counter shows just the one spoiled
    // write.
    EXPECT_EQ(sim->Faults().corruptMemory, 1u);
    // A refused write does not use the fault up.
    sim->ClearFaults();
    sim->InjectFault({FaultKind::CorruptMemory, kAnyCommand, 1, 0});
    EXPECT_EQ(WriteMemory(0xFF02, {0, 0}, 16)->code, kRcAccessRestricted);
    // The refused write left the fault armed, so this first accepted write is the one that gets
    // spoiled.
    ASSERT_EQ(WriteMemory(0xB629, image, 20)->code, 0);
    EXPECT_EQ(sim->PeekMemory(0xB629, 4), (Bytes{0xFE, 2, 3, 4}));
}

}  // namespace
}  // namespace devsim::testing
