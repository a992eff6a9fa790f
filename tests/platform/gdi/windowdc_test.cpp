// Window DCs: every window of a tree paints into its top-level window's backing store at
// its own origin and inside its own rectangle and those of its ancestors.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/win32/window.h"

namespace {

const char* const kClass = "OrvGdiPlainWindow";

class WindowDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = kClass;
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        dialog_ = CreateWindowEx(0, kClass, "", WS_POPUP | WS_VISIBLE, 300, 200, 100, 60, nullptr, nullptr, nullptr,
                                 nullptr);
        child_ = CreateWindowEx(0, kClass, "", WS_CHILD | WS_VISIBLE, 20, 10, 30, 20, dialog_, nullptr, nullptr,
                                nullptr);
        ASSERT_TRUE(dialog_ && child_);
    }
    void TearDown() override { DestroyWindow(dialog_); }
    COLORREF At(int x, int y)
    {
        HDC dc = ::GetDC(dialog_);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(dialog_, dc);
        return c;
    }
    HWND dialog_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(WindowDC, EachWindowPaintsAtItsOriginInsideItsRectangle)
{
    HDC dialog = ::GetDC(dialog_);
    RECT all{0, 0, 100, 60};
    ::FillRect(dialog, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    ::ReleaseDC(dialog_, dialog);

    HDC child = ::GetDC(child_);
    RECT big{-50, -50, 500, 500};  // clipped to the child
    ::FillRect(child, &big, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT check{2, 2, 15, 15};
    ::DrawFrameControl(child, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(::GetPixel(child, 0, 0), RGB(255, 255, 255));  // child coordinates
    EXPECT_EQ(::ReleaseDC(child_, child), 1);

    EXPECT_EQ(At(19, 9), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(20, 10), RGB(255, 255, 255));
    EXPECT_EQ(At(49, 29), RGB(255, 255, 255));
    EXPECT_EQ(At(50, 30), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(22, 12), ::GetSysColor(COLOR_BTNSHADOW));  // the check box frame

    // A child partly outside its parent is cut at the parent's edge.
    MoveWindow(child_, 90, 50, 30, 20, FALSE);
    child = ::GetDC(child_);
    ::FillRect(child, &big, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::ReleaseDC(child_, child);
    EXPECT_EQ(At(99, 59), RGB(0, 0, 0));
    EXPECT_EQ(At(89, 49), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(WindowDC, PaintCyclesHiddenWindowsAndTheScreen)
{
    ValidateRect(child_, nullptr);
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(dialog_, &ps);
    ASSERT_EQ(dc, ps.hdc);
    EXPECT_TRUE(ps.fErase);  // the class has no brush to erase with
    EXPECT_TRUE(EqualRect(&ps.rcPaint, CRect(0, 0, 100, 60)));
    ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(::EndPaint(dialog_, &ps));
    EXPECT_EQ(At(99, 59), RGB(0, 0, 0));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(child_, &update, FALSE));  // the paint covered the child

    // A hidden window keeps its state and metrics but draws nowhere.
    ShowWindow(child_, SW_HIDE);
    HDC nowhere = ::GetDC(child_);
    ASSERT_NE(nowhere, nullptr);
    RECT all{0, 0, 100, 60};
    EXPECT_TRUE(::FillRect(nowhere, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))));
    SIZE s{};
    EXPECT_TRUE(::GetTextExtentPoint32(nowhere, "abc", 3, &s));
    EXPECT_GT(s.cx, 0);
    EXPECT_EQ(::GetPixel(nowhere, 0, 0), CLR_INVALID);
    EXPECT_EQ(::ReleaseDC(child_, nowhere), 1);
    EXPECT_EQ(At(25, 15), RGB(0, 0, 0));
    EXPECT_EQ(::GetDC(reinterpret_cast<HWND>(0x7777)), nullptr);  // no such window

    // Without a window the class library's DCs take the screen; ReleaseDC leaves other DCs alone.
    CClientDC screen(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
    HDC mem = ::CreateCompatibleDC(nullptr);
    EXPECT_EQ(::ReleaseDC(nullptr, mem), 0);
    EXPECT_EQ(::GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
    ::DeleteDC(mem);

    // A DC on part of a bitmap.
    HBITMAP picture = orvplat::CreateColorBitmap(100, 60, RGB(255, 255, 255));
    RECT clip{40, 40, 60, 50};
    HDC part = orvplat::CreateBitmapRegionDC(picture, POINT{40, 40}, &clip);
    ::FillRect(part, &all, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    ::DeleteDC(part);
    HDC reader = ::CreateCompatibleDC(nullptr);
    ::SelectObject(reader, picture);
    EXPECT_EQ(::GetPixel(reader, 40, 40), RGB(128, 128, 128));
    EXPECT_EQ(::GetPixel(reader, 59, 49), RGB(128, 128, 128));
    EXPECT_EQ(::GetPixel(reader, 60, 50), RGB(255, 255, 255));
    ::DeleteDC(reader);
    EXPECT_EQ(::GetObjectType(picture), static_cast<DWORD>(OBJ_BITMAP));  // left alone
    ::DeleteObject(picture);
}

}  // namespace
