// The test program as the module: its state current and bound to the framework, with the
// product's English satellite "orvfdtqlm730" on its resource chain, so the library's texts
// and unit lists load as they do in the device module.
#pragma once

#include <gtest/gtest.h>

#include "framework/resources/fdtmodule.h"
#include "framework/resources/resourcemanager.h"
#include "platform/com/atlmodule.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/module.h"

namespace basetest {

// The program's module state with the satellite on its chain, for fixtures of any base.
struct ProgramSatellite {
    void Load()
    {
        com.m_hInst = module;
        OrvFDT::SetProductFolder(module, ORV_PRODUCT_DIR);
        ASSERT_TRUE(OrvFDT::Init(module));
        ASSERT_TRUE(satellites.Add("orvfdtqlm730", &com, true, true));
        ASSERT_TRUE(satellites.Load(LANG_ENGLISH));
    }
    void Unload()
    {
        satellites.Unload();
        OrvFDT::SetProductFolder(module, "");
    }

    AFX_MAINTAIN_STATE2 moduleState{AfxGetStaticModuleState()};
    HINSTANCE module = ORV_THIS_MODULE();
    CAtlModule com;
    OrvFDT::DTMResourceDLLList satellites;
};

class SatelliteTest : public ::testing::Test, protected ProgramSatellite {
protected:
    void SetUp() override { Load(); }
    void TearDown() override { Unload(); }
};

}  // namespace basetest
