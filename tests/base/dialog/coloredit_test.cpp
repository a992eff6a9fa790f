// The colour edit on a dialog: its colours, the read-only rule for the background, the
// answer to its parent's colour request and what a picture of it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/dialog/coloredit.h"
#include "dialog_fixture.h"
#include "platform/gdi/wingdi.h"
#include "platform/win32/window.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class ColorEditTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        dialogtest::DialogTest::SetUp();
        ASSERT_TRUE(edit.SubclassDlgItem(dialogtest::kEdit, &dialog));
    }

    COLORREF EditPixel() { return dialogtest::EditPixel(dialog, edit); }

    CColorEdit edit;
};

TEST_F(ColorEditTest, StartsWithButtonFaceAndBlack)
{
    CColorEdit fresh;
    EXPECT_EQ(fresh.GetBkColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(fresh.GetTextColor(), 0u);
    // Colours set before the control has a window are kept for it.
    fresh.SetBkColor(kYellow);
    EXPECT_EQ(fresh.GetBkColor(), kYellow);
    EXPECT_EQ(EditPixel(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ColorEditTest, AnswersTheColourRequestWithItsColours)
{
    edit.SetTextColor(kRed);
    edit.SetBkColor(kYellow);
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(
        dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd)));
    EXPECT_EQ(GetTextColor(dc), kRed);
    EXPECT_EQ(GetBkColor(dc), kYellow);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, kYellow);
    DeleteDC(dc);
}

TEST_F(ColorEditTest, RecolouringRepaintsAtOnce)
{
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(EditPixel(), GetSysColor(COLOR_BTNFACE));
    edit.SetBkColor(kYellow);
    // Painted before anything else runs: the control's last paint used the new brush.
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(orvplat::LastControlBrush(edit.m_hWnd), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, kYellow);
    EXPECT_EQ(EditPixel(), kYellow);
}

TEST_F(ColorEditTest, ReadOnlyKeepsTheBackgroundOnlyForExactlyTrue)
{
    edit.SetBkColor(kYellow);
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_EQ(edit.GetBkColor(), kYellow);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);

    EXPECT_TRUE(edit.SetReadOnly(FALSE));
    EXPECT_EQ(edit.GetBkColor(), kWhite);
    EXPECT_FALSE(edit.GetStyle() & ES_READONLY);
    EXPECT_EQ(EditPixel(), kWhite);

    // White stays until the background is set again.
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_EQ(edit.GetBkColor(), kWhite);
    edit.SetBkColor(kRed);
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_EQ(edit.GetBkColor(), kRed);
    EXPECT_EQ(EditPixel(), kRed);

    // A true flag other than 1 still makes the edit read-only, on white.
    EXPECT_TRUE(edit.SetReadOnly(2));
    EXPECT_EQ(edit.GetBkColor(), kWhite);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
}

TEST_F(ColorEditTest, APictureShowsTheMarkedEntry)
{
    edit.SetWindowText("12.5x");
    edit.SetTextColor(kWhite);
    edit.SetBkColor(kRed);
    CColorEdit plain;
    ASSERT_TRUE(plain.SubclassDlgItem(dialogtest::kSecond, &dialog));
    plain.SetWindowText("12.5");
    plain.SetReadOnly(FALSE);

    std::filesystem::create_directories(ORV_PICTURES_DIR);
    const std::string path = std::string(ORV_PICTURES_DIR) + "/base_coloredit.png";
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(dialog.m_hWnd, path, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(EditPixel(), kRed);
}

}  // namespace
