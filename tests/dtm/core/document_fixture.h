// The transmitter's document as a presentation object holds it, on a command set of one bus
// connected through the frame's channel to a simulated transmitter on a virtual clock. Its
// texts come from the product's satellite through the module-wide resource manager
// (module_objects.cpp), with this program as the module that runs the document.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "devsim/devsim.h"
#include "dtm/core/CQLM730Doc.h"
#include "frame/channel/devicechannel.h"
#include "framework/comm/devcomm.h"
#include "framework/orvfdt.h"
#include "platform/com/atlmodule.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/clock.h"
#include "tests/comm/comm_fixture.h"

extern OrvFDT::ResourceManager g_ResourceManager;

namespace doctest {

using commtest::DescriptionFile;

inline const char* BusName(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return "HART";
    case devsim::Bus::Beamlink2: return "Beamlink2";
    case devsim::Bus::FFH1: return "FF H1";
    }
    return "";
}

// The device module's satellite for the module-wide resource manager.
class ModuleTexts {
public:
    ModuleTexts()
    {
        m_com.m_hInst = ORV_THIS_MODULE();
        OrvFDT::SetProductFolder(m_com.m_hInst, ORV_PRODUCT_DIR);
        OrvFDT::Init(m_com.m_hInst);
        m_list.Add("orvfdtqlm730", &m_com, true, true);
        m_list.Attach(&g_ResourceManager);
    }
    ~ModuleTexts() { OrvFDT::SetProductFolder(m_com.m_hInst, ""); }

private:
    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};
    CAtlModule m_com;
    OrvFDT::DTMResourceDLLList m_list;
};

// A document of the given class (CQLM730Doc or a class derived from it for a test) connected to
// a simulated transmitter. 'prepare' runs on the device before the connection (values such as
// DEVID that change how the device is reached).
template <class Doc = CQLM730Doc>
class Transmitter {
public:
    explicit Transmitter(devsim::Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        std::string error;
        sim = devsim::Devsim::Create(bus, ORV_PRODUCT_DIR, &error);
        EXPECT_TRUE(sim) << error;
        if (!sim)
            return;
        if (prepare)
            prepare(*sim);
        CString why;
        EXPECT_TRUE(doc.LoadDeviceDescription(DescriptionFile(bus), &why)) << why.GetString();
        doc.GetCmdSet()->SetBusCategory(static_cast<BusCategory>(bus));
        if (bus != devsim::Bus::FFH1)
            doc.GetCmdSet()->SetPollingAddress(sim->PollAddress());
        orvframe::DeviceChannel* c = nullptr;
        EXPECT_EQ(S_OK, orvframe::DeviceChannel::Create(sim, orvframe::DeviceChannelOptions{}, &c));
        channel.Attach(c);
        Comm().SetChannel(channel, nullptr);
        connected = Comm().Connect(CString("LT-730"));
        EXPECT_TRUE(connected) << Comm().LastMessage().GetString();
    }
    ~Transmitter()
    {
        if (doc.GetCmdSet())
            Comm().SetChannel(nullptr, nullptr);
    }

    OrvFDT::DevComm& Comm() { return doc.GetCmdSet()->Comm(); }
    // Reads the named parameters from the device into the cache.
    bool Read(std::initializer_list<const char*> names)
    {
        CStringArray list;
        for (const char* n : names)
            list.Add(CString(n));
        return doc.LoadDeviceParameters(list, false, true);
    }
    bool ReadAll() { return Comm().UploadAll(); }
    // Sets status values of the device as a person does (devsim's NAME=VALUE settings).
    void Status(std::initializer_list<const char*> settings)
    {
        for (const char* s : settings) {
            std::string why;
            EXPECT_TRUE(sim->ApplyStatusSetting(s, &why)) << why;
        }
    }

    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    std::shared_ptr<devsim::Devsim> sim;
    Doc doc;
    CComPtr<orvframe::DeviceChannel> channel;
    bool connected = false;
};

class DocumentTest : public ::testing::Test {
protected:
    ModuleTexts texts;
};

}  // namespace doctest
