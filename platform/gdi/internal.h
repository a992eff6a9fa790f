// Internals of the drawing layer shared by its source files; not for callers.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/orvgdi.h"
#include "platform/gdi/wingdi.h"

namespace orvplat::gdi {

std::recursive_mutex& Mutex();
#define ORV_GDI_LOCK std::lock_guard<std::recursive_mutex> orvGdiLock_(::orvplat::gdi::Mutex())

enum class Kind { Pen = OBJ_PEN, Brush = OBJ_BRUSH, Font = OBJ_FONT, Bitmap = OBJ_BITMAP };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    uintptr_t id = 0;
    bool stock = false;
    int selected = 0;  // DCs it is selected into
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    LOGPEN lp{};
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH lb{};
};

struct FontMetrics {
    int ascent = 0, descent = 0, internalLeading = 0, aveCharWidth = 0, maxCharWidth = 0;
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    ~Font() override;
    LOGFONT lf{};
    std::string family;                    // installed family
    PangoFontDescription* desc = nullptr;  // family, weight, style; size set per use
    // Font-wide metrics for an em of 1; they scale linearly (no hinting).
    double ascent = 0.8, descent = 0.2, aveChar = 0.5, maxChar = 1.0;
};

// Pixels are cairo RGB24 in native order (0x00RRGGBB). A monochrome bitmap holds only
// black and white pixels.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    int width = 0, height = 0, bpp = 32;
    cairo_surface_t* surface = nullptr;
    uintptr_t dc = 0;  // memory DC it is selected into
};

uintptr_t Register(std::unique_ptr<Object> obj);
Object* Find(const void* handle);
template <class T>
T* FindAs(const void* handle, Kind k)
{
    Object* o = Find(handle);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline Pen* FindPen(const void* h) { return FindAs<Pen>(h, Kind::Pen); }
inline Brush* FindBrush(const void* h) { return FindAs<Brush>(h, Kind::Brush); }
inline Font* FindFont(const void* h) { return FindAs<Font>(h, Kind::Font); }
inline Bitmap* FindBitmap(const void* h) { return FindAs<Bitmap>(h, Kind::Bitmap); }
uintptr_t NewId();
inline void* ToHandle(uintptr_t id) { return reinterpret_cast<void*>(id); }
inline uintptr_t IdOf(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// A new bitmap object (not registered) with a cleared surface; null on bad sizes.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, uint32_t fill);
HBITMAP RegisterBitmap(std::unique_ptr<Bitmap> bmp);
HGDIOBJ StockBitmap();  // the 1x1 monochrome bitmap of a fresh memory DC

inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF ToColorRef(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
inline void SetSource(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// ---- Fonts (fonts.cpp)

PangoContext* MeasureContext();
void PrepareFont(Font& f);
// Device em size of a font at a device y scale.
double DeviceEm(const Font& f, double yScale);
FontMetrics MetricsAt(const Font& f, double em);
// A one-line layout of text at the device em size (single paragraph: newlines are glyphs).
PangoLayout* NewLayout(Font& f, double em, const std::string& text);
double LayoutWidth(PangoLayout* layout);
std::string ValidUtf8(const char* text, int count);  // count in characters, < 0 whole text

// ---- Device contexts (dc.cpp)

enum class DCKind { Memory, Display, Printer, Region, Window };

struct Caps {
    int dpiX = 96, dpiY = 96;
    int horzRes = 1920, vertRes = 1080;
    int physWidth = 1920, physHeight = 1080, offsetX = 0, offsetY = 0;
    int horzSizeMm = 508, vertSizeMm = 286;
    int bitsPixel = 32;
    int technology = DT_RASDISPLAY;
};

struct DCState {
    uintptr_t pen = 0, brush = 0, font = 0;
    COLORREF textColor = RGB(0, 0, 0), bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE, polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0}, vpOrg{0, 0};
    SIZE winExt{1, 1}, vpExt{1, 1};
    POINT cur{0, 0};
    bool hasClip = false;
    RECT clip{0, 0, 0, 0};  // device coordinates
};

struct PrintDoc;

struct DC {
    uintptr_t id = 0;
    DCKind kind = DCKind::Memory;
    DCState st;
    std::vector<DCState> saved;
    uintptr_t bitmap = 0;       // memory DC: selected bitmap
    uintptr_t ownedBitmap = 0;  // deleted with the DC (recording DCs)
    // Region and window DCs: the target bitmap, device origin and clip in it.
    uintptr_t target = 0;
    POINT origin{0, 0};
    bool hasTargetClip = false;
    RECT targetClip{0, 0, 0, 0};
    HWND wnd = nullptr;
    Caps caps;
    bool recording = false;
    std::vector<GdiCall> calls;
    std::unique_ptr<PrintDoc> doc;
    std::string printerOutput;  // printer DCs: pattern of the job files; empty: the printer's
    bool inPage = false;
    DC();
    ~DC();
};

DC* FindDC(const void* h);
HDC RegisterDC(std::unique_ptr<DC> dc);
std::unique_ptr<DC> NewDC(DCKind kind);  // default objects selected
Caps ScreenCaps();
Caps PrinterCaps();

// Logical <-> device transform of a DC.
struct Xform {
    double sx = 1, sy = 1, ox = 0, oy = 0;  // device = logical * s + o
    double X(double lx) const { return lx * sx + ox; }
    double Y(double ly) const { return ly * sy + oy; }
};
Xform XformOf(const DC& dc);
POINT ToDevice(const DC& dc, int x, int y);
RECT ToDeviceRect(const DC& dc, const RECT& r);  // normalized
int DeviceWidth(const DC& dc, int logical);      // pen widths and the like

// A drawing target for one operation: cairo context in device coordinates with the DC's
// clip applied; raster targets also expose the surface.
struct Target {
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;  // raster surface, or the PDF surface
    bool raster = false;
    int width = 0, height = 0;  // device extent
    POINT origin{0, 0};         // device (0,0) in the raster surface
    RECT clip{0, 0, 0, 0};      // device clip (intersection of all clips)
    ~Target();
};
// False when the DC has nowhere to draw (screen, printer outside a page, bad DC).
bool OpenTarget(DC& dc, Target& t);

// Recording of a call with the DC's current state.
void Record(DC& dc, const char* name, std::initializer_list<int64_t> args, const std::string& text = {});
void Record(DC& dc, const char* name, const std::vector<int64_t>& args, const std::string& text = {});

// ---- Drawing helpers (draw.cpp)

void FillDeviceRect(Target& t, const RECT& r, COLORREF c);
// Draws text with the DC's font at a device reference point per the alignment flags.
// Answers the device width of the text.
double DrawTextAt(DC& dc, Target* t, double x, double y, UINT align, const std::string& text,
                  bool opaqueBox);

// The class library's FillSolidRect and Draw3dRect, recorded as such; both leave the
// background colour changed as the original does.
void FillSolidRectImpl(HDC hdc, const RECT& r, COLORREF color);
void Draw3dRectImpl(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);

// ---- Printing (print.cpp)

void EndDocOnDelete(DC& dc);
cairo_surface_t* PrinterSurface(DC& dc);  // the open page's surface, or null

// ---- Class library temporary wrappers (afxgdi.cpp)

void ForgetWrappers(const void* handle);

}  // namespace orvplat::gdi
