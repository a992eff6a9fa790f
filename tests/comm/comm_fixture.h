// A document on its own command set, connected through the frame's channel to a simulated
// transmitter on a virtual clock. The document may be of a class derived from the framework's.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "devsim/devsim.h"
#include "frame/channel/devicechannel.h"
#include "framework/comm/devcomm.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/win32/clock.h"

namespace commtest {

inline const char* DescriptionFile(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml";
    case devsim::Bus::Beamlink2: return ORV_PRODUCT_DIR "/qlm730beamlink2devparameter.xml";
    case devsim::Bus::FFH1: return ORV_PRODUCT_DIR "/qlm730ffdevparameter.xml";
    }
    return "";
}

template <class Doc = OrvFDT::FDTXmtrDoc>
class ConnectedDoc {
public:
    // 'prepare' runs on the device before the connection (values such as DEVID that change how
    // the device is reached).
    explicit ConnectedDoc(devsim::Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        std::string error;
        sim = devsim::Devsim::Create(bus, ORV_PRODUCT_DIR, &error);
        EXPECT_TRUE(sim) << error;
        if (sim && prepare)
            prepare(*sim);
        CString why;
        EXPECT_TRUE(doc.LoadDeviceDescription(DescriptionFile(bus), &why)) << why.GetString();
        set().SetBusCategory(static_cast<BusCategory>(bus));
        if (bus != devsim::Bus::FFH1)
            set().SetPollingAddress(sim->PollAddress());
        orvframe::DeviceChannel* c = nullptr;
        EXPECT_EQ(S_OK, orvframe::DeviceChannel::Create(sim, orvframe::DeviceChannelOptions{}, &c));
        channel.Attach(c);
        comm().SetChannel(channel, nullptr);
        connected = comm().Connect(CString("LT-101"));
        EXPECT_TRUE(connected) << comm().LastMessage().GetString();
    }
    ~ConnectedDoc()
    {
        comm().SetChannel(nullptr, nullptr);
    }

    OrvFDT::DevCmdSet& set() { return *doc.GetCmdSet(); }
    OrvFDT::DevComm& comm() { return set().Comm(); }
    uint64_t BusTransactions() const { return channel->Transactions(); }

    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    std::shared_ptr<devsim::Devsim> sim;
    Doc doc;
    CComPtr<orvframe::DeviceChannel> channel;
    bool connected = false;
};

using Connected = ConnectedDoc<>;

}  // namespace commtest
