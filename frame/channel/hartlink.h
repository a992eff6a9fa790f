// The frame's HART master on the simulated transmitter: each transaction goes out as a real
// frame (command 0 in a short frame to the polling address, every other command in a long
// frame to the address command 0 answered with), the answer frame is parsed and checked
// against the request, and the wire time is kept at 1200 bit/s with 11-bit characters.
// Beamlink2 uses the same framing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devsim/devsim.h"

namespace orvframe {

struct HartAnswer {
    enum class Kind {
        Answer,    // a well-formed answer to the request
        NoAnswer,  // the device stayed silent
        BadFrame,  // something came back that is no answer to the request
    };
    Kind kind = Kind::NoAnswer;
    std::string problem;  // BadFrame: what was wrong with it
    bool commError = false;   // the first status byte reports a communication error in the request
    uint8_t responseCode = 0;  // the first status byte (the communication error bits when commError)
    uint8_t deviceStatus = 0;
    bool burst = false;        // the device's burst-mode bit in the answer's address
    std::vector<uint8_t> data; // after the status bytes; empty for status-only answers
    uint64_t wireBits = 0;     // this transaction on the wire, the gap included
};

// One line per frame: direction ('>' to the device, '<' from it), the simulated time in ms at
// the frame's first preamble, the frame bytes in hex, the command and, in answers, the
// response code ("rc"), the communication error byte ("comm") or what was wrong ("bad: ...").
using TraceHook = std::function<void(const std::string& line)>;

class HartLink {
public:
    explicit HartLink(devsim::Devsim& device) : m_device(device) {}

    bool primaryMaster = true;
    int preambles = 5;

    // Command 0 in a short frame; a good answer sets the long address.
    HartAnswer Identify(uint8_t pollAddress);
    // A long-frame transaction; Identify must have found the device.
    HartAnswer Transact(uint8_t command, const std::vector<uint8_t>& data);

    bool HasAddress() const { return m_hasAddress; }
    const devsim::hart::LongAddress& Address() const { return m_address; }

    void SetTrace(TraceHook hook) { m_trace = std::move(hook); }
    uint64_t Transactions() const { return m_transactions; }
    uint64_t TotalWireBits() const { return m_totalBits; }
    uint64_t LastWireBits() const { return m_lastBits; }

private:
    HartAnswer Exchange(const devsim::hart::Frame& request);
    void Trace(char direction, uint64_t atBits, const std::vector<uint8_t>& bytes, const std::string& tail) const;

    devsim::Devsim& m_device;
    bool m_hasAddress = false;
    devsim::hart::LongAddress m_address;
    TraceHook m_trace;
    uint64_t m_transactions = 0;
    uint64_t m_totalBits = 0;
    uint64_t m_lastBits = 0;
};

}  // namespace orvframe
