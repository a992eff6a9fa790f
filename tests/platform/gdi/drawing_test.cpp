// Drawing through CDC into memory DCs, checked on pixels of small renders.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

// Draws on small in-memory bitmaps and checks single pixels or counts of a colour, so that edges,
// fills and copies are pinned to exact coordinates. Canvas supplies a white surface and takes its
// bitmap out of the DC when it ends. Tests select a pen or brush, draw, and put the previous
// object back before their own goes out of scope, since a selected object cannot be deleted. Plain
// handle calls are mixed with the wrapper classes to check that both act on the same objects.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with a white colour bitmap of the given size.
struct Canvas {
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    // The bitmap is made compatible with the screen, because a fresh memory DC holds a monochrome
    // one and would pass that depth on.
    Canvas(int w, int h)
    {
        CDC screen;
        // Only borrowed: Detach below hands the handle back to ReleaseDC, so the wrapper's
        // destructor does not delete it.
        screen.Attach(::GetDC(nullptr));
        dc.CreateCompatibleDC(&screen);
        bmp.CreateCompatibleBitmap(&screen, w, h);
        ::ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bmp);
        // This also leaves the DC's background colour white, which later colour to monochrome
        // copies depend on.
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    // Members are destroyed in reverse order, bmp before dc, so the bitmap must be out of the DC
    // by then.
    ~Canvas() { dc.SelectObject(old); }
    // Takes logical coordinates, so a moved viewport origin shifts what is read.
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
    // Right and bottom are exclusive: {0, 2, 40, 3} counts row 2 alone.
    int Count(COLORREF c, const RECT& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
        return n;
    }
};

TEST(Drawing, LinesLeaveTheirEndPointOut)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kRed);
    CPen* old = c.dc.SelectObject(&pen);
    c.dc.MoveTo(2, 5);
    c.dc.LineTo(10, 5);   // horizontal: 2..9
    c.dc.LineTo(10, 12);  // vertical from (10,5): 5..11
    c.dc.SelectObject(old);
    EXPECT_EQ(c.At(1, 5), kWhite);
    EXPECT_EQ(c.At(2, 5), kRed);
    EXPECT_EQ(c.At(9, 5), kRed);
    EXPECT_EQ(c.At(10, 5), kRed);  // start of the second line
    EXPECT_EQ(c.At(10, 11), kRed);
    EXPECT_EQ(c.At(10, 12), kWhite);
    EXPECT_EQ(c.At(5, 4), kWhite);
    EXPECT_EQ(c.At(5, 6), kWhite);
    // Columns 2..9 give 8 pixels and rows 5..11 give 7; the corner (10,5) is counted once because
    // the first line leaves it out.
    EXPECT_EQ(c.Count(kRed, {0, 0, 20, 20}), 8 + 7);
    // The position moves to the end point even though that pixel is not painted.
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(10, 12));
}

TEST(Drawing, DottedAndWidePens)
{
    Canvas c(40, 20);
    CPen dot(PS_DOT, 1, kBlack);
    CPen* old = c.dc.SelectObject(&dot);
    c.dc.MoveTo(0, 2);
    c.dc.LineTo(36, 2);
    // A solid line would give 36 black pixels, so the bounds accept a broken pattern without
    // fixing its exact rhythm.
    int on = c.Count(kBlack, {0, 2, 40, 3});
    EXPECT_GT(on, 10);
    EXPECT_LT(on, 30);
    EXPECT_EQ(c.At(0, 2), kBlack);

    CPen wide(PS_SOLID, 3, kBlue);
    // The returned pen is ignored, since old already holds the one to restore at the end.
    c.dc.SelectObject(&wide);
    c.dc.MoveTo(5, 10);
    c.dc.LineTo(30, 10);
    c.dc.SelectObject(old);
    for (int y : {9, 10, 11})
        EXPECT_EQ(c.At(15, y), kBlue) << y;
    EXPECT_EQ(c.At(15, 8), kWhite);
    EXPECT_EQ(c.At(15, 12), kWhite);
}

