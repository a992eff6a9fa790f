// Fonts, metrics and text output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

// Measures and draws text on memory, screen, printer and recording DCs, and compares metrics,
// extents and the pixels that were touched. Face builds the logical fonts. ArialMemoryDC serves
// the tests that mainly measure, while Canvas offers a white surface whose Ink box shows where
// text landed. Because glyph shapes vary with the installed fonts, the pixel checks mostly use
// bounds and tolerances, not exact positions. Fonts are taken out of a DC before they are
// destroyed.
constexpr COLORREF kWhite = RGB(255, 255, 255);

LOGFONT Face(const char* face, LONG height, BYTE pitch = DEFAULT_PITCH)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = pitch;
    // Copying at most LF_FACESIZE - 1 characters into the zeroed struct leaves the last byte as
    // terminator, even when the name is too long and gets cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// A memory DC with 12-pixel Arial selected; the stock font is put back before the font goes.
struct ArialMemoryDC {
    // Declared before font and so destroyed after it; the destructor must therefore deselect the
    // font while both still exist.
    CDC dc;
    CFont font;
    ArialMemoryDC()
    {
        dc.CreateCompatibleDC(nullptr);
        LOGFONT lf = Face("Arial", -12);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
    }
    ~ArialMemoryDC() { dc.SelectStockObject(SYSTEM_FONT); }
};

