/*
 * Turns each request into HART frame bytes, passes them to the simulated device and judges the
 * reply against the request. Identify and Transact only fill in the frame; Exchange does the
 * sending, checking and wire-time count for both. Identify stores the address that Transact puts
 * in its frames, so it has to succeed first. The running bit total also serves as the clock of the
 * trace lines.
 */
#include "frame/channel/hartlink.h"

#include <cstdio>

#include "frame/channel/commxml.h"

namespace orvframe {

namespace hart = devsim::hart;

HartAnswer HartLink::Identify(uint8_t pollAddress)
{
    hart::Frame f;
    f.preambles = preambles;
    f.primaryMaster = primaryMaster;
    f.pollAddress = pollAddress;
    f.command = 0;
    HartAnswer a = Exchange(f);
    // The address is replaced only by a clean identity answer; after a failed one, an address
    // found earlier stays as it was.
    if (a.kind == HartAnswer::Kind::Answer && !a.commError && a.responseCode == 0) {
        if (auto address = hart::LongAddressFromIdentity(a.data)) {
            m_address = *address;
            m_hasAddress = true;
        } else {
            a.kind = HartAnswer::Kind::BadFrame;
            a.problem = "the identity answer is too short for a long address";
        }
    }
    return a;
}

HartAnswer HartLink::Transact(uint8_t command, const std::vector<uint8_t>& data)
{
    hart::Frame f;
    f.preambles = preambles;
    f.primaryMaster = primaryMaster;
    f.longAddress = true;
    f.address = m_address;
    f.command = command;
    f.data = data;
    return Exchange(f);
}

HartAnswer HartLink::Exchange(const hart::Frame& request)
{
    HartAnswer a;
    const std::optional<std::vector<uint8_t>> bytes = hart::BuildFrame(request);
    // This return comes before the counters and the trace, so such a request leaves no mark on the
    // wire time.
    if (!bytes) {
        a.kind = HartAnswer::Kind::BadFrame;
        a.problem = "the request cannot be framed";
        return a;
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, "cmd %u", request.command);
    const uint64_t start = m_totalBits;
    Trace('>', start, *bytes, tail);

    const std::optional<std::vector<uint8_t>> reply = m_device.HandleFrame(*bytes);
    ++m_transactions;
    // A silent device still costs wire time: the transaction is counted with a reply of 0 bytes.
    a.wireBits = hart::TransactionBits(bytes->size(), reply ? reply->size() : 0);
    m_lastBits = a.wireBits;
    m_totalBits += a.wireBits;
    if (!reply) {
        a.kind = HartAnswer::Kind::NoAnswer;
        return a;
    }

    const hart::ParseResult parsed = hart::ParseFrame(*reply);
    const hart::Frame& f = parsed.frame;
    // The first check that fails names the problem. Addresses are compared in the form the request
    // used, long or polling.
    if (!parsed.ok())
        a.problem = hart::FrameErrorText(parsed.error);
    else if (f.type != hart::FrameType::Response)
        a.problem = "not an answer frame";
    else if (f.longAddress != request.longAddress ||
             (f.longAddress ? !(f.address == request.address) : f.pollAddress != request.pollAddress))
        a.problem = "an answer from another address";
    else if (f.primaryMaster != request.primaryMaster)
        a.problem = "an answer to the other master";
    else if (f.command != request.command)
        a.problem = "an answer to another command";

    // After a parity error the command number is still shown in the trace; after other parse
    // errors it is left out.
    const bool complete = parsed.ok() || parsed.error == hart::FrameError::BadParity;
    if (!a.problem.empty()) {
        a.kind = HartAnswer::Kind::BadFrame;
        std::string t = complete ? "cmd " + std::to_string(f.command) + " " : std::string();
        Trace('<', start + bytes->size() * hart::kBitsPerCharacter, *reply, t + "bad: " + a.problem);
        return a;
    }
    a.kind = HartAnswer::Kind::Answer;
    a.commError = (f.responseCode & hart::kCommError) != 0;
    a.responseCode = f.responseCode;
    a.deviceStatus = f.deviceStatus;
    a.burst = f.burst;
    a.data = f.data;
    std::snprintf(tail, sizeof tail, a.commError ? "cmd %u comm 0x%02X" : "cmd %u rc %u", f.command, f.responseCode);
    Trace('<', start + bytes->size() * hart::kBitsPerCharacter, *reply, tail);
    return a;
}

void HartLink::Trace(char direction, uint64_t atBits, const std::vector<uint8_t>& bytes, const std::string& tail) const
{
    if (!m_trace)
        return;
    // Whole milliseconds, rounded down: an answer that starts 10 characters after bit 0 is at 110
    // bits, and 110 * 1000 / 1200 gives 91.
    const unsigned long long ms = atBits * 1000 / hart::kBitRate;
    std::string line(1, direction);
    line += " " + std::to_string(ms) + " " + HexBytes(bytes) + " " + tail;
    m_trace(line);
}

}  // namespace orvframe