TEST(Drawing, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush brush(kRed);
    CPen* oldPen = c.dc.SelectObject(&pen);
    CBrush* oldBrush = c.dc.SelectObject(&brush);
    // Right and bottom are exclusive, so the outline spans columns 2..11 and rows 3..9, leaving 8
    // * 5 pixels for the brush.
    c.dc.Rectangle(2, 3, 12, 10);
    EXPECT_EQ(c.At(2, 3), kBlack);
    EXPECT_EQ(c.At(11, 9), kBlack);
    EXPECT_EQ(c.At(12, 9), kWhite);
    EXPECT_EQ(c.At(11, 10), kWhite);
    EXPECT_EQ(c.At(3, 4), kRed);
    EXPECT_EQ(c.At(10, 8), kRed);
    EXPECT_EQ(c.Count(kRed, {0, 0, 20, 20}), 8 * 5);

    // Without a pen the fill stops one pixel short on the right and bottom.
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Rectangle(14, 14, 18, 18);
    // Columns and rows 14, 15 and 16 are filled, 3 * 3 = 9.
    EXPECT_EQ(c.Count(kRed, {14, 14, 20, 20}), 9);
    c.dc.SelectObject(oldBrush);
    c.dc.SelectObject(oldPen);
}

TEST(Drawing, FillsAndRoundShapes)
{
    Canvas c(60, 40);
    CBrush green(RGB(0, 200, 0));
    c.dc.FillRect(CRect(0, 0, 10, 10), &green);
    EXPECT_EQ(c.Count(RGB(0, 200, 0), {0, 0, 60, 40}), 100);

    COLORREF before = c.dc.GetBkColor();
    c.dc.FillSolidRect(CRect(10, 0, 20, 10), kBlue);
    EXPECT_EQ(c.Count(kBlue, {10, 0, 20, 10}), 100);
    // Guards the next check: the background must not have been blue before the fill.
    EXPECT_NE(before, kBlue);
    EXPECT_EQ(c.dc.GetBkColor(), kBlue);

    CBrush yellow(RGB(255, 255, 0));
    // No pen is selected, so the outlines come from the DC's default black one.
    CBrush* old = c.dc.SelectObject(&yellow);
    c.dc.Ellipse(20, 0, 40, 20);
    c.dc.RoundRect(CRect(40, 0, 60, 20), CPoint(5, 5));
    POINT tri[3] = {{0, 39}, {20, 20}, {40, 39}};
    c.dc.Polygon(tri, 3);
    c.dc.SelectObject(old);
    EXPECT_EQ(c.At(30, 10), RGB(255, 255, 0));  // centre of the ellipse
    EXPECT_EQ(c.At(20, 0), kWhite);             // its corner stays
    EXPECT_EQ(c.At(30, 0), kBlack);             // top of the outline
    EXPECT_EQ(c.At(50, 10), RGB(255, 255, 0));
    EXPECT_EQ(c.At(40, 0), kWhite);  // rounded corner
    EXPECT_EQ(c.At(50, 0), kBlack);
    EXPECT_EQ(c.At(20, 32), RGB(255, 255, 0));
    EXPECT_EQ(c.At(2, 22), kWhite);

    // Arc: the upper half only, drawn counterclockwise from the right to the left.
    Canvas a(30, 30);
    // The box comes first, then the start point (30,15) and the end point (0,15). Swapping the two
    // points would draw the lower half.
    a.dc.Arc(0, 0, 30, 30, 30, 15, 0, 15);
    // Rows 13 to 16 are in neither count, as the arc's ends lie there.
    EXPECT_EQ(a.Count(kBlack, {0, 0, 30, 13}) > 20, true);
    EXPECT_EQ(a.Count(kBlack, {0, 17, 30, 30}), 0);
}

