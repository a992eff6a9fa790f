// The recording DC: the calls a drawing makes, with their arguments and drawing state.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

using ::testing::ElementsAre;

// Checks the call list that a recording DC keeps while it also draws into its own pixels. Calls go
// through a CDC wrapped around the handle, and the list is fetched by that same handle, either
// flattened to strings by the helper or as records carrying the drawing state of the moment.
// Recording can be cleared and switched off and on without replacing the DC, and the list ends
// with the DC.
std::vector<std::string> Strings(const std::vector<orvplat::GdiCall>& calls)
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        out.push_back(c.ToString());
    return out;
}

TEST(Recording, ListsEveryDrawingCallWithItsArguments)
{
    HDC h = orvplat::CreateRecordingDC(120, 60);
    CDC* dc = CDC::FromHandle(h);
    CBrush bk(dc->GetBkColor());
    dc->FillRect(CRect(0, 0, 120, 60), &bk);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(5, 6);
    dc->LineTo(50, 6);
    dc->SelectObject(oldPen);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 0, 0));
    dc->TextOut(10, 20, CString("A&B"));
    dc->ExtTextOut(30, 40, ETO_CLIPPED, nullptr, CString("x"), nullptr);
    dc->RoundRect(CRect(1, 2, 30, 20), CPoint(5, 5));
    dc->FillSolidRect(CRect(0, 0, 4, 4), RGB(1, 2, 3));

    // Colours appear as decimal COLORREF values with red in the low byte: RGB(1, 2, 3) is 1 +
    // 2*256 + 3*65536 = 197121. Restoring the old pen logs the same text as selecting the new one,
    // as both are solid, one wide and black.
    EXPECT_THAT(Strings(orvplat::RecordedCalls(h)),
                ElementsAre("FillRect(0,0,120,60,16777215)", "SelectObject(0,1,0,\"pen\")", "MoveTo(5,6)",
                            "LineTo(50,6)", "SelectObject(0,1,0,\"pen\")", "SetBkMode(1)", "SetTextColor(255)",
                            "TextOut(10,20,\"A&B\")", "ExtTextOut(30,40,4,\"x\")", "RoundRect(1,2,30,20,5,5)",
                            "FillSolidRect(0,0,4,4,197121)"));
    std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(h);
    // Index 7 is the TextOut, since selections and state changes take up entries too; index 3 is
    // the LineTo.
    const orvplat::GdiCall& text = calls[7];
    EXPECT_EQ(text.textColor, RGB(255, 0, 0));
    EXPECT_EQ(text.bkMode, TRANSPARENT);
    // No font was selected, so the record names the stock one.
    EXPECT_EQ(text.fontFace, "System");
    EXPECT_EQ(calls[3].pen.lopnColor, RGB(0, 0, 0));
    // The recording DC draws as well.
    EXPECT_EQ(dc->GetPixel(40, 6), RGB(0, 0, 0));
    ::DeleteDC(h);
}

TEST(Recording, BlitsAndObjectsAndSwitchingOff)
{
    HDC h = orvplat::CreateRecordingDC(40, 40);
    CDC* dc = CDC::FromHandle(h);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(dc, 10, 10);
    CBitmap* old = mem.SelectObject(&bmp);
    dc->BitBlt(1, 2, 10, 10, &mem, 0, 0, SRCCOPY);
    dc->StretchBlt(0, 0, 20, 20, &mem, 0, 0, 10, 10, SRCAND);
    LOGFONT lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Courier New");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SelectObject(oldFont);
    mem.SelectObject(old);

    std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(h);
    // Two blits and two font selections. Selecting the bitmap into mem belongs to another DC and
    // adds nothing here.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].ToString(), "BitBlt(1,2,10,10,0,0,13369376)");
    EXPECT_EQ(calls[1].ToString(), "StretchBlt(0,0,20,20,0,0,10,10,8913094)");
    EXPECT_EQ(calls[2].name, "SelectObject");
    EXPECT_EQ(calls[2].text, "font:Courier New");
    EXPECT_EQ(calls[2].args, (std::vector<int64_t>{-12, 0}));

    orvplat::ClearRecordedCalls(h);
    orvplat::SetDCRecording(h, false);
    dc->LineTo(3, 3);
    EXPECT_TRUE(orvplat::RecordedCalls(h).empty());
    orvplat::SetDCRecording(h, true);
    dc->Ellipse(0, 0, 4, 4);
    // The LineTo made while recording was off must not turn up later; only the ellipse counts.
    EXPECT_EQ(orvplat::RecordedCalls(h).size(), 1u);
    ::DeleteDC(h);
    EXPECT_TRUE(orvplat::RecordedCalls(h).empty());  // gone with its DC
}

}  // namespace
