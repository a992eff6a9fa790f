// The simulated transmitter's own cost per HART transaction, against the transaction's time on
// the wire: what it adds to a framework measured in wire time.
#include <benchmark/benchmark.h>

#include "devsim/devsim.h"
#include "platform/win32/clock.h"

namespace {

using devsim::Bytes;

// The member order matters: scoped refers to clock, and the simulator is created after both and
// destroyed before either.
struct Rig {
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    std::unique_ptr<devsim::Devsim> sim = devsim::Devsim::Create(devsim::Bus::Hart, ORV_PRODUCT_DIR);

    Bytes Request(uint8_t command, Bytes data = {})
    {
        devsim::hart::Frame f;
        f.longAddress = true;
        f.address = sim->LongAddress();
        f.command = command;
        f.data = std::move(data);
        return *devsim::hart::BuildFrame(f);
    }
};

void Transaction(benchmark::State& state, uint8_t command, Bytes data)
{
    Rig rig;
    // Checked before Request, which reads the simulator's long address.
    if (!rig.sim) {
        state.SkipWithError("no product folder");
        return;
    }
    // Built once outside the loop, so only the handling of the frame is timed.
    const Bytes request = rig.Request(command, std::move(data));
    uint64_t bits = 0;
    for (auto _ : state) {
        auto reply = rig.sim->HandleFrame(request);
        benchmark::DoNotOptimize(reply);
        bits += rig.sim->LastWireBits();
    }
    // Derived from the bits counted, not from a measured time, so it is the same on a slow and a
    // fast machine; the mean is per transaction.
    state.counters["wire_seconds_per_transaction"] =
        devsim::hart::BitsToSeconds(bits) / static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time, which makes this transactions per second of computing.
    state.counters["transactions"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

void BM_ReadDynamicValues(benchmark::State& state) { Transaction(state, 3, {}); }
void BM_ReadDisplacerData(benchmark::State& state) { Transaction(state, 143, {}); }
void BM_WriteTag(benchmark::State& state)
{
    // Three bytes hold four six-bit blanks, so the 18 bytes give 24 characters: 8 of tag and 16 of
    // descriptor. Three date bytes bring the data to 21.
    Bytes tag;
    for (int i = 0; i < 6; ++i)
        tag.insert(tag.end(), {0x82, 0x08, 0x20});  // packed blanks
    tag.insert(tag.end(), {16, 5, 118});
    Transaction(state, 18, tag);
}

}  // namespace

BENCHMARK(BM_ReadDynamicValues);
BENCHMARK(BM_ReadDisplacerData);
BENCHMARK(BM_WriteTag);
