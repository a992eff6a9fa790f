#include <gtest/gtest.h>

#include "platform/mfc/modulestate.h"

namespace {

TEST(ModuleStateTest, ManageStateSwitchesForAScope)
{
    AFX_MODULE_STATE* before = AfxGetModuleState();
    AFX_MODULE_STATE* mine = AfxGetStaticModuleState();
    ASSERT_NE(mine, before);
    {
        AFX_MANAGE_STATE(mine);
        EXPECT_EQ(AfxGetModuleState(), mine);
        EXPECT_EQ(AfxGetInstanceHandle(), ORV_THIS_MODULE());
        EXPECT_NE(orvplat::ModulePath(AfxGetInstanceHandle()).find("test_platform"), std::string::npos);
    }
    EXPECT_EQ(AfxGetModuleState(), before);
}

}  // namespace
