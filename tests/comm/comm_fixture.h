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
#include "platform/win32/window.h"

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

// The file name of a bus's description in any folder.
inline std::string DescriptionIn(const std::string& folder, devsim::Bus bus)
{
    const std::string path = DescriptionFile(bus);
    return folder + path.substr(path.rfind('/'));
}

template <class Doc = OrvFDT::FDTXmtrDoc>
class ConnectedDoc {
public:
    // 'prepare' runs on the device before the connection (values such as DEVID that change how
    // the device is reached); 'folder' holds the description of both sides (the product's).
    explicit ConnectedDoc(devsim::Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {},
                          const std::string& folder = ORV_PRODUCT_DIR)
    {
        std::string error;
        sim = devsim::Devsim::Create(bus, folder, &error);
        EXPECT_TRUE(sim) << error;
        if (sim && prepare)
            prepare(*sim);
        CString why;
        EXPECT_TRUE(doc.LoadDeviceDescription(DescriptionIn(folder, bus).c_str(), &why)) << why.GetString();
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

inline std::vector<CString> AllNames(OrvFDT::DevCmdSet& set)
{
    std::vector<CString> names;
    for (int i = 0; i < set.GetParameterCount(); ++i)
        names.push_back(set.GetParameterAt(i)->name());
    return names;
}

// A text parameter the device can be asked for and takes, outside the secured commands.
inline CString WritableText(OrvFDT::DevCmdSet& set)
{
    for (int i = 0; i < set.GetParameterCount(); ++i) {
        OrvFDT::DevParam* p = set.GetParameterAt(i);
        if (p->iswritable() && p->isreadable() && p->variantvalue().vt == VT_BSTR && p->maxlength() >= 4 &&
            (!p->writecommand() || !p->writecommand()->info().issecure))
            return p->name();
    }
    return CString();
}

// Serves the queue in slices of clock time until 'done' answers true; false when it never did.
inline bool PumpUntil(const std::function<bool()>& done, uint32_t sliceMs = 5, int slices = 100000)
{
    for (int i = 0; i < slices; ++i) {
        if (done())
            return true;
        orvplat::PumpFor(sliceMs);
    }
    return done();
}

}  // namespace commtest
