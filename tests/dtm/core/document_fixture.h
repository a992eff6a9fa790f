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
// a simulated transmitter.
template <class Doc = CQLM730Doc>
class Transmitter : public commtest::ConnectedDoc<Doc> {
public:
    using commtest::ConnectedDoc<Doc>::ConnectedDoc;

    OrvFDT::DevComm& Comm() { return this->comm(); }
    // Reads the named parameters from the device into the cache.
    bool Read(std::initializer_list<const char*> names)
    {
        CStringArray list;
        for (const char* n : names)
            list.Add(CString(n));
        return this->doc.LoadDeviceParameters(list, false, true);
    }
    bool ReadAll() { return Comm().UploadAll(); }
    // Sets status values of the device as a person does (devsim's NAME=VALUE settings).
    void Status(std::initializer_list<const char*> settings)
    {
        for (const char* s : settings) {
            std::string why;
            EXPECT_TRUE(this->sim->ApplyStatusSetting(s, &why)) << why;
        }
    }
};

class DocumentTest : public ::testing::Test {
protected:
    ModuleTexts texts;
};

}  // namespace doctest
