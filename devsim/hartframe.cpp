/*
 * Converts between raw bytes and a Frame. ParseFrame walks the bytes once from preambles to check
 * byte and stops at the first mismatch, returning an error beside the fields read so far.
 * BuildFrame writes the same layout in the same order, so a change to one needs the matching
 * change in the other. Both take the check byte from LongitudinalParity, starting at the
 * delimiter. No state is kept between calls.
 */
#include "devsim/hartframe.h"

namespace devsim::hart {

namespace {

constexpr uint8_t kLongAddressBit = 0x80;
constexpr uint8_t kExpansionMask = 0x60;
constexpr uint8_t kPhysicalLayerMask = 0x18;
constexpr uint8_t kFrameTypeMask = 0x07;
constexpr uint8_t kMasterBit = 0x80;
constexpr uint8_t kBurstBit = 0x40;
constexpr uint8_t kAddressMask = 0x3F;

}  // namespace

const char* FrameErrorText(FrameError e)
{
    switch (e) {
    case FrameError::None: return "no error";
    case FrameError::Truncated: return "frame truncated";
    case FrameError::TooFewPreambles: return "too few preambles";
    case FrameError::BadDelimiter: return "invalid delimiter";
    case FrameError::UnsupportedDelimiter: return "unsupported delimiter";
    case FrameError::ByteCount: return "byte count does not match the frame";
    case FrameError::StatusMissing: return "answer without status bytes";
    case FrameError::BadParity: return "longitudinal parity error";
    }
    // Reached for a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new error lacks a text.
    return "unknown frame error";
}

uint8_t LongitudinalParity(const uint8_t* bytes, size_t size)
{
    uint8_t x = 0;
    for (size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}

ParseResult ParseFrame(const uint8_t* bytes, size_t size)
{
    ParseResult r;
    Frame& f = r.frame;
    size_t pos = 0;
    while (pos < size && bytes[pos] == kPreamble)
        ++pos;
    f.preambles = static_cast<int>(pos);
    // Empty input and a run of nothing but preambles both end here, which keeps the delimiter read
    // below in bounds.
    if (pos >= size) {
        r.error = FrameError::Truncated;
        return r;
    }
    if (pos < static_cast<size_t>(kMinPreambles)) {
        r.error = FrameError::TooFewPreambles;
        return r;
    }
    const size_t start = pos;
    const uint8_t delimiter = bytes[pos++];
    const uint8_t type = delimiter & kFrameTypeMask;
    if (type != static_cast<uint8_t>(FrameType::Burst) && type != static_cast<uint8_t>(FrameType::Request) &&
        type != static_cast<uint8_t>(FrameType::Response)) {
        r.error = FrameError::BadDelimiter;
        return r;
    }
    if (delimiter & (kExpansionMask | kPhysicalLayerMask)) {
        r.error = FrameError::UnsupportedDelimiter;
        return r;
    }
    f.type = static_cast<FrameType>(type);
    f.longAddress = (delimiter & kLongAddressBit) != 0;
    const size_t addressBytes = f.longAddress ? 5 : 1;
    // address, command, byte count
    if (size - pos < addressBytes + 2) {
        r.error = FrameError::Truncated;
        return r;
    }
    const uint8_t first = bytes[pos];
    f.primaryMaster = (first & kMasterBit) != 0;
    f.burst = (first & kBurstBit) != 0;
    if (f.longAddress) {
        f.address.manufacturerId = first & kAddressMask;
        f.address.deviceType = bytes[pos + 1];
        f.address.deviceId = {bytes[pos + 2], bytes[pos + 3], bytes[pos + 4]};
    } else {
        f.pollAddress = first & kAddressMask;
    }
    pos += addressBytes;
    f.command = bytes[pos++];
    const size_t count = bytes[pos++];
    // count data bytes and the check byte, exactly
    if (size - pos != count + 1) {
        r.error = FrameError::ByteCount;
        return r;
    }
    // pos stays at the first counted byte, so pos + count remains the end: an answer with count 5
    // yields two status bytes and three of data.
    size_t dataStart = pos;
    if (f.HasStatus()) {
        if (count < 2) {
            r.error = FrameError::StatusMissing;
            return r;
        }
        f.responseCode = bytes[pos];
        f.deviceStatus = bytes[pos + 1];
        dataStart += 2;
    }
    f.data.assign(bytes + dataStart, bytes + pos + count);
    // Tested last, so the frame is complete even when parity fails. Preambles are left out: the
    // short request 02 80 00 00 has check byte 0x82.
    if (LongitudinalParity(bytes + start, size - start - 1) != bytes[size - 1])
        r.error = FrameError::BadParity;
    return r;
}

std::optional<std::vector<uint8_t>> BuildFrame(const Frame& f)
{
    const size_t statusBytes = f.HasStatus() ? 2 : 0;
    // The one-byte count includes the status, leaving an answer at most 253 data bytes. Zero or
    // one preamble passes here, although ParseFrame rejects such a frame.
    if (f.preambles < 0 || f.preambles > 255 || f.data.size() + statusBytes > 255)
        return std::nullopt;
    // Checks the address form in use; a larger value would spill into the master and burst bits it
    // is combined with.
    if (f.longAddress ? f.address.manufacturerId > kAddressMask : f.pollAddress > kMaxPollAddress)
        return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(f.preambles), kPreamble);
    out.reserve(out.size() + 9 + statusBytes + f.data.size());
    const size_t start = out.size();
    out.push_back(static_cast<uint8_t>((f.longAddress ? kLongAddressBit : 0) | static_cast<uint8_t>(f.type)));
    const uint8_t bits = static_cast<uint8_t>((f.primaryMaster ? kMasterBit : 0) | (f.burst ? kBurstBit : 0));
    if (f.longAddress) {
        out.push_back(bits | f.address.manufacturerId);
        out.push_back(f.address.deviceType);
        out.insert(out.end(), f.address.deviceId.begin(), f.address.deviceId.end());
    } else {
        out.push_back(bits | f.pollAddress);
    }
    out.push_back(f.command);
    out.push_back(static_cast<uint8_t>(f.data.size() + statusBytes));
    if (statusBytes) {
        out.push_back(f.responseCode);
        out.push_back(f.deviceStatus);
    }
    out.insert(out.end(), f.data.begin(), f.data.end());
    out.push_back(LongitudinalParity(out.data() + start, out.size() - start));
    return out;
}

// Index 11 is the last byte read, hence the minimum of 12. Masking, such as 0xE6 to 0x26, yields
// an id that BuildFrame accepts.
std::optional<LongAddress> LongAddressFromIdentity(const std::vector<uint8_t>& data)
{
    // byte 0 254, bytes 1-2 expanded device type, bytes 9-11 device id
    if (data.size() < 12)
        return std::nullopt;
    LongAddress a;
    a.manufacturerId = data[1] & kAddressMask;
    a.deviceType = data[2];
    a.deviceId = {data[9], data[10], data[11]};
    return a;
}

// Ten request and twenty answer bytes give (10 + 20 + 20) * 11 = 550 bits, about 0.46 s.
uint64_t TransactionBits(size_t requestBytes, size_t answerBytes)
{
    return (static_cast<uint64_t>(requestBytes) + answerBytes + kGapCharacters) * kBitsPerCharacter;
}

}  // namespace devsim::hart