struct Canvas {
    HDC dc;
    explicit Canvas(int w, int h) : dc(orvplat::CreateRecordingDC(w, h)) {}
    // Deletes the DC, so a font selected by a test should be put back before that font is
    // destroyed.
    ~Canvas() { ::DeleteDC(dc); }
    // Bounding box of the pixels that are not white.
    CRect Ink()
    {
        BITMAP bm{};
        ::GetObject(::GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm);
        // The box starts inside out so that the first inked pixel sets its four sides. A blank
        // 200x40 canvas returns (200,40,-1,-1), with a width of -201.
        CRect r(bm.bmWidth, bm.bmHeight, -1, -1);
        for (int y = 0; y < bm.bmHeight; ++y)
            for (int x = 0; x < bm.bmWidth; ++x)
                if (::GetPixel(dc, x, y) != kWhite) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // Right and bottom lie one past the last inked pixel, as usual for a RECT: a
                    // single pixel at (20,5) gives (20,5,21,6), width 1.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

TEST(Text, FaceNamesMapToInstalledFamilies)
{
    struct Case {
        const char* face;
        BYTE pitch;
        const char* family;
    } cases[] = {
        {"Courier New", DEFAULT_PITCH, "DejaVu Sans Mono"},
        {"courier new", DEFAULT_PITCH, "DejaVu Sans Mono"},
        {"MS Sans Serif", DEFAULT_PITCH, "DejaVu Sans"},
        {"Microsoft Sans Serif", DEFAULT_PITCH, "DejaVu Sans"},
        {"MS Shell Dlg", DEFAULT_PITCH, "DejaVu Sans"},
        {"Arial", DEFAULT_PITCH, "DejaVu Sans"},
        {"Times New Roman", DEFAULT_PITCH, "DejaVu Serif"},
        {"", FIXED_PITCH | FF_MODERN, "DejaVu Sans Mono"},
        {"", FF_ROMAN, "DejaVu Serif"},
        {"", DEFAULT_PITCH, "DejaVu Sans"},
    };
    // Names match regardless of case. With an empty name the pitch and family bits decide, and
    // without those the sans family is used.
    for (const Case& c : cases)
        EXPECT_EQ(orvplat::InstalledFamilyFor(Face(c.face, -12, c.pitch)), c.family) << c.face;
}

TEST(Text, HeightsFollowTheLogicalFontRules)
{
    CDC dc;
    dc.Attach(orvplat::CreatePrinterDC());
    ASSERT_NE(dc.m_hDC, nullptr);
    // The specification-sheet font: a cell height of 13 screen pixels scaled to the printer.
    int vp = dc.GetDeviceCaps(LOGPIXELSY);
    HDC screen = ::GetDC(nullptr);
    int vs = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    int height = static_cast<int>(std::lround(13.0 * (vp - vp / 10) / vs));
    // 600 dpi less a tenth is 540, and 13 * 540 / 96 = 73.125 rounds to 73.
    EXPECT_EQ(height, 73);
    CFont font;
    ASSERT_TRUE(font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New"));
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, 73);  // a positive height is the cell height
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // clear bit: fixed pitch
    // Narrow and wide letters must measure the same in a fixed-pitch font.
    EXPECT_EQ(dc.GetTextExtent(CString("iiii")).cx, dc.GetTextExtent(CString("WWWW")).cx);
    EXPECT_EQ(dc.GetTextExtent(CString("x")).cy, 73);
    CString face;
    dc.GetTextFace(face);
    // The DC reports the face that was asked for, not the installed family standing in for it.
    EXPECT_EQ(face, "Courier New");
    dc.SelectObject(old);

    // A negative height is the character height: the cell adds the internal leading.
    LOGFONT lf = Face("MS Sans Serif", -11);
    CFont small;
    small.CreateFontIndirect(&lf);
    old = dc.SelectObject(&small);
    dc.GetTextMetrics(&tm);
    // Taking the internal leading off the cell height gives back the 11 pixels requested; the next
    // check makes sure that leading is not zero.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_GT(tm.tmHeight, 11);
    dc.SelectObject(old);
}

TEST(Text, MetricsDoNotDependOnTheTarget)
{
    LOGFONT lf = Face("Arial", -13);
    CFont font;
    font.CreateFontIndirect(&lf);
    HDC dcs[] = {::GetDC(nullptr), orvplat::CreatePrinterDC(), orvplat::CreateRecordingDC(10, 10)};
    CSize first;
    for (HDC h : dcs) {
        HGDIOBJ old = ::SelectObject(h, font);
        SIZE s{};
        ::GetTextExtentPoint32(h, "Primary Value", 13, &s);
        // The screen's extent becomes the yardstick for the printer and the recording DC, although
        // their resolutions differ.
        if (h == dcs[0])
            first = s;
        EXPECT_EQ(CSize(s), first);
        // Without this lower bound, three extents of zero would also count as equal.
        EXPECT_GT(s.cx, 60);
        ::SelectObject(h, old);
    }
    ::ReleaseDC(nullptr, dcs[0]);
    ::DeleteDC(dcs[1]);
    ::DeleteDC(dcs[2]);
    // The LOGFONT comes back unchanged, and a bold copy is wider.
    LOGFONT back{};
    font.GetLogFont(&back);
    EXPECT_STREQ(back.lfFaceName, "Arial");
    back.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&back);
    CDC m;
    m.CreateCompatibleDC(nullptr);
    m.SelectObject(&font);
    int normal = m.GetTextExtent(CString("Primary Value")).cx;
    m.SelectObject(&bold);
    EXPECT_GT(m.GetTextExtent(CString("Primary Value")).cx, normal);
    m.SelectStockObject(SYSTEM_FONT);

    CFont point;
    ASSERT_TRUE(point.CreatePointFont(80, "MS Sans Serif"));  // 8 pt on the 96 dpi screen
    point.GetLogFont(&back);
    // The size is in tenths of a point: 8 * 96 / 72 = 10.67, rounded to 11 and negative because it
    // is a character height.
    EXPECT_EQ(back.lfHeight, -11);
}

TEST(Text, TextOutDrawsInsideItsExtentAndFollowsTheAlignment)
{
    Canvas c(200, 40);
    CDC* dc = CDC::FromHandle(c.dc);
    LOGFONT lf = Face("Arial", -14);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    CSize ext = dc->GetTextExtent(CString("Hello"));
    dc->TextOut(20, 5, CString("Hello"));
    CRect ink = c.Ink();
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 20 + ext.cx + 1);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + ext.cy);
    // Also catches a blank canvas: its inside-out box passes the four bounds above, but its width
    // is negative.
    EXPECT_GT(ink.Width(), ext.cx / 2);

    Canvas r(200, 40);
    CDC* rdc = CDC::FromHandle(r.dc);
    rdc->SelectObject(&font);
    rdc->SetBkMode(TRANSPARENT);
    // With TA_RIGHT the x given to TextOut is the right edge of the text, so the ink has to end at
    // about 150 and reach left by at most the extent.
    rdc->SetTextAlign(TA_RIGHT);
    rdc->TextOut(150, 5, CString("Hello"));
    ink = r.Ink();
    EXPECT_LE(ink.right, 151);
    EXPECT_GE(ink.left, 150 - ext.cx - 1);

    // Opaque mode paints the text cell in the background colour.
    Canvas o(100, 30);
    CDC* odc = CDC::FromHandle(o.dc);
    odc->SelectObject(&font);
    // No SetBkMode call on this canvas: opaque is the default mode of a DC.
    odc->SetBkColor(RGB(0, 255, 0));
    odc->TextOut(10, 5, CString("Hi"));
    CSize hi = odc->GetTextExtent(CString("Hi"));
    EXPECT_EQ(odc->GetPixel(10, 5), RGB(0, 255, 0));
    EXPECT_EQ(odc->GetPixel(10 + hi.cx - 1, 5 + hi.cy - 1), RGB(0, 255, 0));
    // Stays one pixel clear of the cell's edge, which ends at 10 + hi.cx.
    EXPECT_EQ(odc->GetPixel(10 + hi.cx + 1, 5), kWhite);
    odc->SelectStockObject(SYSTEM_FONT);
    rdc->SelectStockObject(SYSTEM_FONT);
    // font was created after c and is destroyed before it, so it must leave this DC here.
    dc->SelectObject(old);
}

