// Window DCs through the hooks the window code installs: each window paints into one
// picture at its own origin and inside its own rectangle.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

const HWND kDialog = reinterpret_cast<HWND>(0x5001);
const HWND kChild = reinterpret_cast<HWND>(0x5002);
HBITMAP g_picture = nullptr;
int g_endPaints = 0;

bool TargetOf(HWND wnd, bool, orvplat::WindowTarget* t)
{
    if (wnd == kDialog) {
        *t = {g_picture, {0, 0}, {0, 0, 100, 60}};
        return true;
    }
    if (wnd == kChild) {
        *t = {g_picture, {20, 10}, {20, 10, 50, 30}};
        return true;
    }
    return false;
}

void BeginPaintHook(HWND, PAINTSTRUCT* ps)
{
    ps->fErase = TRUE;
    ps->rcPaint = {0, 0, 10, 10};
}

void EndPaintHook(HWND, const PAINTSTRUCT*) { ++g_endPaints; }

class WindowDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_picture = orvplat::CreateColorBitmap(100, 60, RGB(255, 255, 255));
        orvplat::WindowDCHooks hooks;
        hooks.targetOf = TargetOf;
        hooks.beginPaint = BeginPaintHook;
        hooks.endPaint = EndPaintHook;
        orvplat::SetWindowDCHooks(hooks);
        mem_ = ::CreateCompatibleDC(nullptr);
        ::SelectObject(mem_, g_picture);
    }
    void TearDown() override
    {
        orvplat::SetWindowDCHooks({});
        ::DeleteDC(mem_);
        ::DeleteObject(g_picture);
    }
    COLORREF At(int x, int y) { return ::GetPixel(mem_, x, y); }
    HDC mem_ = nullptr;
};

TEST_F(WindowDC, EachWindowPaintsAtItsOriginInsideItsRectangle)
{
    HDC dialog = ::GetDC(kDialog);
    RECT all{0, 0, 100, 60};
    ::FillRect(dialog, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    ::ReleaseDC(kDialog, dialog);

    HDC child = ::GetDC(kChild);
    RECT big{-50, -50, 500, 500};  // clipped to the child
    ::FillRect(child, &big, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT check{2, 2, 15, 15};
    ::DrawFrameControl(child, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(::GetPixel(child, 0, 0), RGB(255, 255, 255));  // child coordinates
    ::ReleaseDC(kChild, child);

    EXPECT_EQ(At(19, 9), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(20, 10), RGB(255, 255, 255));
    EXPECT_EQ(At(49, 29), RGB(255, 255, 255));
    EXPECT_EQ(At(50, 30), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(22, 12), ::GetSysColor(COLOR_BTNSHADOW));  // the check box frame
}

TEST_F(WindowDC, PaintCyclesAndDCsWithoutAWindow)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(kDialog, &ps);
    ASSERT_EQ(dc, ps.hdc);
    EXPECT_TRUE(ps.fErase);
    RECT all{0, 0, 100, 60};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));  // only rcPaint
    ::EndPaint(kDialog, &ps);
    EXPECT_EQ(g_endPaints, 1);
    EXPECT_EQ(At(9, 9), RGB(0, 0, 0));
    EXPECT_EQ(At(10, 10), RGB(255, 255, 255));

    // A window the hooks do not know keeps state and metrics but draws nowhere.
    HDC nowhere = ::GetDC(reinterpret_cast<HWND>(0x7777));
    ASSERT_NE(nowhere, nullptr);
    EXPECT_TRUE(::FillRect(nowhere, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    SIZE s{};
    EXPECT_TRUE(::GetTextExtentPoint32(nowhere, "abc", 3, &s));
    EXPECT_GT(s.cx, 0);
    EXPECT_EQ(::GetPixel(nowhere, 0, 0), CLR_INVALID);
    EXPECT_EQ(::ReleaseDC(nullptr, nowhere), 1);

    // Without a window the class library's DCs take the screen.
    CClientDC screen(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);

    // A DC on part of a bitmap.
    RECT clip{40, 40, 60, 50};
    HDC part = orvplat::CreateBitmapRegionDC(g_picture, POINT{40, 40}, &clip);
    ::FillRect(part, &all, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    ::DeleteDC(part);
    EXPECT_EQ(At(40, 40), RGB(128, 128, 128));
    EXPECT_EQ(At(59, 49), RGB(128, 128, 128));
    EXPECT_EQ(At(60, 50), RGB(255, 255, 255));
    EXPECT_EQ(::GetObjectType(g_picture), static_cast<DWORD>(OBJ_BITMAP));  // left alone
}

}  // namespace
