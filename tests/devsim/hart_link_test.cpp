// The link level: command 0 in a short frame, then long frames to the unique address, the
// field-device status byte per master, requests the device cannot read, the wire time.
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// Talks to a simulated transmitter frame by frame and checks which requests get an answer, which
// address and status bits the answer carries, and how much wire time is counted. By the time a
// test body runs, the fixture has sent command 0, so its master knows the long address and one
// answer is already counted. Tests that need a first contact or a second master build another
// Master on the same simulator, where both see the same device state.
class HartLinkTest : public DeviceTest {};

TEST_F(HartLinkTest, Command0InAShortFrameGivesTheLongAddress)
{
    // This master still has a default address, so the match with the simulator's address below can
    // only come from Identify reading the answer.
    Master fresh(*sim);
    auto a = fresh.Identify(0);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->frame.longAddress);
    EXPECT_EQ(a->frame.pollAddress, 0);
    ASSERT_EQ(a->data.size(), 22u);
    EXPECT_EQ(a->data[0], 254);
    // expanded device type 16135 = 0x3F07, device id 1200042 = 0x124FAA
    EXPECT_EQ(fresh.address, (hart::LongAddress{0x3F, 0x07, {0x12, 0x4F, 0xAA}}));
    EXPECT_EQ(fresh.address, sim->LongAddress());
    EXPECT_EQ(a->frame.preambles, 5);  // PREAMBLES

    auto b = fresh.Send(13);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->frame.longAddress);
    EXPECT_EQ(b->frame.address, fresh.address);
    EXPECT_EQ(b->code, 0);
}

TEST_F(HartLinkTest, FramesTheDeviceDoesNotAnswer)
{
    // A default Frame is the short command 0 request that Identify sends. Each step below spoils
    // one field and puts the previous one back, so every refusal has a single cause.
    hart::Frame f;
    f.pollAddress = 1;  // another polling address
    EXPECT_FALSE(master->Exchange(f));
    f.pollAddress = 0;
    f.command = 3;      // only command 0 goes by the polling address
    EXPECT_FALSE(master->Exchange(f));
    f.command = 0;
    f.type = hart::FrameType::Response;  // not a request
    EXPECT_FALSE(master->Exchange(f));
    hart::Frame other;
    other.longAddress = true;
    other.address = master->address;
    other.address.deviceId[2] ^= 1;      // another device
    EXPECT_FALSE(master->Exchange(other));
    EXPECT_FALSE(master->Raw({}));
    EXPECT_FALSE(master->Raw(Bytes(40, 0xFF)));
    // Two preambles, a long-frame start byte and one address byte: the frame ends in the middle of
    // the address.
    EXPECT_FALSE(master->Raw({0xFF, 0xFF, 0x82, 0x3F}));
    // Exchange and Raw also return nothing when a reply cannot be parsed, so this count is what
    // shows that the device itself stayed silent.
    EXPECT_EQ(sim->Answers(), 1u);  // the fixture's command 0
}

TEST_F(HartLinkTest, ARequestWithBadParityGetsTheCommunicationError)
{
    hart::Frame f;
    f.longAddress = true;
    f.address = master->address;
    f.command = 18;
    f.data = Bytes(21, 0);
    Bytes bytes = *hart::BuildFrame(f);
    // Flips one bit of the check byte at the end; the address stays intact, so the device still
    // knows the request is meant for it.
    bytes.back() ^= 0x10;
    // Acting on the 21 zero bytes of command 18 would replace the tag, so the old text is kept for
    // comparison.
    const std::string before = std::get<std::string>(*sim->Get("TAGNMB"));
    auto reply = sim->HandleFrame(bytes);
    ASSERT_TRUE(reply);
    auto parsed = hart::ParseFrame(*reply);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.frame.responseCode, hart::kCommError | hart::kCommChecksumError);
    EXPECT_TRUE(parsed.frame.data.empty());
    EXPECT_EQ(std::get<std::string>(*sim->Get("TAGNMB")), before);
}

TEST_F(HartLinkTest, PollingAddressAndDeviceIdMoveTheAddresses)
{
    ASSERT_EQ(Write("0x600", {{"POLL_ADDR", int64_t(7)}})->code, 0);
    Master m(*sim);
    EXPECT_FALSE(m.Identify(0));
    ASSERT_TRUE(m.Identify(7));
    ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
    ASSERT_EQ(Write("0xa400", {{"DEVID", int64_t(42)}})->code, 0);
    EXPECT_FALSE(master->Send(13));  // the old unique address is gone
    // m still holds the address built from the old device id and has to identify again. 42 then
    // fills the lowest of the three id bytes, which is sent last.
    ASSERT_TRUE(m.Identify(7));
    EXPECT_EQ(m.address.deviceId, (std::array<uint8_t, 3>{0, 0, 42}));
    EXPECT_TRUE(m.Send(13));
}

