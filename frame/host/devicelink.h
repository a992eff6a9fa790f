// The frame's link to the device a DTM instance talks to: the communication channel the frame
// hands to IDtm::SetCommunication, over the built-in simulated transmitter, with the faults
// asked for on the command line, the bus trace and the progress lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "frame/host/catalog.h"
#include "frame/host/commandline.h"

namespace orvframe {

struct LinkOptions {
    const Bus* bus = nullptr;
    std::string productFolder;  // holds the device descriptions (…/sdrx730)
    std::vector<FaultRequest> faults;
    std::string variant;       // the simulated transmitter's default file: 734SA or 734SB ("" its own)
    bool factoryMode = false;  // it starts in off-line factory mode
    std::vector<std::string> statusValues;  // "NAME=VALUE" (devsim::Devsim::ApplyStatusSetting)
    bool trace = false;     // one line per frame to err
    bool progress = false;  // "transaction k ..." lines to err, with the DTM's progress text
    FILE* err = stderr;
};

class DeviceLink {
public:
    // Null with *error when there is no device on that bus.
    static std::unique_ptr<DeviceLink> Open(const LinkOptions& options, std::string& error);
    virtual ~DeviceLink() = default;

    virtual IFdtCommunication* Communication() = 0;
    // What went wrong on the link, to follow a DTM's failure: the channel's last failed
    // transaction with its response code and text, and the fault that was asked for; or "".
    virtual std::string Explain() const = 0;
    // Transactions the link carried so far.
    virtual uint64_t Transactions() const = 0;
    // The parameters the device took from write requests, in their order.
    virtual std::vector<std::string> WrittenParameters() const = 0;
    // The progress the DTM shows ("Reading parameters from the device: 3 of 40"), which the
    // progress lines of the transactions carry from now on; "" for none.
    virtual void SetProgress(const std::string& text) = 0;
};

}  // namespace orvframe
