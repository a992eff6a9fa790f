// HART frames from outside: the parser must refuse or take any bytes without reading beyond
// them, a frame it takes must build back to the same bytes, and the simulated transmitter must
// carry out any request (the input as command and data to its own address) and answer with a
// well-formed frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "devsim/devsim.h"
#include "devsim/hartframe.h"

using devsim::Bytes;
namespace hart = devsim::hart;

namespace {

devsim::Devsim& Device()
{
    // One device for the whole run; its state wanders with the inputs, as a real one's would.
    static std::unique_ptr<devsim::Devsim> sim = [] {
        devsim::Options options;
        options.enforceCommandDelays = false;
        auto s = devsim::Devsim::Create(devsim::Bus::Hart, ORV_PRODUCT_DIR, nullptr, options);
        if (!s)
            std::abort();
        return s;
    }();
    return *sim;
}

void ExpectWellFormed(const std::optional<Bytes>& reply)
{
    if (reply && !hart::ParseFrame(*reply).ok())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const hart::ParseResult parsed = hart::ParseFrame(data, size);
    if (parsed.ok() && parsed.frame.preambles <= 255) {
        auto rebuilt = hart::BuildFrame(parsed.frame);
        if (!rebuilt || *rebuilt != Bytes(data, data + size))
            std::abort();
    }

    devsim::Devsim& sim = Device();
    ExpectWellFormed(sim.HandleFrame(Bytes(data, data + size)));
    if (size == 0)
        return 0;

    hart::Frame request;
    request.longAddress = true;
    request.address = sim.LongAddress();
    request.primaryMaster = (data[0] & 0x80) == 0;
    if (data[0] & 0x40) {
        // secure commands need the offline factory mode
        hart::Frame mode = request;
        mode.command = 211;
        mode.data = {devsim::kModeOfflineFactory, 0};
        ExpectWellFormed(sim.HandleFrame(*hart::BuildFrame(mode)));
    }
    if (size >= 2) {
        request.command = data[1];
        request.data.assign(data + 2, data + std::min<size_t>(size, 2 + 255));
        auto bytes = hart::BuildFrame(request);
        if (!bytes)
            std::abort();
        ExpectWellFormed(sim.HandleFrame(*bytes));
    }
    return 0;
}
