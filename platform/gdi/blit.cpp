// Bit-block transfers. On raster targets every ternary raster operation is evaluated per
// pixel over pattern (the brush), source and destination, with the original's colour
// conversions: a monochrome source maps black to the destination's text colour and white
// to its background colour; a colour source becomes white in a monochrome destination
// where it equals the source DC's background colour. A PDF page cannot be read back, so
// there the masking operations are composed with blend operators (AND as multiply, OR as
// lighten, XOR as difference), which gives the same picture for masked drawing.
#include <algorithm>
#include <cmath>

#include "platform/gdi/internal.h"

namespace orvplat::gdi {
namespace {

// Bits 16 to 23 of rop form a truth table whose index counts pattern as 4, source as 2 and
// destination as 1. Shifting by 2 compares each entry having source 0 with its partner having
// source 1; any difference means the source matters. SRCCOPY has 0xCC there and gives a
// difference, PATCOPY has 0xF0 and gives none.
bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }

// Ors together the input combinations whose table bit is set, working on all pixel bits at once.
// SRCAND has 0x88, bits 3 and 7: (~p & s & d) | (p & s & d), which is s & d.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d)
{
    unsigned index = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(index & (1u << i)))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

uint32_t MonoOf(COLORREF c)
{
    // Weighted brightness against half scale: the weights add up to 1000, so grey 128 gives 128000
    // and turns white, while grey 127 turns black.
    return GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 >= 128000 ? 0xFFFFFF : 0;
}

// The pixels and geometry of a blit's source.
struct Source {
    Bitmap* bmp = nullptr;
    POINT origin{0, 0};  // device (0,0) of the source DC in the bitmap
    COLORREF bkColor = 0;
    std::vector<uint32_t> copy;  // snapshot when source and destination share a surface
    int width = 0, height = 0, stride = 0;
    // Points into the bitmap's surface, or into copy after a snapshot; duplicating such a Source
    // would leave it pointing at the other's buffer.
    const unsigned char* data = nullptr;

    bool Open(DC& src, bool snapshot)
    {
        if (src.kind == DCKind::Memory)
            bmp = FindBitmap(ToHandle(src.bitmap));
        else if (src.kind == DCKind::Region || src.kind == DCKind::Window) {
            bmp = FindBitmap(ToHandle(src.target));
            origin = src.origin;
        }
        if (!bmp)
            return false;
        bkColor = src.st.bkColor;
        cairo_surface_flush(bmp->surface);
        width = bmp->width;
        height = bmp->height;
        stride = cairo_image_surface_get_stride(bmp->surface);
        data = cairo_image_surface_get_data(bmp->surface);
        if (snapshot) {
            copy.resize(static_cast<size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                std::copy_n(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride), width,
                            copy.begin() + static_cast<ptrdiff_t>(y) * width);
            data = reinterpret_cast<const unsigned char*>(copy.data());
            stride = width * 4;
        }
        return true;
    }
    // Pixel at source device coordinates; black outside the bitmap.
    uint32_t At(int x, int y) const
    {
        int bx = x + origin.x, by = y + origin.y;
        if (bx < 0 || by < 0 || bx >= width || by >= height)
            return 0;
        return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(by) * stride)[bx] & 0xFFFFFF;
    }
};

struct BlitArgs {
    POINT d0, d1;  // destination device corners (d1 exclusive; may be mirrored)
    POINT s0, s1;  // source device corners
    DWORD rop = SRCCOPY;
    bool keyed = false;
    COLORREF key = 0;
};

int DestBpp(DC& dc)
{
    if (dc.kind == DCKind::Memory)
        if (Bitmap* b = FindBitmap(ToHandle(dc.bitmap)))
            return b->bpp;
    return 32;
}

// For a monochrome destination the brush colour is reduced to black or white first, so the raster
// operation works with values the bitmap can hold.
uint32_t PatternOf(DC& dc, bool mono)
{
    Brush* b = FindBrush(ToHandle(dc.st.brush));
    COLORREF c = b && b->lb.lbStyle == BS_SOLID ? b->lb.lbColor : RGB(255, 255, 255);
    return mono ? MonoOf(c) : ToPixel(c);
}

// Source pixel as the destination sees it (after the colour conversions), or false when
// it is the transparent colour.
bool Convert(const Source& src, const BlitArgs& b, DC& dst, bool dstMono, uint32_t s, uint32_t& out)
{
    // The key is tested on the raw source pixel, before the colour conversion below. False tells
    // the caller to leave that destination pixel alone.
    if (b.keyed && s == ToPixel(b.key))
        return false;
    if (src.bmp->bpp == 1 && !dstMono)
        out = s ? ToPixel(dst.st.bkColor) : ToPixel(dst.st.textColor);
    else if (src.bmp->bpp != 1 && dstMono)
        out = s == ToPixel(src.bkColor) ? 0xFFFFFF : 0;
    else
        out = s;
    return true;
}