TEST(Drawing, AttributeSettersAnswerThePreviousValue)
{
    Canvas c(4, 4);
    EXPECT_EQ(c.dc.SetTextColor(kRed), kBlack);
    EXPECT_EQ(c.dc.SetTextColor(kBlue), kRed);
    EXPECT_EQ(c.dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(c.dc.SetBkMode(OPAQUE), TRANSPARENT);
    // Both flags are zero, so this is the untouched default.
    EXPECT_EQ(c.dc.SetTextAlign(TA_RIGHT), static_cast<UINT>(TA_LEFT | TA_TOP));
    EXPECT_EQ(c.dc.SetTextAlign(TA_LEFT), static_cast<UINT>(TA_RIGHT));
    EXPECT_EQ(c.dc.SetMapMode(MM_TEXT), MM_TEXT);
    // Sets a known value first, because the Canvas fill has already changed the background colour.
    c.dc.SetBkColor(RGB(1, 2, 3));
    EXPECT_EQ(c.dc.SetBkColor(kWhite), RGB(1, 2, 3));
    EXPECT_EQ(c.dc.SetBkMode(99), 0);  // refused, unchanged
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
}

TEST(Drawing, SelectedObjectsCannotBeDeleted)
{
    Canvas c(4, 4);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = ::SelectObject(c.dc, pen);
    EXPECT_EQ(old, ::GetStockObject(BLACK_PEN));
    // Refused while the DC still holds the pen; the same call succeeds once the old pen is back.
    EXPECT_FALSE(::DeleteObject(pen));
    EXPECT_EQ(::GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));  // still valid
    ::SelectObject(c.dc, old);
    EXPECT_TRUE(::DeleteObject(pen));
    EXPECT_FALSE(::DeleteObject(pen));  // stale handles are refused, never reused
    EXPECT_EQ(::GetObjectType(pen), 0u);
    EXPECT_TRUE(::DeleteObject(::GetStockObject(WHITE_BRUSH)));  // stock objects stay
    EXPECT_EQ(::GetObjectType(::GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));

    // A bitmap sits in one memory DC at a time.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    // The bitmap is still selected in the canvas, so the second DC gets null.
    EXPECT_EQ(::SelectObject(other, c.bmp), nullptr);
}

TEST(Drawing, FromHandleAnswersTheAttachedObject)
{
    CPen pen(PS_SOLID, 2, kRed);
    // Compares addresses: the lookup must give back this very wrapper, not a new one around the
    // same handle.
    EXPECT_EQ(CPen::FromHandle(pen), &pen);
    CGdiObject* stock = CGdiObject::FromHandle(::GetStockObject(BLACK_BRUSH));
    ASSERT_NE(stock, nullptr);
    // The handle has no wrapper in this test, yet the answer must have the class that fits the
    // kind of object.
    EXPECT_NE(dynamic_cast<CBrush*>(stock), nullptr);
    LOGPEN lp{};
    EXPECT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, kRed);
    // Detach passes ownership to the caller, so the explicit delete below succeeds and the
    // destructor has nothing left to free.
    HGDIOBJ h = pen.Detach();
    EXPECT_EQ(pen.m_hObject, nullptr);
    EXPECT_TRUE(::DeleteObject(h));
}

