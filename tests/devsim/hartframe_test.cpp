/*
 * Checks HART frames in both directions: BuildFrame turns a Frame into wire bytes, and ParseFrame
 * turns wire bytes back into a Frame or an error. The first tests compare built bytes with
 * hand-written ones, so the round trip that follows does not rest on the two functions merely
 * agreeing with each other. Later tests damage good frames, cut them short or ask for frames that
 * do not fit. The last two cover the long address taken from an identity and the time on the line.
 */
#include <gtest/gtest.h>

#include "devsim/hartframe.h"

namespace devsim::hart {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(HartFrame, ShortRequestBytesAreTheWireFormat)
{
    Frame f;
    f.preambles = 5;
    f.pollAddress = 3;
    f.command = 0;
    auto bytes = BuildFrame(f);
    ASSERT_TRUE(bytes);
    // preambles, STX short, primary master + address 3, command 0, no data, parity
    const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x02 ^ 0x83};
    // The parity runs from the delimiter on, without the preambles: 0x02 ^ 0x83 = 0x81, and the
    // two zero bytes change nothing.
    EXPECT_EQ(*bytes, expected);
}

TEST(HartFrame, LongAnswerCarriesStatusAndAddressBits)
{
    Frame f;
    f.type = FrameType::Response;
    f.preambles = 2;
    f.longAddress = true;
    f.primaryMaster = false;
    f.burst = true;
    f.address = {0x3F, 0x07, {0x12, 0x4F, 0xAA}};
    f.command = 3;
    f.responseCode = 0;
    f.deviceStatus = 0x48;
    f.data = {1, 2};
    auto bytes = BuildFrame(f);
    ASSERT_TRUE(bytes);
    // Delimiter 0x86 is the long-address bit 0x80 plus 6 for a response. In the first address byte
    // 0x40 is the burst bit, and 0x80 stays clear for the secondary master. The byte count 4
    // covers two status and two data bytes.
    const Bytes head = {0xFF, 0xFF, 0x86, 0x40 | 0x3F, 0x07, 0x12, 0x4F, 0xAA, 3, 4, 0, 0x48, 1, 2};
    ASSERT_EQ(bytes->size(), head.size() + 1);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes->begin()));
    EXPECT_EQ(bytes->back(), LongitudinalParity(bytes->data() + 2, bytes->size() - 3));
}

TEST(HartFrame, ParseGivesBackWhatWasBuilt)
{
    struct Case {
        FrameType type;
        bool longAddress, primary, burst;
        uint8_t poll;
        Bytes data;
    };
    const Case cases[] = {
        {FrameType::Request, false, true, false, 0, {}},
        {FrameType::Request, false, false, false, 63, {}},
        {FrameType::Request, true, true, false, 0, {0x24}},
        {FrameType::Response, true, false, false, 0, Bytes(200, 0x5A)},
        {FrameType::Response, false, true, true, 17, {}},
        {FrameType::Burst, true, true, true, 0, {9, 8, 7}},
    };
    for (const auto& c : cases) {
        Frame f;
        f.type = c.type;
        f.preambles = 7;
        f.longAddress = c.longAddress;
        f.primaryMaster = c.primary;
        f.burst = c.burst;
        f.pollAddress = c.poll;
        f.address = {0x21, 0xEE, {1, 2, 3}};
        f.command = 130;
        f.responseCode = 0x20;
        f.deviceStatus = 0x11;
        f.data = c.data;
        auto bytes = BuildFrame(f);
        ASSERT_TRUE(bytes);
        const ParseResult r = ParseFrame(*bytes);
        ASSERT_TRUE(r.ok()) << FrameErrorText(r.error);
        EXPECT_EQ(r.frame.type, c.type);
        EXPECT_EQ(r.frame.preambles, 7);
        EXPECT_EQ(r.frame.longAddress, c.longAddress);
        EXPECT_EQ(r.frame.primaryMaster, c.primary);
        EXPECT_EQ(r.frame.burst, c.burst);
        // A frame carries one form of address, so the other field cannot come back.
        if (c.longAddress)
            EXPECT_EQ(r.frame.address, f.address);
        else
            EXPECT_EQ(r.frame.pollAddress, c.poll);
        EXPECT_EQ(r.frame.command, 130);
        EXPECT_EQ(r.frame.data, c.data);
        // A request has no status bytes, so the two values set above do not travel and are not
        // compared.
        if (c.type != FrameType::Request) {
            EXPECT_EQ(r.frame.responseCode, 0x20);
            EXPECT_EQ(r.frame.deviceStatus, 0x11);
        }
    }
}

TEST(HartFrame, StatusOnlyAnswerHasNoData)
{
    Frame f;
    f.type = FrameType::Response;
    f.longAddress = true;
    f.command = 18;
    f.responseCode = 7;
    auto bytes = BuildFrame(f);
    ASSERT_TRUE(bytes);
    // Delimiter, five address bytes and command follow the preambles, which puts the count 7
    // further on.
    EXPECT_EQ((*bytes)[static_cast<size_t>(f.preambles) + 7], 2);  // byte count: the status alone
    const ParseResult r = ParseFrame(*bytes);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.frame.responseCode, 7);
    EXPECT_TRUE(r.frame.data.empty());
}