void RasterBlit(DC& dst, Target& t, Source* src, const BlitArgs& b)
{
    bool mono = DestBpp(dst) == 1;
    uint32_t pat = PatternOf(dst, mono);
    int dw = b.d1.x - b.d0.x, dh = b.d1.y - b.d0.y;
    int sw = b.s1.x - b.s0.x, sh = b.s1.y - b.s0.y;
    // Negative extents put d1 before d0, so the loop bounds are sorted here, while the signed dw
    // and dh keep the mirroring for the source lookup.
    RECT r{std::min(b.d0.x, b.d1.x), std::min(b.d0.y, b.d1.y), std::max(b.d0.x, b.d1.x), std::max(b.d0.y, b.d1.y)};
    r = RECT{std::max(r.left, t.clip.left), std::max(r.top, t.clip.top), std::min(r.right, t.clip.right),
             std::min(r.bottom, t.clip.bottom)};
    cairo_surface_flush(t.surface);
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    int stride = cairo_image_surface_get_stride(t.surface);
    int tw = cairo_image_surface_get_width(t.surface), th = cairo_image_surface_get_height(t.surface);
    for (int y = r.top; y < r.bottom; ++y) {
        int ty = y + t.origin.y;
        if (ty < 0 || ty >= th)
            continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(ty) * stride);
        // Samples at pixel centres. Stretching 2 source rows to 4 gives (0.5, 1.5, 2.5, 3.5) * 2 /
        // 4, floored to rows 0, 0, 1, 1. When mirrored, dh is negative and the same formula runs
        // backwards: with d0 at 4, d1 at 0 and sh 4, row 3 reads source row 0 and row 0 reads
        // source row 3.
        int sy = dh ? b.s0.y + static_cast<int>(std::floor((y + 0.5 - b.d0.y) * sh / dh)) : b.s0.y;
        for (int x = r.left; x < r.right; ++x) {
            int tx = x + t.origin.x;
            if (tx < 0 || tx >= tw)
                continue;
            uint32_t s = 0;
            if (src) {
                int sx = dw ? b.s0.x + static_cast<int>(std::floor((x + 0.5 - b.d0.x) * sw / dw)) : b.s0.x;
                if (!Convert(*src, b, dst, mono, src->At(sx, sy), s))
                    continue;
            }
            uint32_t v = Rop3(b.rop, pat, s, row[tx] & 0xFFFFFF);
            row[tx] = mono ? (v ? 0xFFFFFF : 0) : v;
        }
    }
    // cairo must be told that the pixels were changed directly, or it may go on using cached
    // content.
    cairo_surface_mark_dirty(t.surface);
}

// Printer pages: the source as an image painted with an operator close to the ROP.
void VectorBlit(DC& dst, Target& t, Source* src, const BlitArgs& b)
{
    RECT r{std::min(b.d0.x, b.d1.x), std::min(b.d0.y, b.d1.y), std::max(b.d0.x, b.d1.x), std::max(b.d0.y, b.d1.y)};
    cairo_t* cr = t.cr;
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    if (!src) {
        switch (b.rop) {
        case BLACKNESS: SetSource(cr, RGB(0, 0, 0)); cairo_paint(cr); break;
        case WHITENESS: SetSource(cr, RGB(255, 255, 255)); cairo_paint(cr); break;
        case PATCOPY: {
            Brush* br = FindBrush(ToHandle(dst.st.brush));
            if (br && br->lb.lbStyle == BS_SOLID) {
                SetSource(cr, br->lb.lbColor);
                cairo_paint(cr);
            }
            break;
        }
        default: break;  // operations on the page's own pixels have no effect here
        }
        cairo_restore(cr);
        return;
    }
    int sw = std::abs(b.s1.x - b.s0.x), sh = std::abs(b.s1.y - b.s0.y);
    int sx0 = std::min(b.s0.x, b.s1.x), sy0 = std::min(b.s0.y, b.s1.y);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(sw, 1), std::max(sh, 1));
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    bool invert = b.rop == NOTSRCCOPY;
    for (int y = 0; y < sh; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < sw; ++x) {
            uint32_t s;
            // The page counts as a colour destination, so dstMono is false. A keyed pixel becomes
            // 0, fully transparent, and the page shows through.
            if (!Convert(*src, b, dst, false, src->At(sx0 + x, sy0 + y), s)) {
                row[x] = 0;
                continue;
            }
            row[x] = 0xFF000000u | (invert ? ~s & 0xFFFFFF : s);
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    if (b.rop == SRCAND)
        op = CAIRO_OPERATOR_MULTIPLY;
    else if (b.rop == SRCPAINT)
        op = CAIRO_OPERATOR_LIGHTEN;
    else if (b.rop == SRCINVERT)
        op = CAIRO_OPERATOR_DIFFERENCE;
    int dw = b.d1.x - b.d0.x, dh = b.d1.y - b.d0.y;
    // Signed extents make the scale negative for a mirrored blit. With s0 at 10, s1 at 0 and 10
    // units on the page, scx is -1; the image is placed at 0 - 10 = -10, so its column 9 covers -1
    // to 0 and lands on the first column after d0.
    double scx = sw ? static_cast<double>(dw) / (b.s1.x - b.s0.x) : 1.0;
    double scy = sh ? static_cast<double>(dh) / (b.s1.y - b.s0.y) : 1.0;
    cairo_translate(cr, b.d0.x, b.d0.y);
    cairo_scale(cr, scx, scy);
    cairo_set_source_surface(cr, img, sx0 - b.s0.x, sy0 - b.s0.y);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             dst.st.stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, op);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

