// Uploads over the frame's channel to the simulated transmitter: the HART connect upload list,
// and the whole data set both blocking and in the background (one transaction per turn of the
// message queue). transactions: requests per upload; transactions_per_minimum: requests per
// command the description needs (1.00 at best); cpu_per_wire_time: CPU time per transaction
// (framework, channel and transmitter together) over that transaction's simulated wire time.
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
#include "platform/win32/window.h"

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

// A document connected to the simulated HART transmitter on a virtual clock.
struct Connection {
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    std::shared_ptr<devsim::Devsim> sim;
    OrvFDT::FDTXmtrDoc doc;
    CComPtr<orvframe::DeviceChannel> channel;
    std::string error;

    Connection()
    {
        sim = devsim::Devsim::Create(devsim::Bus::Hart, ORV_PRODUCT_DIR, &error);
        if (!sim || !doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml")) {
            error = "no product folder";
            return;
        }
        set().SetBusCategory(bcHart);
        set().SetPollingAddress(sim->PollAddress());
        orvframe::DeviceChannel* raw = nullptr;
        orvframe::DeviceChannel::Create(sim, orvframe::DeviceChannelOptions{}, &raw);
        channel.Attach(raw);
        set().Comm().SetChannel(channel, nullptr);
        if (!set().Comm().Connect())
            error = set().Comm().LastMessage().GetString();
    }
    ~Connection() { set().Comm().SetChannel(nullptr, nullptr); }
    OrvFDT::DevCmdSet& set() { return *doc.GetCmdSet(); }
};

// Runs 'upload' once per iteration and reports its requests, against 'minimum' commands.
template <class Upload>
void Measure(benchmark::State& state, Connection& c, size_t minimum, Upload upload)
{
    if (!c.error.empty()) {
        state.SkipWithError(c.error.c_str());
        return;
    }
    uint64_t transactions = 0;
    double wire = 0, cpu = 0;
    for (auto _ : state) {
        const uint64_t t0 = c.channel->Transactions();
        const double w0 = c.channel->WireSeconds();
        const double c0 = CpuSeconds();
        if (!upload()) {
            state.SkipWithError(c.set().Comm().LastMessage().GetString());
            return;
        }
        cpu += CpuSeconds() - c0;
        wire += c.channel->WireSeconds() - w0;
        transactions += c.channel->Transactions() - t0;
    }
    if (transactions == 0 || minimum == 0)
        return;
    const double uploads = static_cast<double>(state.iterations());
    state.counters["transactions"] = static_cast<double>(transactions) / uploads;
    state.counters["transactions_per_minimum"] = static_cast<double>(transactions) / uploads / static_cast<double>(minimum);
    state.counters["cpu_per_wire_time"] = cpu / wire;
}

void BM_HartUploadList(benchmark::State& state)
{
    Connection c;
    std::vector<CString> names(std::begin(kUploadList), std::end(kUploadList));
    // The fewest commands: each name's read command, counted once.
    std::set<const OrvFDT::DevCmd*> commands;
    for (const CString& n : names)
        if (c.error.empty())
            if (const OrvFDT::DevParam* p = c.set().GetParameter(n.GetString()); p && p->readcommand())
                commands.insert(p->readcommand());
    Measure(state, c, commands.size(),
            [&] { return c.set().Comm().Upload(names, OrvFDT::DevTransferRule::Named); });
}
BENCHMARK(BM_HartUploadList)->Unit(benchmark::kMillisecond);

// The whole data set; the minimum is the plan (each command once).
size_t DataSetCommands(Connection& c)
{
    if (!c.error.empty())
        return 0;
    std::vector<CString> names;
    for (int i = 0; i < c.set().GetParameterCount(); ++i)
        names.push_back(c.set().GetParameterAt(i)->name());
    return c.set().Comm().PlanUpload(names, OrvFDT::DevTransferRule::Behaviour).size();
}

void BM_HartDataSetBlocking(benchmark::State& state)
{
    Connection c;
    Measure(state, c, DataSetCommands(c), [&] { return c.set().Comm().UploadAll(); });
}
BENCHMARK(BM_HartDataSetBlocking)->Unit(benchmark::kMillisecond);

void BM_HartDataSetBackground(benchmark::State& state)
{
    Connection c;
    Measure(state, c, DataSetCommands(c), [&] {
        c.doc.InitialDeviceParametersLoad();
        while (c.doc.IOWaiting())
            orvplat::PumpFor(c.set().Comm().Options().backgroundGapMs);
        return c.doc.GetCommErrorMessage().IsEmpty();
    });
}
BENCHMARK(BM_HartDataSetBackground)->Unit(benchmark::kMillisecond);

}  // namespace
