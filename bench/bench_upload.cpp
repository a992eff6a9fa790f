// A full upload of the HART connect upload list over the frame's channel to the simulated
// transmitter. transactions_per_minimum: transactions sent per command the description needs
// for the list (1.00 at best); cpu_per_wire_time: CPU time per transaction (framework, channel
// and transmitter together) over that transaction's simulated wire time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devsim/devsim.h"
#include "frame/channel/devicechannel.h"
#include "framework/comm/devcomm.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/win32/clock.h"

namespace {

const char* const kUploadList[] = {"SENPLT",     "SERNO",  "MODELCODE", "WPROTECT", "TAGNMB",
                                   "FW_REV_EXT", "FINASS", "REVMIN",    "DIAGER",   "NUMPAIRS",
                                   "TAGNMBL",    "CONFIGMODE", "LCURRMODE", "ALMLEVEL"};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_HartUploadList(benchmark::State& state)
{
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped(clock);
    std::string error;
    std::shared_ptr<devsim::Devsim> sim = devsim::Devsim::Create(devsim::Bus::Hart, ORV_PRODUCT_DIR, &error);
    OrvFDT::FDTXmtrDoc doc;
    if (!sim || !doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml")) {
        state.SkipWithError("no product folder");
        return;
    }
    OrvFDT::DevCmdSet& set = *doc.GetCmdSet();
    set.SetBusCategory(bcHart);
    set.SetPollingAddress(sim->PollAddress());
    orvframe::DeviceChannel* raw = nullptr;
    orvframe::DeviceChannel::Create(sim, orvframe::DeviceChannelOptions{}, &raw);
    CComPtr<orvframe::DeviceChannel> channel;
    channel.Attach(raw);
    set.Comm().SetChannel(channel, nullptr);
    if (!set.Comm().Connect()) {
        state.SkipWithError(set.Comm().LastMessage().GetString());
        return;
    }
    std::vector<CString> names(std::begin(kUploadList), std::end(kUploadList));
    // The fewest commands: each name's read command, counted once.
    std::set<const OrvFDT::DevCmd*> commands;
    for (const CString& n : names)
        if (const OrvFDT::DevParam* p = set.GetParameter(n.GetString()); p && p->readcommand())
            commands.insert(p->readcommand());
    const size_t minimum = commands.size();

    uint64_t transactions = 0;
    double wire = 0, cpu = 0;
    for (auto _ : state) {
        const uint64_t t0 = channel->Transactions();
        const double w0 = channel->WireSeconds();
        const double c0 = CpuSeconds();
        if (!set.Comm().Upload(names, OrvFDT::DevTransferRule::Named)) {
            state.SkipWithError(set.Comm().LastMessage().GetString());
            break;
        }
        cpu += CpuSeconds() - c0;
        wire += channel->WireSeconds() - w0;
        transactions += channel->Transactions() - t0;
    }
    set.Comm().SetChannel(nullptr, nullptr);
    if (transactions == 0 || minimum == 0)
        return;
    const double uploads = static_cast<double>(state.iterations());
    state.counters["transactions_per_minimum"] = static_cast<double>(transactions) / uploads / static_cast<double>(minimum);
    state.counters["cpu_per_wire_time"] = (cpu / static_cast<double>(transactions)) / (wire / static_cast<double>(transactions));
}
BENCHMARK(BM_HartUploadList)->Unit(benchmark::kMillisecond);

}  // namespace
