// The GDI+ bitmap: made from a bitmap handle or a file, its size, drawing it.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

TEST(GdiPlus, BitmapFromHandleKeepsItsOwnPixels)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);

    HBITMAP h = orvplat::CreateColorBitmap(64, 48, RGB(255, 0, 0));
    Gdiplus::Bitmap* bmp = Gdiplus::Bitmap::FromHBITMAP(h, nullptr);
    ::DeleteObject(h);  // the picture was copied
    EXPECT_EQ(bmp->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bmp->GetWidth(), 64u);
    EXPECT_EQ(bmp->GetHeight(), 48u);

    HDC dc = orvplat::CreateRecordingDC(40, 40);
    Gdiplus::Graphics g(dc);
    EXPECT_EQ(g.DrawImage(bmp, 5, 5, 16, 12), Gdiplus::Ok);
    EXPECT_EQ(::GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 22, 10), RGB(255, 255, 255));
    ::DeleteDC(dc);
    delete bmp;

    // Unreadable sources give a zero size.
    Gdiplus::Bitmap none(static_cast<HBITMAP>(nullptr), nullptr);
    EXPECT_EQ(none.GetWidth(), 0u);
    EXPECT_EQ(none.GetHeight(), 0u);
    EXPECT_NE(none.GetLastStatus(), Gdiplus::Ok);
    Gdiplus::Bitmap stale(h, nullptr);  // deleted above
    EXPECT_EQ(stale.GetWidth(), 0u);
    Gdiplus::Bitmap file(u"/nonexistent/picture.png");
    EXPECT_EQ(file.GetHeight(), 0u);
    EXPECT_EQ(file.GetLastStatus(), Gdiplus::FileNotFound);
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace
