// The masked bitmap: loaded through the resource chain, drawn with its key colour left
// transparent at natural and at a given size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/po/cisbitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/resources.h"

namespace {

namespace fs = std::filesystem;
using OrvFDT::CCISBitmap;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(40, 60, 200);

// A resource file with two pictures: 137, a red square on white, and 138, all red.
class MaskedBitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("cisbitmap_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        HBITMAP picture = orvplat::CreateColorBitmap(20, 10, kWhite);
        {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            HGDIOBJ old = dc.SelectObject(picture);
            dc.FillSolidRect(5, 2, 10, 6, kRed);
            dc.SelectObject(old);
        }
        ASSERT_TRUE(orvplat::SaveBitmapPng(picture, (folder / "square.png").string()));
        ::DeleteObject(picture);
        picture = orvplat::CreateColorBitmap(4, 4, kRed);
        ASSERT_TRUE(orvplat::SaveBitmapPng(picture, (folder / "red.png").string()));
        ::DeleteObject(picture);
        const fs::path file = folder / "pictures.xml";
        std::ofstream(file) << "<resources><bitmap id=\"137\" file=\"square.png\"/>"
                               "<bitmap id=\"138\" file=\"red.png\"/></resources>";
        std::string error;
        holder = orvplat::LoadResourceFile(file.string(), &error);
        ASSERT_TRUE(holder) << error;
        orvplat::AttachResourceLibrary(holder);

        dc.CreateCompatibleDC(nullptr);
        target = orvplat::CreateColorBitmap(60, 40, kBlue);
        old = dc.SelectObject(target);
    }
    void TearDown() override
    {
        dc.SelectObject(old);
        ::DeleteObject(target);
        orvplat::DetachResourceLibrary(holder);
        orvplat::FreeResourceFile(holder);
        fs::remove_all(folder);
    }

    fs::path folder;
    HINSTANCE holder = nullptr;
    CDC dc;
    HBITMAP target = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(MaskedBitmapTest, TheKeyColourLeavesTheBackgroundAsItWas)
{
    CCISBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(137));
    EXPECT_EQ(bitmap.GetSize(), CSize(20, 10));
    bitmap.PrepareMask(0xFFFFFF, 0, 0);
    ASSERT_TRUE(bitmap.DrawTransparent(&dc, 2, 3, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 3), kBlue);      // the white corner of the picture
    EXPECT_EQ(dc.GetPixel(21, 12), kBlue);    // its last white pixel
    EXPECT_EQ(dc.GetPixel(7, 5), kRed);       // the square
    EXPECT_EQ(dc.GetPixel(16, 10), kRed);
    EXPECT_EQ(dc.GetPixel(17, 11), kBlue);    // below and right of the square

    // Stretched to twice its size: the square doubles, the white still shows through.
    ASSERT_TRUE(bitmap.DrawTransparent(&dc, 0, 0, 40, 20));
    EXPECT_EQ(dc.GetPixel(11, 5), kRed);
    EXPECT_EQ(dc.GetPixel(29, 14), kRed);
    EXPECT_EQ(dc.GetPixel(1, 1), kBlue);
    EXPECT_EQ(dc.GetPixel(35, 18), kBlue);
}

TEST_F(MaskedBitmapTest, WithoutAMaskTheBitmapCoversWhatIsBelow)
{
    CCISBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(137));
    ASSERT_TRUE(bitmap.DrawTransparent(&dc, 0, 0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
    EXPECT_EQ(dc.GetPixel(6, 3), kRed);
}

TEST_F(MaskedBitmapTest, LoadingGivesUpTheEarlierBitmapAndKeepsTheKeyColour)
{
    CCISBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(137));
    bitmap.PrepareMask(kRed, 0, 0);
    HGDIOBJ first = bitmap.m_hObject;
    ASSERT_TRUE(bitmap.LoadBitmap(138));
    EXPECT_EQ(::GetObjectType(first), 0u);  // deleted, not left behind
    // The all-red picture is all key colour now: nothing of it shows.
    ASSERT_TRUE(bitmap.DrawTransparent(&dc, 0, 0, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), kBlue);

    // A missing picture leaves the bitmap empty; drawing it draws nothing.
    EXPECT_FALSE(bitmap.LoadBitmap(4711));
    EXPECT_FALSE(bitmap.m_hObject);
    EXPECT_EQ(bitmap.GetSize(), CSize(0, 0));
    EXPECT_FALSE(bitmap.DrawTransparent(&dc, 0, 0, 0, 0));
    EXPECT_FALSE(bitmap.DrawTransparent(nullptr, 0, 0, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), kBlue);
}

}  // namespace