TEST(HartFrame, MalformedFramesGiveTheirError)
{
    Frame req;
    req.longAddress = true;
    req.command = 1;
    req.data = {1, 2, 3};
    // Layout of this long request: 5 preambles, delimiter at 5, address at 6 to 10, command at 11,
    // count at 12, data at 13 to 15, parity at 16. The offsets in the table below rest on it.
    const Bytes good = *BuildFrame(req);
    Frame ans;
    ans.type = FrameType::Response;
    const Bytes answer = *BuildFrame(ans);

    auto with = [](Bytes b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // Recomputes the last byte over the changed frame, so that a case meant for the byte count or
    // the status is not refused for its parity instead.
    auto fixParity = [](Bytes b, size_t start) {
        b.back() = LongitudinalParity(b.data() + start, b.size() - start - 1);
        return b;
    };
    const size_t d = 5;  // delimiter position after five preambles
    struct Case {
        const char* what;
        Bytes bytes;
        FrameError error;
    };
    Bytes statusMissing = answer;
    statusMissing[d + 3] = 1;            // byte count 1
    // Removes the second status byte, just before the parity, so that the count of 1 matches the
    // bytes present.
    statusMissing.erase(statusMissing.end() - 2);
    // The delimiter cases and the cut data do not repair the parity yet expect their own error, so
    // ParseFrame has to judge delimiter and byte count before the parity.
    const Case cases[] = {
        {"empty", {}, FrameError::Truncated},
        {"only preambles", Bytes(8, 0xFF), FrameError::Truncated},
        {"one preamble", Bytes(good.begin() + 4, good.end()), FrameError::TooFewPreambles},
        {"no preamble", Bytes(good.begin() + 5, good.end()), FrameError::TooFewPreambles},
        {"frame type 3", with(good, d, 0x83), FrameError::BadDelimiter},
        {"frame type 0", with(good, d, 0x80), FrameError::BadDelimiter},
        {"expansion bytes", with(good, d, 0xA2), FrameError::UnsupportedDelimiter},
        {"physical layer", with(good, d, 0x8A), FrameError::UnsupportedDelimiter},
        {"header cut", Bytes(good.begin(), good.begin() + static_cast<long>(d) + 4), FrameError::Truncated},
        {"count too high", fixParity(with(good, d + 7, 4), d), FrameError::ByteCount},
        {"count too low", fixParity(with(good, d + 7, 2), d), FrameError::ByteCount},
        {"data cut", Bytes(good.begin(), good.end() - 2), FrameError::ByteCount},
        {"trailing byte", [&] { Bytes b = good; b.push_back(0); return b; }(), FrameError::ByteCount},
        {"status missing", fixParity(statusMissing, d), FrameError::StatusMissing},
        {"parity", with(good, good.size() - 1, good.back() ^ 1), FrameError::BadParity},
        {"data bit", with(good, d + 8, 0x41), FrameError::BadParity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseFrame(c.bytes).error, c.error);
    }
}

TEST(HartFrame, EveryPrefixIsRefusedCleanly)
{
    Frame f;
    f.type = FrameType::Response;
    f.longAddress = true;
    f.data = Bytes(30, 0x11);
    const Bytes good = *BuildFrame(f);
    for (size_t n = 0; n < good.size(); ++n) {
        // a copy of exactly n bytes, so that a read beyond it is caught by the sanitizer
        std::vector<uint8_t> prefix(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(ParseFrame(prefix.data(), prefix.size()).ok()) << n;
    }
    EXPECT_TRUE(ParseFrame(good).ok());
}

TEST(HartFrame, BuildRefusesWhatCannotBeFramed)
{
    Frame f;
    // One Frame is changed step by step, so each refusal is cured before the next check. Poll
    // address 64 needs a seventh bit, and 256 data bytes overflow the one-byte count.
    f.pollAddress = 64;
    EXPECT_FALSE(BuildFrame(f));
    f.pollAddress = 1;
    f.data = Bytes(256, 0);
    EXPECT_FALSE(BuildFrame(f));
    f.data = Bytes(255, 0);
    EXPECT_TRUE(BuildFrame(f));
    f.type = FrameType::Response;  // two status bytes leave 253 for data
    EXPECT_FALSE(BuildFrame(f));
    f.data.resize(253);
    EXPECT_TRUE(BuildFrame(f));
    f.longAddress = true;
    // The manufacturer id shares its byte with the master bit 0x80 and the burst bit 0x40, so 0x3F
    // is its largest value.
    f.address.manufacturerId = 0x40;
    EXPECT_FALSE(BuildFrame(f));
}

TEST(HartFrame, LongAddressComesFromTheIdentity)
{
    Bytes identity(22, 0);
    identity[0] = 254;
    identity[1] = 0x3F;
    identity[2] = 0x07;
    identity[9] = 0x12;
    identity[10] = 0x4F;
    identity[11] = 0xAA;
    auto a = LongAddressFromIdentity(identity);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (LongAddress{0x3F, 0x07, {0x12, 0x4F, 0xAA}}));
    // Index 11 is the last byte needed, so 11 bytes are one too few.
    EXPECT_FALSE(LongAddressFromIdentity(Bytes(11, 0)));
}

TEST(HartFrame, WireTimeCountsElevenBitCharactersAt1200Baud)
{
    // 14 request and 40 answer bytes plus the 20-character gap
    EXPECT_EQ(TransactionBits(14, 40), (14u + 40u + 20u) * 11u);
    // 74 characters of 11 bits are 814 bits, about 0.678 s.
    EXPECT_DOUBLE_EQ(BitsToSeconds(TransactionBits(14, 40)), 74.0 * 11.0 / 1200.0);
    // Without an answer the gap still counts: 14 + 20 = 34 characters.
    EXPECT_EQ(TransactionBits(14, 0), 34u * 11u);
}

}  // namespace
}  // namespace devsim::hart