TEST(Text, AmpersandsArePrintedByTextOutAndArePrefixesForDrawText)
{
    ArialMemoryDC arial;
    CDC& dc = arial.dc;
    auto width = [&](const char* s) { return dc.GetTextExtent(CString(s)).cx; };
    auto calc = [&](const char* s, UINT flags) {
        CRect r(0, 0, 500, 100);
        // DT_CALCRECT draws nothing and shrinks the rectangle to the measured text, so the
        // starting 500x100 does not affect the width returned.
        dc.DrawText(CString(s), r, flags | DT_CALCRECT | DT_SINGLELINE);
        return r.Width();
    };
    EXPECT_GT(width("A&B"), width("AB"));
    // A single ampersand marks the next letter and takes no width; a doubled one, as in "R&&D",
    // counts as one printed ampersand.
    EXPECT_EQ(calc("&OK", 0), width("OK"));
    EXPECT_EQ(calc("&OK", DT_NOPREFIX), width("&OK"));
    EXPECT_EQ(calc("R&&D", 0), width("R&D"));

    // The recording shows TextOut's text unchanged.
    Canvas c(100, 20);
    ::TextOut(c.dc, 0, 0, "A&B", 3);
    std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(c.dc);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text, "A&B");
}

TEST(Text, DrawTextLinesAndPlacement)
{
    ArialMemoryDC arial;
    CDC& dc = arial.dc;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int w = dc.GetTextExtent(CString("one two")).cx;

    // Just wide enough for "one two", so word breaking moves "three" to a second line and the
    // returned height is two lines.
    CRect r(0, 0, w + 1, 200);
    EXPECT_EQ(dc.DrawText(CString("one two three"), r, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    CRect lines(0, 0, 300, 200);
    // The CR LF pair counts as one break, giving three lines and not four; with DT_SINGLELINE the
    // breaks no longer start new lines.
    EXPECT_EQ(dc.DrawText(CString("a\r\nb\nc"), lines, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(dc.DrawText(CString("a\r\nb\nc"), lines, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);

    Canvas c(120, 40);
    CDC* cdc = CDC::FromHandle(c.dc);
    cdc->SelectObject(&arial.font);
    cdc->SetBkMode(TRANSPARENT);
    CRect box(0, 0, 120, 40);
    // DT_VCENTER only takes effect together with DT_SINGLELINE.
    cdc->DrawText(CString("Mid"), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect ink = c.Ink();
    // The text cell is centred, not the ink; side bearings and leading shift the glyphs a little,
    // hence the tolerances.
    EXPECT_NEAR(ink.CenterPoint().x, 60, 3);
    EXPECT_NEAR(ink.CenterPoint().y, 20, 4);
    cdc->SelectStockObject(SYSTEM_FONT);
}

TEST(Text, ClippingRotationAndBadText)
{
    LOGFONT lf = Face("Arial", -20);
    CFont font;
    font.CreateFontIndirect(&lf);

    Canvas c(200, 40);
    CDC* dc = CDC::FromHandle(c.dc);
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    CRect clip(10, 0, 30, 40);
    dc->ExtTextOut(10, 5, ETO_CLIPPED, clip, CString("Clipped text"), nullptr);
    CRect ink = c.Ink();
    EXPECT_LE(ink.right, 30);
    // With no rectangle the clip flag has nothing to apply, so this text must run well past the
    // earlier limit of 30.
    dc->ExtTextOut(10, 5, ETO_CLIPPED, nullptr, CString("Not clipped at all"), nullptr);
    EXPECT_GT(c.Ink().right, 100);
    dc->SelectStockObject(SYSTEM_FONT);

    // Escapement is in tenths of a degree, counterclockwise: 900 is 90 degrees. The text therefore
    // starts near the bottom, at y 190, and climbs.
    lf.lfEscapement = 900;  // upwards
    CFont up;
    up.CreateFontIndirect(&lf);
    Canvas v(60, 200);
    CDC* vdc = CDC::FromHandle(v.dc);
    vdc->SelectObject(&up);
    vdc->SetBkMode(TRANSPARENT);
    vdc->TextOut(10, 190, CString("Vertical"));
    ink = v.Ink();
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_LE(ink.bottom, 191);
    vdc->SelectStockObject(SYSTEM_FONT);

    // Broken UTF-8 and counts beyond the text are taken safely.
    EXPECT_TRUE(::TextOut(v.dc, 0, 0, "\xC3\x28\xFF", 3));
    EXPECT_TRUE(::TextOut(v.dc, 0, 0, "ab", 50));
    // A count past the terminator is accepted above, but a negative one must be refused.
    EXPECT_FALSE(::TextOut(v.dc, 0, 0, "ab", -1));
    SIZE s{};
    // These are the first two bytes of a three-byte UTF-8 sequence, so the text ends in the middle
    // of a character; measuring must still succeed.
    EXPECT_TRUE(::GetTextExtentPoint32(v.dc, "\xE2\x82", 2, &s));
}

}  // namespace
