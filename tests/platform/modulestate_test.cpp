/*
 * Checks that AFX_MANAGE_STATE makes a module's state current until its scope ends, and that a
 * window's messages run in the state it was created in. For the latter a window is created inside
 * such a scope and notes the current state when WM_USER arrives after the scope has closed.
 */
#include <gtest/gtest.h>

#include "platform/mfc/modulestate.h"
#include "platform/mfc/wnd.h"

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

// A window that notes the module state its messages run in.
class CStateWnd : public CWnd {
public:
    AFX_MODULE_STATE* seen = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            seen = AfxGetModuleState();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(ModuleStateTest, AWindowsMessagesRunInTheStateItWasCreatedIn)
{
    AFX_MODULE_STATE* outside = AfxGetModuleState();
    AFX_MODULE_STATE* mine = AfxGetStaticModuleState();
    CStateWnd window;
    {
        AFX_MANAGE_STATE(mine);
        ASSERT_TRUE(window.CreateEx(0, "static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    // The outer state must be current before sending; otherwise seen would equal mine without any
    // switch.
    ASSERT_EQ(AfxGetModuleState(), outside);
    window.SendMessage(WM_USER, 0, 0);
    EXPECT_EQ(window.seen, mine);
    EXPECT_EQ(AfxGetModuleState(), outside);
    window.DestroyWindow();
}

}  // namespace
