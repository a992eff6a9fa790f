// The object table: pens, brushes, fonts and bitmaps, stock objects and system colours.
#include <cstring>
#include <functional>

#include "platform/gdi/internal.h"

namespace orvplat::gdi {
namespace {

// Stock objects have fixed ids below the first dynamic id.
constexpr uintptr_t kStockBase = 0x100;
// Stock objects take kStockBase plus their index, and this id lies above the last of them and just
// below the system colour brushes, so the three groups cannot collide.
constexpr uintptr_t kStockBitmapId = 0x1FF;
// System colour brushes take this base plus the colour index, so 31 colours use 0x200 to 0x21E.
// Find does not create them on demand; GetSysColorBrush does.
constexpr uintptr_t kSysBrushBase = 0x200;
constexpr uintptr_t kFirstDynamicId = 0x1000;
constexpr int kSysColorCount = 31;

// The table owns its objects, and a handle is simply the map key cast to a pointer. Ids only count
// upwards and are not reused, so a stale handle finds nothing instead of a newer object.
struct Table {
    std::map<uintptr_t, std::unique_ptr<Object>> objects;
    uintptr_t nextId = kFirstDynamicId;
};

// Reachable for the whole process, never destroyed: wrappers may still release handles
// while other statics are torn down.
Table& Objects()
{
    static Table* t = new Table;
    return *t;
}

// The position in this array is the index that GetSysColor and GetSysColorBrush take, so entries
// must not be reordered. Index 5, for example, gives white.
const COLORREF kSysColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(0, 78, 152),    RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240),
};

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long face
// name is cut but still terminated.
LOGFONT MakeLogFont(LONG height, LONG weight, BYTE pitchAndFamily, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Builds the object for a stock index without registering it; StockAt adds the id, the stock mark
// and the table entry. An index without a case gives null, and StockAt then stores nothing.
std::unique_ptr<Object> MakeStock(int index)
{
    auto pen = [](UINT style, COLORREF c) {
        auto p = std::make_unique<Pen>();
        p->lp = LOGPEN{style, POINT{1, 0}, c};
        return p;
    };
    auto brush = [](UINT style, COLORREF c) {
        auto b = std::make_unique<Brush>();
        b->lb = LOGBRUSH{style, c, 0};
        return b;
    };
    auto font = [](const LOGFONT& lf) {
        auto f = std::make_unique<Font>();
        f->lf = lf;
        // PrepareFont gets nothing but the font object, so lf has to be filled in before this
        // call.
        PrepareFont(*f);
        return f;
    };
    switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case DC_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case DC_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case OEM_FIXED_FONT: return font(MakeLogFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
    case ANSI_FIXED_FONT: return font(MakeLogFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
    case ANSI_VAR_FONT: return font(MakeLogFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    // Both indices give a font with the same attributes, yet each has its own id and so becomes a
    // separate object.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(MakeLogFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    case SYSTEM_FIXED_FONT: return font(MakeLogFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
    case DEFAULT_GUI_FONT: return font(MakeLogFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
    default: return nullptr;
    }
}

// Answers the handle for a fixed id, calling make only when the table has no entry yet. Later
// calls return the same handle without building anything. If make gives null, no entry is left
// behind and the next call tries again.
HGDIOBJ StockAt(uintptr_t id, const std::function<std::unique_ptr<Object>()>& make)
{
    Table& t = Objects();
    auto it = t.objects.find(id);
    if (it != t.objects.end())
        return ToHandle(id);
    std::unique_ptr<Object> obj = make();
    if (!obj)
        return nullptr;
    obj->id = id;
    // This mark is what makes DeleteObject report success while leaving the object in the table.
    obj->stock = true;
    t.objects.emplace(id, std::move(obj));
    return ToHandle(id);
}

}  // namespace

// The mutex is recursive because locked functions call each other: EndDoc calls EndPage, and
// StartDoc reaches PrinterOutput, each of which locks again. Like the table, it is never
// destroyed, so late releases at exit can still lock it.
std::recursive_mutex& Mutex()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

Font::~Font()
{
    if (desc)
        pango_font_description_free(desc);
}

// Cairo surfaces are reference counted, so this drops only the bitmap's own reference; a cairo
// context still holding the surface keeps the pixels alive.
Bitmap::~Bitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

// Takes no lock itself, so the caller must hold the mutex. The first id handed out is 0x1000.
uintptr_t NewId() { return Objects().nextId++; }

// Ownership passes to the table. The id is also stored in the object, because DeleteObject uses it
// as the key to erase.
uintptr_t Register(std::unique_ptr<Object> obj)
{
    uintptr_t id = NewId();
    obj->id = id;
    Objects().objects.emplace(id, std::move(obj));
    return id;
}

// Resolves a handle to a pointer the table still owns; it is valid only until the object is
// deleted. Stock handles work even before GetStockObject was called: 0x104 is index 4, the black
// brush, which is built here. The inner Find then meets either the new entry or a null handle, so
// the recursion ends after one step.
Object* Find(const void* handle)
{
    if (!handle)
        return nullptr;
    Table& t = Objects();
    uintptr_t id = IdOf(handle);
    auto it = t.objects.find(id);
    if (it != t.objects.end())
        return it->second.get();
    // Stock objects come into being when first named.
    if (id >= kStockBase && id <= kStockBase + DC_PEN)
        return Find(StockAt(id, [id] { return MakeStock(static_cast<int>(id - kStockBase)); }));
    if (id == kStockBitmapId)
        return Find(StockBitmap());
    return nullptr;
}

// The pixel store is RGB24 whatever bpp says; bpp is only a label that other code consults. For a
// monochrome bitmap fill must therefore be 0 or 0xFFFFFF. The area limit is 2^26 pixels, or 256
// MiB at four bytes each: 8192 x 8192 just passes, 10000 x 7000 does not.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, uint32_t fill)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        static_cast<int64_t>(width) * height > (int64_t{1} << 26))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked and the surface still released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
    // otherwise later drawing could use stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] = fill;
    }
    cairo_surface_mark_dirty(s);
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->surface = s;
    return b;
}

// A null bitmap passes through as a null handle, so callers can hand over the result of MakeBitmap
// unchecked.
HBITMAP RegisterBitmap(std::unique_ptr<Bitmap> bmp)
{
    if (!bmp)
        return nullptr;
    return static_cast<HBITMAP>(ToHandle(Register(std::move(bmp))));
}

HGDIOBJ StockBitmap()
{
    return StockAt(kStockBitmapId, [] { return MakeBitmap(1, 1, 1, 0); });
}

}  // namespace orvplat::gdi

