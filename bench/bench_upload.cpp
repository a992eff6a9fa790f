// Uploads over the frame's channel to the simulated transmitter, HART and Beamlink2: the connect
// upload list, the full upload (blocking, and in the background: one transaction per turn of the
// message queue) and random name lists of 2, 5, 20 and 60 names (a fixed seed).
// transactions: requests per run. transactions_per_minimum: requests per command that the lists
// need at the fewest (1.00 at best). That minimum is found here on its own, by exhaustive search
// over the command table for the names asked, counting only the commands the device's checks
// allow that send no request data of their own; fewest_commands: that minimum, added up over the
// lists of one run. cpu_per_wire_time: CPU time per transaction (framework, channel and
// transmitter together) over that transaction's simulated wire time. On FOUNDATION Fieldbus H1
// one access carries one parameter, so the ratio is 1 by construction and not measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "devsim/devsim.h"
#include "frame/channel/devicechannel.h"
#include "framework/comm/devcomm.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/model/devcmdset.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"

namespace {

using OrvFDT::DevCmd;
using OrvFDT::DevCmdField;
using OrvFDT::DevCmdSet;
using OrvFDT::DevParam;

const char* const kConnectList[] = {"SENPLT",     "SERNO",  "MODELCODE", "WPROTECT", "TAGNMB",
                                    "FW_REV_EXT", "FINASS", "REVMIN",    "DIAGER",   "NUMPAIRS",
                                    "TAGNMBL",    "CONFIGMODE", "LCURRMODE", "ALMLEVEL"};

enum class List { Connect, Full, FullBackground, Random2, Random5, Random20, Random60 };

constexpr int kRandomLists = 40;
constexpr unsigned kSeed = 26;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- the fewest commands, by exhaustive search -----------------------------------------------

// Whether a read may send the command: the device's checks allow it, and its request holds
// nothing but constants.
bool Allowed(OrvFDT::DevComm& comm, DevCmd* cmd)
{
    for (const DevCmdField& f : cmd->requestlayout())
        if (f.kind != DevCmdField::Const)
            return false;
    return comm.CommandInUse(cmd);
}

bool CarriesInReply(const DevCmd& cmd, const DevParam* p)
{
    for (const DevCmdField& f : cmd.replylayout())
        if (f.kind == DevCmdField::Param && f.param == p)
            return true;
    return false;
}

// Tries every combination of k of the commands, k = 0, 1, ...: the first k that covers.
bool AnyCover(const std::vector<std::vector<bool>>& carries, size_t names, size_t k, size_t from,
              std::vector<int>& covered)
{
    if (k == 0)
        return std::all_of(covered.begin(), covered.end(), [](int n) { return n > 0; });
    for (size_t c = from; c + k <= carries.size(); ++c) {
        for (size_t n = 0; n < names; ++n)
            covered[n] += carries[c][n];
        const bool found = AnyCover(carries, names, k - 1, c + 1, covered);
        for (size_t n = 0; n < names; ++n)
            covered[n] -= carries[c][n];
        if (found)
            return true;
    }
    return false;
}

// The fewest allowed commands whose replies carry every name that some allowed command carries.
// A command that is the only one to carry a name is in every cover and is taken first; the
// rest is searched exhaustively.
size_t Minimum(DevCmdSet& set, const std::vector<CString>& names)
{
    const OrvFDT::DevDescription* d = set.description();
    std::vector<DevCmd*> allowed;
    for (const auto& cmd : d->commands)
        if (Allowed(set.Comm(), cmd.get()))
            allowed.push_back(cmd.get());
    std::set<const DevParam*> asked;
    bool statusOnly = false;
    for (const CString& n : names) {
        const DevParam* p = set.GetParameter(n.GetString());
        if (!p || p->isdtmonly())
            continue;
        // The two status bytes come with every answer.
        if (p->name() == d->responseCodeParam || p->name() == d->deviceStatusParam) {
            statusOnly = statusOnly || std::find(allowed.begin(), allowed.end(), p->readcommand()) != allowed.end();
            continue;
        }
        for (DevCmd* cmd : allowed)
            if (CarriesInReply(*cmd, p)) {
                asked.insert(p);
                break;
            }
    }
    if (asked.empty())
        return statusOnly ? 1 : 0;
    std::set<const DevCmd*> forced;
    for (const DevParam* p : asked) {
        const DevCmd* only = nullptr;
        int count = 0;
        for (DevCmd* cmd : allowed)
            if (CarriesInReply(*cmd, p)) {
                only = cmd;
                ++count;
            }
        if (count == 1)
            forced.insert(only);
    }
    std::vector<const DevParam*> rest;
    for (const DevParam* p : asked)
        if (std::none_of(forced.begin(), forced.end(), [&](const DevCmd* c) { return CarriesInReply(*c, p); }))
            rest.push_back(p);
    std::vector<std::vector<bool>> carries;
    for (DevCmd* cmd : allowed) {
        if (forced.count(cmd))
            continue;
        std::vector<bool> row(rest.size());
        bool any = false;
        for (size_t n = 0; n < rest.size(); ++n)
            any |= row[n] = CarriesInReply(*cmd, rest[n]);
        if (any)
            carries.push_back(std::move(row));
    }
    std::vector<int> covered(rest.size(), 0);
    for (size_t k = 0; k <= carries.size(); ++k)
        if (AnyCover(carries, rest.size(), k, 0, covered))
            return forced.size() + k;
    return forced.size() + carries.size();
}

// ---- the uploads ---------------------------------------------------------------------------

const char* DescriptionFile(devsim::Bus bus)
{
    return bus == devsim::Bus::Beamlink2 ? ORV_PRODUCT_DIR "/qlm730beamlink2devparameter.xml"
                                         : ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml";
}

std::vector<std::vector<CString>> Lists(DevCmdSet& set, List list)
{
    std::vector<CString> readable;
    for (int i = 0, n = set.GetParameterCount(); i < n; ++i)
        if (const DevParam* p = set.GetParameterAt(i); p->readcommand() && !p->isdtmonly())
            readable.push_back(p->name());
    switch (list) {
    case List::Connect: return {std::vector<CString>(std::begin(kConnectList), std::end(kConnectList))};
    case List::Full:
    case List::FullBackground: {
        // What UploadAll reads: every parameter the device is asked for on a full upload.
        std::vector<CString> all;
        for (int i = 0, n = set.GetParameterCount(); i < n; ++i)
            if (const DevParam* p = set.GetParameterAt(i); p->isreadable() && p->uploadbehaviour() == uploadEveryTime)
                all.push_back(p->name());
        return {all};
    }
    default: break;
    }
    const size_t size = list == List::Random2 ? 2 : list == List::Random5 ? 5 : list == List::Random20 ? 20 : 60;
    std::mt19937 random(kSeed + static_cast<unsigned>(size));
    std::vector<std::vector<CString>> out;
    for (int i = 0; i < kRandomLists; ++i) {
        std::vector<CString> names = readable;
        std::shuffle(names.begin(), names.end(), random);
        names.resize(std::min(size, names.size()));
        out.push_back(std::move(names));
    }
    return out;
}

void BM_Upload(benchmark::State& state, devsim::Bus bus, List list)
{
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped(clock);
    std::string error;
    std::shared_ptr<devsim::Devsim> sim = devsim::Devsim::Create(bus, ORV_PRODUCT_DIR, &error);
    OrvFDT::FDTXmtrDoc doc;
    if (!sim || !doc.LoadDeviceDescription(DescriptionFile(bus))) {
        state.SkipWithError("no product folder");
        return;
    }
    DevCmdSet& set = *doc.GetCmdSet();
    set.SetBusCategory(static_cast<BusCategory>(bus));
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
    const std::vector<std::vector<CString>> lists = Lists(set, list);
    size_t minimum = 0;
    for (const auto& names : lists)
        minimum += Minimum(set, names);
    auto upload = [&](const std::vector<CString>& names) {
        switch (list) {
        case List::Full: return set.Comm().UploadAll();
        case List::FullBackground:
            doc.InitialDeviceParametersLoad();
            while (doc.IOWaiting())
                orvplat::PumpFor(set.Comm().Options().backgroundGapMs);
            return doc.GetCommErrorMessage().IsEmpty();
        default: return set.Comm().Upload(names, OrvFDT::DevTransferRule::Named);
        }
    };

    uint64_t transactions = 0;
    double wire = 0, cpu = 0;
    for (auto _ : state) {
        const uint64_t t0 = channel->Transactions();
        const double w0 = channel->WireSeconds();
        const double c0 = CpuSeconds();
        for (const auto& names : lists)
            if (!upload(names)) {
                state.SkipWithError(set.Comm().LastMessage().GetString());
                set.Comm().SetChannel(nullptr, nullptr);
                return;
            }
        cpu += CpuSeconds() - c0;
        wire += channel->WireSeconds() - w0;
        transactions += channel->Transactions() - t0;
    }
    set.Comm().SetChannel(nullptr, nullptr);
    if (transactions == 0 || minimum == 0)
        return;
    const double uploads = static_cast<double>(state.iterations());
    state.counters["transactions"] = static_cast<double>(transactions) / uploads;
    state.counters["transactions_per_minimum"] = static_cast<double>(transactions) / uploads / static_cast<double>(minimum);
    state.counters["cpu_per_wire_time"] = cpu / wire;
    state.counters["fewest_commands"] = static_cast<double>(minimum);
}

BENCHMARK_CAPTURE(BM_Upload, hart_connect_list, devsim::Bus::Hart, List::Connect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_full, devsim::Bus::Hart, List::Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_full_background, devsim::Bus::Hart, List::FullBackground)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_random_2, devsim::Bus::Hart, List::Random2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_random_5, devsim::Bus::Hart, List::Random5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_random_20, devsim::Bus::Hart, List::Random20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, hart_random_60, devsim::Bus::Hart, List::Random60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_connect_list, devsim::Bus::Beamlink2, List::Connect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_full, devsim::Bus::Beamlink2, List::Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_full_background, devsim::Bus::Beamlink2, List::FullBackground)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_random_2, devsim::Bus::Beamlink2, List::Random2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_random_5, devsim::Bus::Beamlink2, List::Random5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_random_20, devsim::Bus::Beamlink2, List::Random20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, beamlink2_random_60, devsim::Bus::Beamlink2, List::Random60)->Unit(benchmark::kMillisecond);

}  // namespace
