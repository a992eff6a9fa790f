// HART frames on the wire (asynchronous FSK framing): preambles, delimiter, short or long
// address, command, byte count, data and the longitudinal parity. Beamlink2 uses the same
// framing. Parsing is strict: every count is checked against the bytes at hand and nothing is
// read beyond them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace devsim::hart {

// Wire timing: 1200 bit/s, 11 bits per character (start, 8 data, odd parity, stop).
inline constexpr uint32_t kBitRate = 1200;
inline constexpr uint32_t kBitsPerCharacter = 11;
// Per transaction, the slave's turnaround plus the bus idle time before the next request,
// in character times (20 characters = 220 bits, about 183 ms).
inline constexpr uint32_t kGapCharacters = 20;

inline constexpr uint8_t kPreamble = 0xFF;
inline constexpr int kMinPreambles = 2;   // what a receiver needs to synchronise
inline constexpr int kMaxPollAddress = 63;

// Delimiter frame types (bits 0-2).
enum class FrameType : uint8_t { Burst = 1, Request = 2, Response = 6 };

// First status byte of an answer with bit 7 set: a communication error in the request.
inline constexpr uint8_t kCommError = 0x80;
inline constexpr uint8_t kCommParityError = 0x40;
inline constexpr uint8_t kCommOverrunError = 0x20;
inline constexpr uint8_t kCommFramingError = 0x10;
inline constexpr uint8_t kCommChecksumError = 0x08;
inline constexpr uint8_t kCommBufferOverflow = 0x02;

// The unique (long) address. In the first byte only the low six bits belong to the address;
// the frame adds the master and burst bits. From command 0's answer: the expanded device type
// (high byte's low six bits, low byte) and the three-byte device id.
struct LongAddress {
    uint8_t manufacturerId = 0;  // six bits
    uint8_t deviceType = 0;
    std::array<uint8_t, 3> deviceId{};
    bool operator==(const LongAddress&) const = default;
};

struct Frame {
    FrameType type = FrameType::Request;
    int preambles = 5;
    bool longAddress = false;
    bool primaryMaster = true;
    bool burst = false;          // burst-mode bit of the address (slave frames)
    uint8_t pollAddress = 0;     // short frames
    LongAddress address;         // long frames
    uint8_t command = 0;
    // Answers and burst frames: the two status bytes that open the data.
    uint8_t responseCode = 0;
    uint8_t deviceStatus = 0;
    std::vector<uint8_t> data;   // after the status bytes in answers and burst frames

    bool HasStatus() const { return type != FrameType::Request; }
};

enum class FrameError {
    None,
    Truncated,           // the bytes end before the byte count (or there is nothing but preambles)
    TooFewPreambles,     // fewer than kMinPreambles before the delimiter
    BadDelimiter,        // not a burst, request or answer delimiter
    UnsupportedDelimiter,// expansion bytes or a physical layer other than asynchronous FSK
    ByteCount,           // the byte count disagrees with the bytes that follow
    StatusMissing,       // an answer with fewer than the two status bytes
    BadParity,           // the longitudinal parity does not match
};

const char* FrameErrorText(FrameError e);

struct ParseResult {
    FrameError error = FrameError::None;
    // Filled as far as it was read; complete when error is None or BadParity.
    Frame frame;
    bool ok() const { return error == FrameError::None; }
};

ParseResult ParseFrame(const uint8_t* bytes, size_t size);
inline ParseResult ParseFrame(const std::vector<uint8_t>& bytes)
{
    return ParseFrame(bytes.data(), bytes.size());
}

// The frame's bytes; nullopt when it cannot be framed (data beyond the byte count, a poll
// address or manufacturer id that does not fit six bits, preambles out of 0..255).
std::optional<std::vector<uint8_t>> BuildFrame(const Frame& f);

// XOR of the bytes.
uint8_t LongitudinalParity(const uint8_t* bytes, size_t size);

// The long address from command 0's answer data (without the status bytes).
std::optional<LongAddress> LongAddressFromIdentity(const std::vector<uint8_t>& data);

// Bits on the wire of one transaction: request and answer characters plus the gap.
// An unanswered request counts its own characters and the gap.
uint64_t TransactionBits(size_t requestBytes, size_t answerBytes);
inline double BitsToSeconds(uint64_t bits) { return static_cast<double>(bits) / kBitRate; }

}  // namespace devsim::hart