using namespace orvplat::gdi;

// Index 9 and the palette index have no object here and give null, as do indices outside the
// range.
HGDIOBJ GetStockObject(int index)
{
    ORV_GDI_LOCK;
    if (index < 0 || index > DC_PEN || index == 9 || index == DEFAULT_PALETTE)
        return nullptr;
    uintptr_t id = kStockBase + static_cast<uintptr_t>(index);
    return StockAt(id, [index] { return MakeStock(index); });
}

// An index out of range gives 0, which is also the value of black, so the result alone does not
// reveal a bad index. The table is constant, so no lock is needed.
DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kSysColorCount)
        return 0;
    return kSysColors[index];
}

// Repeated calls for one index return the same shared brush, which is marked stock and therefore
// survives DeleteObject.
HBRUSH GetSysColorBrush(int index)
{
    ORV_GDI_LOCK;
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    return static_cast<HBRUSH>(StockAt(kSysBrushBase + static_cast<uintptr_t>(index), [index] {
        auto b = std::make_unique<Brush>();
        b->lb = LOGBRUSH{BS_SOLID, kSysColors[index], 0};
        return std::unique_ptr<Object>(std::move(b));
    }));
}

// An object still selected into a DC is refused, since the DC keeps its id. Wrappers are told to
// forget the handle while the object still exists; after the erase the pointer o is dangling.
BOOL DeleteObject(HGDIOBJ obj)
{
    ORV_GDI_LOCK;
    Object* o = Find(obj);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selected > 0)
        return FALSE;
    ForgetWrappers(obj);
    Objects().objects.erase(o->id);
    return TRUE;
}

// The Kind values are defined as the OBJ_ constants, so a cast is enough for objects. Only when no
// object matches is the handle tried as a DC, where every kind but a memory DC reports OBJ_DC.
DWORD GetObjectType(HGDIOBJ obj)
{
    ORV_GDI_LOCK;
    if (Object* o = Find(obj))
        return static_cast<DWORD>(o->kind);
    if (DC* dc = FindDC(obj))
        return dc->kind == DCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObject(HGDIOBJ obj, int size, LPVOID out)
{
    ORV_GDI_LOCK;
    Object* o = Find(obj);
    if (!o)
        return 0;
    // With no buffer this answers the size needed. A buffer that is too small gets nothing and the
    // answer is 0; a larger one receives just n bytes.
    auto give = [&](const void* src, int n) {
        if (!out)
            return n;
        if (size < n)
            return 0;
        std::memcpy(out, src, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Pen: return give(&static_cast<Pen*>(o)->lp, sizeof(LOGPEN));
    case Kind::Brush: return give(&static_cast<Brush*>(o)->lb, sizeof(LOGBRUSH));
    case Kind::Font: return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONT));
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->bpp);
        // Monochrome rows are rounded up to whole 16-bit words: 16 pixels take 2 bytes, 17 take 4.
        // Other bitmaps report four bytes per pixel, so a width of 10 gives 40.
        bm.bmWidthBytes = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
        return give(&bm, sizeof(BITMAP));
    }
    }
    return 0;
}

// Only the x part of the width point counts; y is ignored.
HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp)
        return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    ORV_GDI_LOCK;
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    // A negative width becomes 0, which is stored as it is and not raised to 1.
    if (width < 0)
        width = 0;
    // Styled pens wider than one unit draw solid.
    if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
        style = PS_SOLID;
    auto p = std::make_unique<Pen>();
    // The mask keeps the three colour bytes and drops flag bits in the high byte of a COLORREF.
    p->lp = LOGPEN{static_cast<UINT>(style), POINT{width, 0}, color & 0x00FFFFFF};
    return static_cast<HPEN>(ToHandle(Register(std::move(p))));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

