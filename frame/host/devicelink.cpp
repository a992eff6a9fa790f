/*
 * Opens a simulated transmitter for the chosen bus and wraps the channel to it as the link a DTM
 * talks through. Opening goes in steps: create the device, set its mode and status values, make
 * the channel, hand both to the link; a step that fails sets the error text and returns null. From
 * then on the channel's trace callback drives the link. Request lines advance the transaction
 * count and can switch on a fault, while the other lines print the progress.
 */
#include "frame/host/devicelink.h"

#include <cstring>

#include "frame/channel/devicechannel.h"

namespace orvframe {

namespace {

// A name that matches none of the cases, a misspelt one included, becomes NoAnswer rather than an
// error.
devsim::FaultKind KindOf(const std::string& name)
{
    if (name == "busy")
        return devsim::FaultKind::Busy;
    if (name == "delayed")
        return devsim::FaultKind::DelayedResponse;
    if (name == "garbled")
        return devsim::FaultKind::Garbled;
    if (name == "wrongcount")
        return devsim::FaultKind::WrongByteCount;
    if (name == "disconnect")
        return devsim::FaultKind::Disconnect;
    return devsim::FaultKind::NoAnswer;
}

// A fault that holds from its transaction on: the retries of that command fail as well, so
// the DTM's handling of a lasting failure shows.
constexpr int kLasting = 1000000;

class SimulatedLink : public DeviceLink {
public:
    SimulatedLink(const LinkOptions& options, std::shared_ptr<devsim::Devsim> device, CComPtr<DeviceChannel> channel)
        : m_options(options), m_device(std::move(device)), m_channel(std::move(channel))
    {
        // The callback captures this, so the destructor has to clear it: the channel is reference
        // counted and can outlive the link while somebody else holds it.
        m_channel->SetTrace([this](const std::string& line) { OnFrame(line); });
    }
    ~SimulatedLink() override { m_channel->SetTrace(nullptr); }

    // The pointer is lent without an added reference; a caller that keeps it beyond the link needs
    // its own.
    IFdtCommunication* Communication() override { return m_channel; }
    uint64_t Transactions() const override { return m_channel->Transactions(); }

    std::string Explain() const override
    {
        // Starts with a space and stands in brackets so that it can be appended to a failure
        // message. With both parts it reads " (on the link: X; the simulated device was told to
        // fail: Y)".
        std::string parts;
        if (!m_channel->LastFailure().empty())
            parts = "on the link: " + m_channel->LastFailure();
        if (!m_hit.empty())
            parts += (parts.empty() ? "" : "; ") + std::string("the simulated device was told to fail: ") + m_hit;
        return parts.empty() ? parts : " (" + parts + ")";
    }
    std::vector<std::string> WrittenParameters() const override { return m_channel->WrittenParameters(); }
    void SetProgress(const std::string& text) override { m_progress = text; }

private:
    void OnFrame(const std::string& line)
    {
        if (line.empty())
            return;
        const bool request = line[0] == '>';
        // Stays -1 when the line carries no "cmd "; Inject then widens the fault to any command.
        int command = -1;
        if (const auto at = line.rfind("cmd "); at != std::string::npos)
            command = std::atoi(line.c_str() + at + 4);
        if (request) {
            ++m_frames;
            m_requestProgress = m_progress;  // the step the DTM was at when it asked
            // Transactions count from 1, so a fault with at = 3 is injected when the third request
            // line arrives. Several faults may share one number.
            for (const FaultRequest& f : m_options.faults)
                if (f.at == m_frames)
                    Inject(f, command);
        }
        if (m_options.trace)
            std::fprintf(m_options.err, "%s\n", line.c_str());
        if (!request && m_options.progress) {
            std::fprintf(m_options.err, "fdtframe: transaction %d (command %d%s%s), %.0f ms on the wire, %.0f ms in all\n",
                         m_frames, command, m_requestProgress.empty() ? "" : "; ", m_requestProgress.c_str(),
                         m_channel->LastWireSeconds() * 1000, m_channel->WireSeconds() * 1000);
        }
    }

    void Inject(const FaultRequest& f, int command)
    {
        devsim::Fault fault;
        fault.kind = KindOf(f.kind);
        fault.command = command < 0 ? devsim::kAnyCommand : command;
        fault.times = fault.kind == devsim::FaultKind::Disconnect ? 0 : kLasting;
        m_device->InjectFault(fault);
        // Each injection overwrites this text, so Explain names the latest fault.
        m_hit = f.kind + " from transaction " + std::to_string(f.at) + ", command " + std::to_string(command);
    }

    // A copy, but its bus and err pointers are still borrowed and must outlive the link.
    LinkOptions m_options;
    std::shared_ptr<devsim::Devsim> m_device;
    CComPtr<DeviceChannel> m_channel;
    int m_frames = 0;
    std::string m_hit;
    std::string m_progress;
    std::string m_requestProgress;
};

}  // namespace

std::unique_ptr<DeviceLink> DeviceLink::Open(const LinkOptions& options, std::string& error)
{
    // Any other bus name falls back to Hart; options.bus must not be null here.
    const devsim::Bus bus = std::strcmp(options.bus->name, "beamlink2") == 0 ? devsim::Bus::Beamlink2
                            : std::strcmp(options.bus->name, "ff") == 0      ? devsim::Bus::FFH1
                                                                              : devsim::Bus::Hart;
    std::string why;
    devsim::Options simOptions;
    if (!options.variant.empty())
        simOptions.variant = options.variant;
    std::shared_ptr<devsim::Devsim> device = devsim::Devsim::Create(bus, options.productFolder, &why, simOptions);
    if (!device) {
        error = "the simulated transmitter cannot start: " + why;
        return nullptr;
    }
    if (options.factoryMode && device->SetMode(devsim::kModeOfflineFactory) != devsim::kRcSuccess) {
        error = "the simulated transmitter does not take the off-line factory mode";
        return nullptr;
    }
    for (const std::string& setting : options.statusValues)
        if (!device->ApplyStatusSetting(setting, &why)) {
            error = "the simulated transmitter refuses the " + why;
            return nullptr;
        }
    // On this bus the faults are put in place before the channel exists, without looking at their
    // transaction number and without naming a command.
    if (bus == devsim::Bus::FFH1)
        for (const FaultRequest& f : options.faults) {
            devsim::Fault fault;
            fault.kind = KindOf(f.kind);
            fault.times = kLasting;
            device->InjectFault(fault);
        }
    DeviceChannel* raw = nullptr;
    if (FAILED(DeviceChannel::Create(device, DeviceChannelOptions(), &raw)) || !raw) {
        error = "the channel to the simulated transmitter cannot be made";
        return nullptr;
    }
    CComPtr<DeviceChannel> channel;
    // Attach takes over the reference that Create handed out; a plain assignment would add a
    // second one and leak the channel.
    channel.Attach(raw);
    return std::make_unique<SimulatedLink>(options, std::move(device), std::move(channel));
}

}  // namespace orvframe