TEST(Drawing, CompatibleBitmapsAndBitmapInfo)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap mono;
    mono.CreateCompatibleBitmap(&mem, 8, 8);  // a fresh memory DC holds a monochrome bitmap
    BITMAP bm{};
    ASSERT_EQ(mono.GetBitmap(&bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 8);

    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap color;
    color.CreateCompatibleBitmap(&screen, 30, 20);
    ::ReleaseDC(nullptr, screen.Detach());
    ASSERT_TRUE(color.GetBitmap(&bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(::CreateCompatibleBitmap(mem, -1, 5), nullptr);
}

TEST(Drawing, BitBltCopiesAndStretchBltScales)
{
    Canvas src(4, 4);
    // The halves differ, so a mirrored or shifted copy would show.
    src.dc.FillSolidRect(0, 0, 2, 4, kRed);
    src.dc.FillSolidRect(2, 0, 2, 4, kBlue);
    Canvas dst(20, 20);
    EXPECT_TRUE(dst.dc.BitBlt(1, 1, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(4, 4), kBlue);
    EXPECT_EQ(dst.At(5, 5), kWhite);
    EXPECT_TRUE(dst.dc.StretchBlt(8, 8, 8, 8, &src.dc, 0, 0, 4, 4, SRCCOPY));
    // Scaling by two turns the two red columns into 8..11, over 8 rows: 4 * 8 = 32.
    EXPECT_EQ(dst.Count(kRed, {8, 8, 16, 16}), 32);
    EXPECT_EQ(dst.Count(kBlue, {8, 8, 16, 16}), 32);
    // Overlapping copy within one bitmap.
    EXPECT_TRUE(dst.dc.BitBlt(2, 1, 4, 4, &dst.dc, 1, 1, SRCCOPY));
    // Columns 1..4 hold red, red, blue, blue and move one to the right. A naive left to right copy
    // would overwrite pixels before reading them and smear red into column 5.
    EXPECT_EQ(dst.At(2, 1), kRed);
    EXPECT_EQ(dst.At(5, 1), kBlue);
}

// Masked drawing as a masked-bitmap class does it: a monochrome mask from the key colour,
// then SRCAND with the mask and SRCPAINT with the picture whose key pixels became black.
TEST(Drawing, MaskBlitsKeepTheBackgroundWhereTheKeyColourIs)
{
    Canvas pic(6, 6);  // white background (the key) with a red square
    pic.dc.FillSolidRect(2, 2, 2, 2, kRed);

    CDC maskDC;
    maskDC.CreateCompatibleDC(&pic.dc);
    CBitmap mask;
    mask.CreateBitmap(6, 6, 1, 1, nullptr);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // Copying colour to monochrome turns pixels of the source's background colour white and the
    // others black, so the key must be set before the copy.
    pic.dc.SetBkColor(kWhite);
    maskDC.BitBlt(0, 0, 6, 6, &pic.dc, 0, 0, SRCCOPY);  // white where the key is
    EXPECT_EQ(maskDC.GetPixel(0, 0), kWhite);
    EXPECT_EQ(maskDC.GetPixel(2, 2), kBlack);

    // Going from monochrome to colour, white mask pixels take the destination's background colour
    // and black ones its text colour. With these values AND blackens the key and leaves the red
    // square as it is.
    pic.dc.SetBkColor(kBlack);
    pic.dc.SetTextColor(kWhite);
    pic.dc.BitBlt(0, 0, 6, 6, &maskDC, 0, 0, SRCAND);  // key pixels to black
    EXPECT_EQ(pic.At(0, 0), kBlack);
    EXPECT_EQ(pic.At(2, 2), kRed);

    Canvas dst(10, 10);
    dst.dc.FillSolidRect(0, 0, 10, 10, kBlue);
    // The roles are now reversed: white keeps the blue around the square and black cuts a hole for
    // it. Without the hole, OR would mix blue and red into magenta.
    dst.dc.SetBkColor(kWhite);
    dst.dc.SetTextColor(kBlack);
    dst.dc.BitBlt(2, 2, 6, 6, &maskDC, 0, 0, SRCAND);
    dst.dc.BitBlt(2, 2, 6, 6, &pic.dc, 0, 0, SRCPAINT);
    // The picture sits at offset 2, so this is its key pixel (0,0), while (4,4) below is the
    // square's pixel (2,2).
    EXPECT_EQ(dst.At(2, 2), kBlue);
    EXPECT_EQ(dst.At(4, 4), kRed);
    EXPECT_EQ(dst.At(5, 5), kRed);
    EXPECT_EQ(dst.At(6, 6), kBlue);
    // Restored so that mask is free when it is destroyed, which happens before maskDC goes.
    maskDC.SelectObject(oldMask);

    // The direct form: every pixel but the key colour.
    Canvas key(6, 6);
    key.dc.FillSolidRect(1, 1, 3, 3, kRed);
    Canvas dst2(6, 6);
    dst2.dc.FillSolidRect(0, 0, 6, 6, kBlue);
    dst2.dc.TransparentBlt(0, 0, 6, 6, &key.dc, 0, 0, 6, 6, kWhite);
    EXPECT_EQ(dst2.At(0, 0), kBlue);
    EXPECT_EQ(dst2.At(2, 2), kRed);
}

TEST(Drawing, RasterOperationsTable)
{
    struct Case {
        DWORD rop;
        // Operations work on each channel's bits: for SRCAND, F0 & 3C = 30, 0F & 3C = 0C and FF &
        // 3C = 3C. Inputs an operation does not use are left at 0 in some rows.
        COLORREF dst, src, brush, expected;
    } cases[] = {
        {SRCCOPY, RGB(10, 20, 30), RGB(200, 100, 50), 0, RGB(200, 100, 50)},
        {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x3C), 0, RGB(0x30, 0x0C, 0x3C)},
        {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0x0F, 0x0F, 0x0F), 0, RGB(0xFF, 0x0F, 0x0F)},
        {SRCINVERT, RGB(0xFF, 0x00, 0xAA), RGB(0x0F, 0x0F, 0xFF), 0, RGB(0xF0, 0x0F, 0x55)},
        {NOTSRCCOPY, 0, RGB(0x00, 0xFF, 0x0F), 0, RGB(0xFF, 0x00, 0xF0)},
        {DSTINVERT, RGB(0x12, 0x34, 0x56), 0, 0, RGB(0xED, 0xCB, 0xA9)},
        {PATCOPY, 0, 0, RGB(9, 8, 7), RGB(9, 8, 7)},
        {BLACKNESS, RGB(9, 9, 9), 0, 0, kBlack},
        {WHITENESS, RGB(9, 9, 9), 0, 0, kWhite},
    };
    for (const Case& k : cases) {
        // New 1 by 1 canvases for each case keep one operation's result out of the next.
        Canvas src(1, 1), dst(1, 1);
        src.dc.SetPixel(0, 0, k.src);
        dst.dc.SetPixel(0, 0, k.dst);
        CBrush brush(k.brush);
        CBrush* old = dst.dc.SelectObject(&brush);
        dst.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, k.rop);
        dst.dc.SelectObject(old);
        EXPECT_EQ(dst.At(0, 0), k.expected) << std::hex << k.rop;
    }
}