// A plain colour copy straight through cairo (fast, filtered when halftoning).
bool CairoCopy(DC& dst, Target& t, Source& src, const BlitArgs& b)
{
    int sw = b.s1.x - b.s0.x, sh = b.s1.y - b.s0.y;
    if (!sw || !sh)
        return true;
    RECT r{std::min(b.d0.x, b.d1.x), std::min(b.d0.y, b.d1.y), std::max(b.d0.x, b.d1.x), std::max(b.d0.y, b.d1.y)};
    cairo_t* cr = t.cr;
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    cairo_translate(cr, b.d0.x, b.d0.y);
    cairo_scale(cr, static_cast<double>(b.d1.x - b.d0.x) / sw, static_cast<double>(b.d1.y - b.d0.y) / sh);
    // The offset is in source units, because it is set after the scale. It brings s0, shifted by
    // the DC's origin in the bitmap, to the destination corner d0.
    cairo_set_source_surface(cr, src.bmp->surface, -(b.s0.x + src.origin.x), -(b.s0.y + src.origin.y));
    bool scaled = (b.d1.x - b.d0.x) != sw || (b.d1.y - b.d0.y) != sh;
    cairo_pattern_set_filter(cairo_get_source(cr), scaled && dst.st.stretchMode == HALFTONE ? CAIRO_FILTER_GOOD
                                                                                              : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, t.raster ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

BOOL DoBlit(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop,
            bool keyed, COLORREF key, const char* name, bool stretch)
{
    ORV_GDI_LOCK;
    DC* dst = FindDC(hdst);
    if (!dst)
        return FALSE;
    // The source handle is looked up only when the operation reads it, so BLACKNESS or PATCOPY
    // works with a null source.
    bool needsSource = keyed || UsesSource(rop);
    DC* src = needsSource ? FindDC(hsrc) : nullptr;
    std::vector<int64_t> args{x, y, w, h};
    if (needsSource) {
        args.insert(args.end(), {sx, sy});
        if (stretch)
            args.insert(args.end(), {sw, sh});
    }
    args.push_back(keyed ? key : rop);
    // Comes before the checks below, so calls that lack a source or draw nothing are passed to
    // Record as well. The argument list varies: source position if read, source size if stretched,
    // and the key or rop last.
    Record(*dst, name, args);
    if (needsSource && !src)
        return FALSE;

    BlitArgs b;
    b.rop = keyed ? SRCCOPY : rop;
    b.keyed = keyed;
    b.key = key & 0xFFFFFF;
    // Both corners are mapped rather than the size, so scaling and axis flips of the mapping mode
    // show up in the difference between them.
    b.d0 = ToDevice(*dst, x, y);
    b.d1 = ToDevice(*dst, x + w, y + h);
    if (src) {
        b.s0 = ToDevice(*src, sx, sy);
        b.s1 = ToDevice(*src, sx + sw, sy + sh);
    }
    Target t;
    if (!OpenTarget(*dst, t))
        return TRUE;  // nothing visible to draw on (screen, printer between pages, empty clip)
    Source source;
    if (src) {
        bool same = false;
        if (t.raster) {
            Bitmap* sb = src->kind == DCKind::Memory ? FindBitmap(ToHandle(src->bitmap))
                                                     : FindBitmap(ToHandle(src->target));
            // Reading a surface while writing it would pick up pixels already changed, for example
            // when scrolling a window onto itself by a few rows, so Open then takes a snapshot.
            same = sb && sb->surface == t.surface;
        }
        if (!source.Open(*src, same))
            return FALSE;
        // The cairo path does no colour conversion and reads the live surface, so it needs equal
        // depths, no key and separate surfaces.
        bool plain = b.rop == SRCCOPY && !keyed && source.bmp->bpp == DestBpp(*dst) && !same;
        if (plain)
            return CairoCopy(*dst, t, source, b);
    }
    if (t.raster)
        RasterBlit(*dst, t, src ? &source : nullptr, b);
    else
        VectorBlit(*dst, t, src ? &source : nullptr, b);
    return TRUE;
}

}  // namespace
}  // namespace orvplat::gdi

using namespace orvplat::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    // The source extent equals the destination's in logical units, yet the blit can still scale if
    // the two DCs map them differently.
    return DoBlit(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop, false, 0, "BitBlt", false);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop)
{
    return DoBlit(dst, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop, false, 0, "StretchBlt",
                  true);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    // There is no source DC to read from, so an operation that needs one is refused before
    // anything is recorded.
    if (UsesSource(rop))
        return FALSE;
    return DoBlit(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false, 0, "PatBlt", false);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, UINT transparent)
{
    // The key, not the raster operation, ends up as the last recorded argument here.
    return DoBlit(dst, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, SRCCOPY, true, transparent,
                  "TransparentBlt", true);
}