TEST_F(HartLinkTest, StatusBitsAreKeptPerMaster)
{
    // The fixture's Identify has already used up the primary's cold start report, so the bit is
    // still due to this second master.
    Master secondary(*sim);
    secondary.primary = false;
    // cold start: reported once to each master
    auto first = secondary.Identify();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->frame.primaryMaster);
    EXPECT_TRUE(first->status & kStatusColdStart);
    EXPECT_FALSE(secondary.Send(3)->status & kStatusColdStart);
    EXPECT_FALSE(master->Send(3)->status & kStatusColdStart);

    // configuration changed: set for both, reset by each master for itself
    ASSERT_EQ(Write("0x2200", {{"DAMPING", 2.0}})->code, 0);
    EXPECT_TRUE(secondary.Send(3)->status & kStatusConfigChanged);
    ASSERT_EQ(master->Send(38, {0, 1})->code, 0);
    EXPECT_FALSE(master->Send(3)->status & kStatusConfigChanged);
    EXPECT_TRUE(secondary.Send(3)->status & kStatusConfigChanged);

    // more status available: until the master reads command 48
    sim->ForceStatus(0, 0x08, {0, 0, 0});
    EXPECT_TRUE(master->Send(3)->status & kStatusMoreStatus);
    auto s = master->Send(48);
    ASSERT_EQ(s->code, 0);
    EXPECT_EQ(s->data[0], 0x08);
    EXPECT_FALSE(master->Send(3)->status & kStatusMoreStatus);
    EXPECT_TRUE(secondary.Send(3)->status & kStatusMoreStatus);

    // a reset starts cold again
    ASSERT_EQ(master->Send(42)->code, 0);
    EXPECT_TRUE(master->Send(3)->status & kStatusColdStart);
    EXPECT_TRUE(secondary.Send(3)->status & kStatusColdStart);
}

TEST_F(HartLinkTest, StatusBytesOfEveryAnswerAreKept)
{
    sim->ForceStatus(kStatusMalfunction, 0, {0, 0, 0});
    auto a = master->Send(99);
    ASSERT_TRUE(a);
    // A command the device does not implement is answered too, and STAT1 and STAT2 must mirror the
    // response code and status byte of that answer.
    EXPECT_EQ(*AsInteger(*sim->Get("STAT1")), kRcNotImplemented);
    EXPECT_EQ(*AsInteger(*sim->Get("STAT2")), a->status);
    EXPECT_TRUE(a->status & kStatusMalfunction);
    EXPECT_EQ(sim->DeviceStatus(true), a->status);
}

TEST_F(HartLinkTest, WireTimeOfTheLastTransaction)
{
    hart::Frame f;
    f.longAddress = true;
    f.address = master->address;
    f.command = 3;
    const Bytes request = *hart::BuildFrame(f);
    auto reply = sim->HandleFrame(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(sim->LastWireBits(), hart::TransactionBits(request.size(), reply->size()));
    // 5 preambles + 9 = 14 request bytes; 5 + 9 + 2 status + 24 data = 40 answer bytes
    EXPECT_EQ(request.size(), 14u);
    EXPECT_EQ(reply->size(), 40u);
    // The two frames make 54 characters; the other 20 character times are overhead of the
    // transaction. At 11 bits each and 1200 bit/s this is 814 / 1200, about 0.678 s.
    EXPECT_NEAR(sim->LastWireSeconds(), 74 * 11 / 1200.0, 1e-12);
    f.address.deviceId[0] ^= 1;
    // An unanswered request still occupies the wire: the figure is replaced by one with a reply of
    // 0 bytes instead of keeping the previous total.
    EXPECT_FALSE(sim->HandleFrame(*hart::BuildFrame(f)));
    EXPECT_EQ(sim->LastWireBits(), hart::TransactionBits(request.size(), 0));
}

class Beamlink2Test : public DeviceTest {
protected:
    // Restart skips command 0 only for FFH1, so the master knows its long address on this bus as
    // well.
    Beamlink2Test() : DeviceTest(Bus::Beamlink2) {}
};

TEST_F(Beamlink2Test, SameTransactionsOnItsOwnDescription)
{
    EXPECT_EQ(sim->description().busCategory, 8);
    EXPECT_EQ(sim->description().protocol, "Beamlink2");
    auto id = master->Identify();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->data[7], 2);  // HDWRREV is a plain number
    ASSERT_EQ(Write("0x1200", {{"TAGNMB", std::string("BL2 TAG")}})->code, 0);
    auto tag = master->Send(13);
    ASSERT_EQ(tag->code, 0);
    // Six bytes hold eight 6-bit characters; the seven-character tag has to come back without its
    // padding.
    EXPECT_EQ(UnpackAscii(tag->data.data(), 6), "BL2 TAG");
    auto pv = master->Send(3);
    ASSERT_EQ(pv->code, 0);
    // Command 3 begins with the loop current; 12 mA is the middle of the range, 4 + 16 * 0.5.
    EXPECT_NEAR(FloatFromBytes(pv->data.data()), 12.0, 1e-4);
    EXPECT_EQ(std::get<std::string>(*sim->Get("MODELCODE")), "730-734SA-BL2");
    EXPECT_FALSE(sim->ReadFF(1, "BlockTag").status == FFStatus::Ok);
}

}  // namespace
}  // namespace devsim::testing