// Only solid and null brushes exist in this layer; hatched, patterned and other styles give a null
// handle.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    ORV_GDI_LOCK;
    if (!lb || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL))
        return nullptr;
    auto b = std::make_unique<Brush>();
    b->lb = *lb;
    b->lb.lbColor &= 0x00FFFFFF;
    return static_cast<HBRUSH>(ToHandle(Register(std::move(b))));
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    ORV_GDI_LOCK;
    if (!lf)
        return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lf;
    // The caller's name may fill the whole array without a terminator, so one is forced before the
    // name is read as a string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    PrepareFont(*f);
    return static_cast<HFONT>(ToHandle(Register(std::move(f))));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any nonzero flag becomes 1 before narrowing; a plain cast to BYTE would turn 0x100 into 0.
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    // A zero dimension gives a 1x1 monochrome bitmap instead of a failure; only negative sizes, or
    // ones MakeBitmap rejects, give null.
    if (width == 0 || height == 0)
        return RegisterBitmap(MakeBitmap(1, 1, 1, 0));
    // A memory DC holding a monochrome bitmap (a fresh one) makes monochrome bitmaps.
    int bpp = 32;
    if (dc->kind == DCKind::Memory) {
        if (Bitmap* cur = FindBitmap(ToHandle(dc->bitmap)); cur && cur->bpp == 1)
            bpp = 1;
    }
    return RegisterBitmap(MakeBitmap(width, height, bpp, 0));
}

// Rows of bits are read top first. No length is passed, so the caller must supply height times the
// source row size in bytes. 24-bit input is stored and later reported as 32-bit.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    ORV_GDI_LOCK;
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    int bpp = bitsPerPixel == 1 ? 1 : 32;
    std::unique_ptr<Bitmap> b = MakeBitmap(width, height, bpp, 0);
    if (!b)
        return nullptr;
    if (bits) {
        const auto* src = static_cast<const unsigned char*>(bits);
        unsigned char* data = cairo_image_surface_get_data(b->surface);
        int stride = cairo_image_surface_get_stride(b->surface);
        // Source rows are padded to 16-bit words: a 1-bit row of 10 pixels takes 2 bytes, and a
        // 24-bit row of 3 pixels has 9 bytes padded to 10.
        size_t srcStride = bitsPerPixel == 1    ? static_cast<size_t>((width + 15) / 16) * 2
                           : bitsPerPixel == 24 ? static_cast<size_t>((width * 3 + 1) / 2) * 2
                                                : static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = src + srcStride * static_cast<size_t>(y);
            uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                // The highest bit is the leftmost pixel and a set bit is white: pixel 10 is bit
                // 0x20 of byte 1. Colour input is stored blue, green, red, and the fourth byte of
                // 32-bit pixels is ignored.
                if (bitsPerPixel == 1)
                    row[x] = (s[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
                else if (bitsPerPixel == 24)
                    row[x] = (uint32_t{s[x * 3 + 2]} << 16) | (uint32_t{s[x * 3 + 1]} << 8) | s[x * 3];
                else
                    row[x] = (uint32_t{s[x * 4 + 2]} << 16) | (uint32_t{s[x * 4 + 1]} << 8) | s[x * 4];
            }
        }
        cairo_surface_mark_dirty(b->surface);
    }
    return RegisterBitmap(std::move(b));
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT /*flags*/)
{
    ORV_GDI_LOCK;
    Bitmap* src = type == IMAGE_BITMAP ? FindBitmap(image) : nullptr;
    if (!src || cx < 0 || cy < 0)
        return nullptr;
    // A zero width or height means that of the source, each taken independently.
    int w = cx ? cx : src->width, h = cy ? cy : src->height;
    std::unique_ptr<Bitmap> b = MakeBitmap(w, h, src->bpp, 0);
    if (!b)
        return nullptr;
    cairo_t* cr = cairo_create(b->surface);
    // The scale maps source pixels onto the new size: copying a width of 100 to 50 gives a factor
    // of 0.5.
    cairo_scale(cr, static_cast<double>(w) / src->width, static_cast<double>(h) / src->height);
    cairo_set_source_surface(cr, src->surface, 0, 0);
    // The filter belongs to the current source pattern, so it must be set after the source.
    // Nearest keeps a monochrome copy purely black and white; smoothing would introduce greys.
    cairo_pattern_set_filter(cairo_get_source(cr), src->bpp == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return RegisterBitmap(std::move(b));
}

namespace orvplat {

// ToPixel swaps the byte order, since a COLORREF has red in the low byte: RGB(255, 0, 0) is
// 0x0000FF and becomes 0xFF0000. Bad sizes give a null handle.
HBITMAP CreateColorBitmap(int width, int height, COLORREF fill)
{
    ORV_GDI_LOCK;
    return RegisterBitmap(MakeBitmap(width, height, 32, ToPixel(fill)));
}

}  // namespace orvplat