TEST(Drawing, MappingAndClipping)
{
    Canvas c(20, 20);
    c.dc.SetViewportOrg(5, 5);
    c.dc.FillSolidRect(0, 0, 2, 2, kRed);
    EXPECT_EQ(c.At(0, 0), kRed);  // pixel reads are logical too
    // With the origin back at zero, the same pixels are read at their device position, (5,5).
    c.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(4, 4), kWhite);

    // Must come before the extents, which have no effect in MM_TEXT. The scale is 20 / 10 = 2, so
    // (3,4) maps to (6,8).
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(10, 10);
    c.dc.SetViewportExt(20, 20);
    CPoint p(3, 4);
    c.dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(6, 8));
    c.dc.SetMapMode(MM_TEXT);

    c.dc.IntersectClipRect(10, 10, 15, 15);
    CRect box;
    c.dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(10, 10, 15, 15));
    c.dc.FillSolidRect(0, 0, 20, 20, kBlue);
    // The fill covers the whole canvas, but the clip lets through 5 * 5 pixels.
    EXPECT_EQ(c.Count(kBlue, {0, 0, 20, 20}), 25);

    int saved = c.dc.SaveDC();
    c.dc.SetTextColor(kRed);
    // Brings back the state saved under this number, including the default black text colour.
    c.dc.RestoreDC(saved);
    EXPECT_EQ(c.dc.GetTextColor(), kBlack);
}

TEST(Drawing, SystemColoursAndStockObjects)
{
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), kWhite);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), kBlack);
    // An unknown index answers 0, the same value as black.
    EXPECT_EQ(::GetSysColor(999), 0u);
    for (int i : {WHITE_BRUSH, BLACK_PEN, NULL_PEN, DEFAULT_GUI_FONT, SYSTEM_FONT})
        EXPECT_NE(::GetStockObject(i), nullptr) << i;
    EXPECT_EQ(::GetStockObject(9), nullptr);
    LOGFONT lf{};
    ASSERT_TRUE(::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf));
    // A negative height asks for a character height rather than a cell height.
    EXPECT_LT(lf.lfHeight, 0);

    Canvas c(4, 4);
    RECT r{0, 0, 4, 4};
    ::FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));  // a system colour as brush
    // The brush argument above is the colour index plus one, so that index 0 does not look like a
    // null handle.
    EXPECT_EQ(c.At(1, 1), ::GetSysColor(COLOR_BTNFACE));
}

TEST(Drawing, PlainControlParts)
{
    Canvas c(40, 20);
    CRect check(2, 2, 15, 15);
    c.dc.DrawFrameControl(check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_GT(c.Count(kBlack, check), 5);  // the check mark
    // The box edge starts in the shadow colour at its top left, which makes it look sunken.
    EXPECT_EQ(c.At(2, 2), ::GetSysColor(COLOR_BTNSHADOW));

    CRect button(20, 2, 38, 18);
    c.dc.DrawEdge(button, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // BF_ADJUST shrinks the rectangle in place by the two-pixel edge on each side, so the pixel
    // checks below use fixed coordinates.
    EXPECT_EQ(button, CRect(22, 4, 36, 16));
    EXPECT_EQ(c.At(30, 10), ::GetSysColor(COLOR_BTNFACE));
    // The last pixel inside the original rectangle, on the outer bottom right edge.
    EXPECT_EQ(c.At(37, 17), ::GetSysColor(COLOR_3DDKSHADOW));
}

}  // namespace
