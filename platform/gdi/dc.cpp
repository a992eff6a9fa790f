// Device contexts: creation, selected objects, attributes, mapping, clipping, the
// recording of calls and the cairo target of each drawing operation.
#include <algorithm>
#include <cmath>

#include "platform/gdi/internal.h"

namespace orvplat::gdi {
namespace {

// Keeps each device context as a record in one table, keyed by the numeric id that its handle
// stands for. The public functions take the lock, find the record with FindDC and read or change
// it, failing by return value when the handle is unknown. Attributes and the selected pen, brush
// and font sit in a DCState, which SaveDC and RestoreDC copy as a whole, while a memory DC's
// bitmap sits outside it. A drawing operation converts its coordinates with ToDevice, gets a
// clipped cairo context from OpenTarget and logs itself with Record. Selection counts on the
// objects have to follow each copy of a state that is made or dropped.
std::map<uintptr_t, std::unique_ptr<DC>>& DCs()
{
    // Allocated once and not freed, so the table still exists while static objects are being
    // destroyed at exit.
    static auto* t = new std::map<uintptr_t, std::unique_ptr<DC>>;
    return *t;
}

// Adjusts the number of selections an object is held by. An id that no longer resolves is skipped.
void Retain(uintptr_t id, int delta)
{
    if (Object* o = Find(ToHandle(id)))
        o->selected += delta;
}

// Covers what DCState holds. The bitmap is counted separately, since saved states don't include
// it.
void RetainState(const DCState& s, int delta)
{
    Retain(s.pen, delta);
    Retain(s.brush, delta);
    Retain(s.font, delta);
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that don't meet would give a right edge left of the left one: 0..10 and 20..30
    // yield left 20, right 10. Pulling right up to 20 makes the result empty rather than inverted.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Device extent of what a DC draws on.
RECT DeviceBounds(const DC& dc)
{
    switch (dc.kind) {
    case DCKind::Memory:
        if (Bitmap* b = FindBitmap(ToHandle(dc.bitmap)))
            return RECT{0, 0, b->width, b->height};
        return RECT{0, 0, 0, 0};
    case DCKind::Region:
    case DCKind::Window:
        if (Bitmap* b = FindBitmap(ToHandle(dc.target))) {
            // Bounds are in the DC's own coordinates, where (0,0) is the origin within the bitmap.
            // A 100 by 80 bitmap with origin (10,20) gives -10,-20 to 90,60.
            RECT r{-dc.origin.x, -dc.origin.y, b->width - dc.origin.x, b->height - dc.origin.y};
            if (dc.hasTargetClip) {
                // The target clip is kept in bitmap coordinates, so it needs the same shift before
                // the two can be intersected.
                RECT c = dc.targetClip;
                OffsetRect(&c, -dc.origin.x, -dc.origin.y);
                r = Intersect(r, c);
            }
            return r;
        }
        return RECT{0, 0, 0, 0};
    case DCKind::Printer: return RECT{0, 0, dc.caps.physWidth, dc.caps.physHeight};
    case DCKind::Display: return RECT{0, 0, dc.caps.horzRes, dc.caps.vertRes};
    }
    return RECT{0, 0, 0, 0};
}

}  // namespace

// Frees the cairo context but not the surface, which is borrowed from the bitmap or the printer.
Target::~Target()
{
    if (cr)
        cairo_destroy(cr);
}

// The table keeps ownership. The pointer stays good while other DCs come and go, but not past
// DeleteDC on this one, so hold the lock while using it.
DC* FindDC(const void* h)
{
    if (!h)
        return nullptr;
    auto& t = DCs();
    auto it = t.find(IdOf(h));
    return it == t.end() ? nullptr : it->second.get();
}

HDC RegisterDC(std::unique_ptr<DC> dc)
{
    uintptr_t id = NewId();
    // The id has to be stored before the move, which leaves dc empty.
    dc->id = id;
    DCs().emplace(id, std::move(dc));
    return static_cast<HDC>(ToHandle(id));
}

Caps ScreenCaps() { return Caps{}; }

Caps PrinterCaps()
{
    // A4 portrait at 600 dpi without unprintable margins.
    Caps c;
    c.dpiX = c.dpiY = 600;
    // 210 mm is 4960.6 pixels at 600 dpi, rounded to 4961, and 297 mm gives 7016. Physical and
    // printable sizes are equal because there are no margins.
    c.physWidth = c.horzRes = static_cast<int>(std::lround(210.0 / 25.4 * 600));
    c.physHeight = c.vertRes = static_cast<int>(std::lround(297.0 / 25.4 * 600));
    c.horzSizeMm = 210;
    c.vertSizeMm = 297;
    c.bitsPixel = 24;
    c.technology = DT_RASPRINTER;
    return c;
}

// Starts with stock objects in each slot, so there is a previous object to return from the first
// selection. The DC has no id until RegisterDC takes it over.
std::unique_ptr<DC> NewDC(DCKind kind)
{
    auto dc = std::make_unique<DC>();
    dc->kind = kind;
    dc->st.pen = IdOf(GetStockObject(BLACK_PEN));
    dc->st.brush = IdOf(GetStockObject(WHITE_BRUSH));
    dc->st.font = IdOf(GetStockObject(SYSTEM_FONT));
    RetainState(dc->st, 1);
    if (kind == DCKind::Memory) {
        // The stock bitmap is counted but not marked as belonging to this DC, because many memory
        // DCs share it.
        dc->bitmap = IdOf(StockBitmap());
        Retain(dc->bitmap, 1);
    }
    dc->caps = kind == DCKind::Printer ? PrinterCaps() : ScreenCaps();
    return dc;
}

Xform XformOf(const DC& dc)
{
    const DCState& s = dc.st;
    Xform x;
    // Zero extents would divide by zero, so the scale stays at its default for them, as it does
    // for MM_TEXT.
    if (s.mapMode != MM_TEXT && s.winExt.cx && s.winExt.cy) {
        x.sx = static_cast<double>(s.vpExt.cx) / s.winExt.cx;
        x.sy = static_cast<double>(s.vpExt.cy) / s.winExt.cy;
        if (s.mapMode == MM_ISOTROPIC) {
            // Isotropic mode uses the smaller scale on both axes and keeps each sign: 2 and -3
            // become 2 and -2. The stored extents are left alone, so the result doesn't depend on
            // which was set first.
            double m = std::min(std::fabs(x.sx), std::fabs(x.sy));
            x.sx = std::copysign(m, x.sx);
            x.sy = std::copysign(m, x.sy);
        }
    }
    // Folds (x - winOrg) * scale + vpOrg into one offset. With scale 2, window origin 10 and
    // viewport origin 5 the offset is -15, so logical 10 lands on device 5.
    x.ox = s.vpOrg.x - s.winOrg.x * x.sx;
    x.oy = s.vpOrg.y - s.winOrg.y * x.sy;
    return x;
}

POINT ToDevice(const DC& dc, int x, int y)
{
    Xform t = XformOf(dc);
    return POINT{static_cast<LONG>(std::lround(t.X(x))), static_cast<LONG>(std::lround(t.Y(y)))};
}

RECT ToDeviceRect(const DC& dc, const RECT& r)
{
    POINT a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
    // A negative scale swaps the corners, so they are sorted to keep left <= right and top <=
    // bottom.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Scales a width by the horizontal factor and returns at least one pixel, so a thin or zero width
// still shows.
int DeviceWidth(const DC& dc, int logical)
{
    if (logical <= 1 && dc.st.mapMode == MM_TEXT)
        return 1;
    return std::max(1, static_cast<int>(std::lround(std::fabs(logical * XformOf(dc).sx))));
}

// Picks the surface and clip for one drawing operation. False means there is nothing to draw on or
// the clip is empty; no context has been created then, and the caller must not draw.
bool OpenTarget(DC& dc, Target& t)
{
    cairo_surface_t* surface = nullptr;
    RECT clip = DeviceBounds(dc);
    switch (dc.kind) {
    case DCKind::Memory:
        if (Bitmap* b = FindBitmap(ToHandle(dc.bitmap)))
            surface = b->surface;
        t.raster = true;
        break;
    case DCKind::Region:
    case DCKind::Window:
        if (Bitmap* b = FindBitmap(ToHandle(dc.target)))
            surface = b->surface;
        t.raster = true;
        t.origin = dc.origin;
        break;
    // A printer has a surface just between StartPage and EndPage.
    case DCKind::Printer: surface = dc.inPage ? PrinterSurface(dc) : nullptr; break;
    // A display DC has no surface: its attributes work but drawing is dropped.
    case DCKind::Display: break;
    }
    if (!surface)
        return false;
    if (dc.st.hasClip)
        clip = Intersect(clip, dc.st.clip);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return false;
    t.surface = surface;
    t.clip = clip;
    t.cr = cairo_create(surface);
    if (t.raster) {
        // Moves device (0,0) to the DC's place in the bitmap. Antialiasing is off so that edges
        // fall on whole pixels.
        cairo_translate(t.cr, t.origin.x, t.origin.y);
        cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_NONE);
    } else {
        // Converts printer pixels to points, 72 to the inch. At 600 dpi the factor is 0.12, so the
        // 4961 pixel page width becomes about 595 points.
        cairo_scale(t.cr, 72.0 / dc.caps.dpiX, 72.0 / dc.caps.dpiY);
    }
    // The clip is in device coordinates, so it has to be set after the translation or scale.
    cairo_rectangle(t.cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(t.cr);
    return true;
}

void Record(DC& dc, const char* name, const std::vector<int64_t>& args, const std::string& text)
{
    if (!dc.recording)
        return;
    GdiCall c;
    c.name = name;
    c.args = args;
    c.text = text;
    // Objects are copied by value, so the log still shows what was selected after they are changed
    // or deleted.
    if (Pen* p = FindPen(ToHandle(dc.st.pen)))
        c.pen = p->lp;
    if (Brush* b = FindBrush(ToHandle(dc.st.brush)))
        c.brush = b->lb;
    if (Font* f = FindFont(ToHandle(dc.st.font))) {
        c.fontFace = f->lf.lfFaceName;
        c.fontHeight = f->lf.lfHeight;
        c.fontWeight = f->lf.lfWeight;
    }
    c.textColor = dc.st.textColor;
    c.bkColor = dc.st.bkColor;
    c.bkMode = dc.st.bkMode;
    c.textAlign = dc.st.textAlign;
    dc.calls.push_back(std::move(c));
}

void Record(DC& dc, const char* name, std::initializer_list<int64_t> args, const std::string& text)
{
    // Checked here as well so that no vector is built when recording is off.
    if (dc.recording)
        Record(dc, name, std::vector<int64_t>(args), text);
}

void ReleaseDCObjects(DC& dc)
{
    // Gives back the counts of the current state and of each state still saved, as each copy took
    // its own.
    RetainState(dc.st, -1);
    for (const DCState& s : dc.saved)
        RetainState(s, -1);
    if (dc.kind == DCKind::Memory) {
        Retain(dc.bitmap, -1);
        // The owner mark is cleared only if it names this DC; a stock bitmap carries none.
        if (Bitmap* b = FindBitmap(ToHandle(dc.bitmap)); b && b->dc == dc.id)
            b->dc = 0;
    }
}

}  // namespace orvplat::gdi

using namespace orvplat::gdi;

namespace orvplat {

std::string GdiCall::ToString() const
{
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            s += ",";
        s += std::to_string(args[i]);
    }
    // Text calls show their quotes even for an empty string, as in TextOut(1,2,""), while a call
    // without text such as SaveDC() shows none. Quotes inside the text aren't escaped.
    bool textCall = name == "TextOut" || name == "ExtTextOut" || name == "DrawText";
    if (!text.empty() || textCall) {
        if (!args.empty())
            s += ",";
        s += "\"" + text + "\"";
    }
    return s + ")";
}

// Turning recording off keeps the calls logged so far, and turning it on again appends to them.
void SetDCRecording(HDC hdc, bool on)
{
    ORV_GDI_LOCK;
    if (DC* dc = FindDC(hdc))
        dc->recording = on;
}

std::vector<GdiCall> RecordedCalls(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    return dc ? dc->calls : std::vector<GdiCall>{};
}

void ClearRecordedCalls(HDC hdc)
{
    ORV_GDI_LOCK;
    if (DC* dc = FindDC(hdc))
        dc->calls.clear();
}

HDC CreateRecordingDC(int width, int height)
{
    // The functions called below take this lock again, so it must allow re-entry by the same
    // thread.
    ORV_GDI_LOCK;
    HBITMAP bmp = CreateColorBitmap(width, height, RGB(255, 255, 255));
    if (!bmp)
        return nullptr;
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, bmp);
    // The DC owns the bitmap from here: deleting it once deselected is left to DeleteDC.
    FindDC(hdc)->ownedBitmap = IdOf(bmp);
    // Switched on last, so that selecting the bitmap doesn't appear in the log.
    SetDCRecording(hdc, true);
    return hdc;
}

HDC CreateBitmapRegionDC(HBITMAP target, POINT origin, const RECT* clip)
{
    ORV_GDI_LOCK;
    if (!FindBitmap(target))
        return nullptr;
    auto dc = NewDC(DCKind::Region);
    // The DC stores the bitmap's id without selecting it, so several region DCs can draw on one
    // bitmap, even one that a memory DC holds.
    dc->target = IdOf(target);
    dc->origin = origin;
    if (clip) {
        dc->hasTargetClip = true;
        dc->targetClip = *clip;
    }
    return RegisterDC(std::move(dc));
}

HDC CreateWindowDC(HWND wnd, HBITMAP surface, POINT origin, const RECT& clip)
{
    ORV_GDI_LOCK;
    auto dc = NewDC(DCKind::Window);
    dc->wnd = wnd;
    // Without a bitmap the DC is still created, but its bounds are empty and drawing does nothing.
    if (FindBitmap(surface)) {
        dc->target = IdOf(surface);
        dc->origin = origin;
        dc->hasTargetClip = true;
        dc->targetClip = clip;
    }
    return RegisterDC(std::move(dc));
}

HDC CreateScreenDC()
{
    ORV_GDI_LOCK;
    return RegisterDC(NewDC(DCKind::Display));
}

bool ReleaseWindowDC(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    // Memory, region and printer DCs are refused; those go through DeleteDC directly.
    if (!dc || (dc->kind != DCKind::Window && dc->kind != DCKind::Display))
        return false;
    DeleteDC(hdc);
    return true;
}

}  // namespace orvplat

HDC CreateCompatibleDC(HDC ref)
{
    ORV_GDI_LOCK;
    auto dc = NewDC(DCKind::Memory);
    if (ref) {
        DC* r = FindDC(ref);
        if (!r)
            return nullptr;
        // Just the device metrics come from the reference DC. Its attributes and selected objects
        // aren't copied.
        dc->caps = r->caps;
    }
    return RegisterDC(std::move(dc));
}

BOOL DeleteDC(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    // An open document is ended first, while the DC and its selections still exist.
    if (dc->doc)
        EndDocOnDelete(*dc);
    ReleaseDCObjects(*dc);
    // Copied out because the erase destroys the record. The bitmap is deleted last, once this DC
    // no longer counts as holding it.
    uintptr_t owned = dc->ownedBitmap;
    ForgetWrappers(hdc);
    DCs().erase(dc->id);
    if (owned)
        DeleteObject(ToHandle(owned));
    return TRUE;
}

int SaveDC(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return 0;
    // The saved copy refers to the same pen, brush and font, so they are counted once more. The
    // return value is the new depth, 1 for the first save.
    RetainState(dc->st, 1);
    dc->saved.push_back(dc->st);
    Record(*dc, "SaveDC", {});
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative levels count back from the top: with three saves, -1 means 3 and -2 means 2. Level
    // 0 fails the range check.
    int target = level < 0 ? n + level + 1 : level;
    if (target < 1 || target > n)
        return FALSE;
    // Saves above the target are dropped and the target itself is used up, so restoring level 2 of
    // 3 leaves one.
    while (static_cast<int>(dc->saved.size()) > target) {
        RetainState(dc->saved.back(), -1);
        dc->saved.pop_back();
    }
    RetainState(dc->st, -1);
    dc->st = dc->saved.back();  // already retained while saved
    dc->saved.pop_back();
    Record(*dc, "RestoreDC", {level});
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Object* o = Find(obj);
    if (!dc || !o)
        return nullptr;
    uintptr_t* slot = nullptr;
    const char* what = "";
    std::vector<int64_t> args;
    switch (o->kind) {
    case Kind::Pen: {
        slot = &dc->st.pen;
        what = "pen";
        const LOGPEN& lp = static_cast<Pen*>(o)->lp;
        args = {lp.lopnStyle, lp.lopnWidth.x, lp.lopnColor};
        break;
    }
    case Kind::Brush: {
        slot = &dc->st.brush;
        what = "brush";
        const LOGBRUSH& lb = static_cast<Brush*>(o)->lb;
        args = {lb.lbStyle, lb.lbColor};
        break;
    }
    case Kind::Font: {
        slot = &dc->st.font;
        what = "font";
        const LOGFONT& lf = static_cast<Font*>(o)->lf;
        args = {lf.lfHeight, lf.lfWeight};
        break;
    }
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // Only memory DCs hold bitmaps, and a bitmap sits in one DC at a time.
        if (dc->kind != DCKind::Memory || (b->dc && b->dc != dc->id))
            return nullptr;
        slot = &dc->bitmap;
        what = "bitmap";
        args = {b->width, b->height};
        // The old bitmap is released before the new one is marked. In the other order, selecting
        // the same bitmap again would leave it without an owner.
        if (Bitmap* old = FindBitmap(ToHandle(dc->bitmap)); old && old->dc == dc->id)
            old->dc = 0;
        if (!b->stock)
            b->dc = dc->id;
        break;
    }
    }
    uintptr_t previous = *slot;
    *slot = o->id;
    // Counting the new object before releasing the old keeps the count from touching zero when
    // both are the same.
    o->selected += 1;
    Retain(previous, -1);
    std::string text = what;
    if (o->kind == Kind::Font)
        text += std::string(":") + static_cast<Font*>(o)->lf.lfFaceName;
    Record(*dc, "SelectObject", args, text);
    return ToHandle(previous);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return ToHandle(dc->st.pen);
    case OBJ_BRUSH: return ToHandle(dc->st.brush);
    case OBJ_FONT: return ToHandle(dc->st.font);
    case OBJ_BITMAP: return dc->kind == DCKind::Memory ? ToHandle(dc->bitmap) : nullptr;
    default: return nullptr;
    }
}

int GetDeviceCaps(HDC hdc, int index)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return 0;
    const Caps& c = dc->caps;
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return c.horzSizeMm;
    case VERTSIZE: return c.vertSizeMm;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 pixel aspect: the square root of 2592 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    // The physical page values apply to printers; other devices report 0.
    case PHYSICALWIDTH: return c.technology == DT_RASPRINTER ? c.physWidth : 0;
    case PHYSICALHEIGHT: return c.technology == DT_RASPRINTER ? c.physHeight : 0;
    case PHYSICALOFFSETX: return c.technology == DT_RASPRINTER ? c.offsetX : 0;
    case PHYSICALOFFSETY: return c.technology == DT_RASPRINTER ? c.offsetY : 0;
    default: return 0;
    }
}

// Expands to several statements and declares the DC pointer in the calling function, so it belongs
// at the start of a function body and not under an unbraced if.
#define ORV_DC_OR(dc, hdc, failure) \
    ORV_GDI_LOCK;                   \
    DC* dc = FindDC(hdc);           \
    if (!dc)                        \
        return failure;

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    ORV_DC_OR(dc, hdc, CLR_INVALID);
    COLORREF old = dc->st.textColor;
    // The top byte is cleared so the stored value is a plain RGB colour. The log's argument keeps
    // the colour as passed.
    dc->st.textColor = color & 0x00FFFFFF;
    Record(*dc, "SetTextColor", {color});
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    ORV_DC_OR(dc, hdc, CLR_INVALID);
    return dc->st.textColor;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    ORV_DC_OR(dc, hdc, CLR_INVALID);
    COLORREF old = dc->st.bkColor;
    dc->st.bkColor = color & 0x00FFFFFF;
    Record(*dc, "SetBkColor", {color});
    return old;
}

COLORREF GetBkColor(HDC hdc)
{
    ORV_DC_OR(dc, hdc, CLR_INVALID);
    return dc->st.bkColor;
}

int SetBkMode(HDC hdc, int mode)
{
    ORV_DC_OR(dc, hdc, 0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    Record(*dc, "SetBkMode", {mode});
    return old;
}

int GetBkMode(HDC hdc)
{
    ORV_DC_OR(dc, hdc, 0);
    return dc->st.bkMode;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    // The failure value can't be 0, because 0 is a valid alignment (left and top).
    ORV_DC_OR(dc, hdc, GDI_ERROR);
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    Record(*dc, "SetTextAlign", {align});
    return old;
}

UINT GetTextAlign(HDC hdc)
{
    ORV_DC_OR(dc, hdc, GDI_ERROR);
    return dc->st.textAlign;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    ORV_DC_OR(dc, hdc, 0);
    // The check relies on the four stretch modes being consecutive values.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC hdc)
{
    ORV_DC_OR(dc, hdc, 0);
    return dc->st.stretchMode;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    ORV_DC_OR(dc, hdc, 0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = dc->st.polyFillMode;
    dc->st.polyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC hdc)
{
    ORV_DC_OR(dc, hdc, 0);
    return dc->st.polyFillMode;
}

int SetMapMode(HDC hdc, int mode)
{
    ORV_DC_OR(dc, hdc, 0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = dc->st.mapMode;
    DCState& s = dc->st;
    s.mapMode = mode;
    double perInch = 0;
    switch (mode) {
    case MM_TEXT:
        // XformOf ignores the extents in this mode, but a later switch to an isotropic or
        // anisotropic mode starts from them.
        s.winExt = SIZE{1, 1};
        s.vpExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    default: break;  // isotropic and anisotropic keep the extents they had
    }
    if (perInch > 0) {
        const Caps& c = dc->caps;
        // The window extent is the device size in logical units. For MM_LOMETRIC on the A4
        // printer, 4961 * 254 / 600 gives 2100 tenths of a millimetre against 4961 pixels. The
        // negative viewport height makes y grow upwards.
        s.winExt = SIZE{static_cast<LONG>(std::lround(c.horzRes * perInch / c.dpiX)),
                        static_cast<LONG>(std::lround(c.vertRes * perInch / c.dpiY))};
        s.vpExt = SIZE{c.horzRes, -c.vertRes};
    }
    Record(*dc, "SetMapMode", {mode});
    return old;
}

int GetMapMode(HDC hdc)
{
    ORV_DC_OR(dc, hdc, 0);
    return dc->st.mapMode;
}

namespace {

// Shared by the four origin setters, with the member pointer choosing the window or viewport
// origin. The old value is handed out before the change, and the log gets the arguments as passed,
// so an offset is logged as a delta.
BOOL SetPointAttr(HDC hdc, POINT DCState::*member, int x, int y, bool offset, LPPOINT previous,
                  const char* name)
{
    ORV_DC_OR(dc, hdc, FALSE);
    POINT& p = dc->st.*member;
    if (previous)
        *previous = p;
    p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
    Record(*dc, name, {x, y});
    return TRUE;
}

BOOL SetExtAttr(HDC hdc, SIZE DCState::*member, int cx, int cy, LPSIZE previous, const char* name)
{
    ORV_DC_OR(dc, hdc, FALSE);
    if (previous)
        *previous = dc->st.*member;
    // In the fixed modes the extents belong to the mode: the request is ignored but still counts
    // as success.
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    // A zero extent would leave no usable scale for XformOf or DPtoLP.
    if (cx == 0 || cy == 0)
        return FALSE;
    dc->st.*member = SIZE{cx, cy};
    Record(*dc, name, {cx, cy});
    return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    // Window origins are in logical units and viewport origins in device units, so an offset of 10
    // here moves the drawing by 10 times the scale.
    return SetPointAttr(hdc, &DCState::winOrg, x, y, false, previous, "SetWindowOrg");
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT previous)
{
    return SetPointAttr(hdc, &DCState::winOrg, dx, dy, true, previous, "OffsetWindowOrg");
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    return SetPointAttr(hdc, &DCState::vpOrg, x, y, false, previous, "SetViewportOrg");
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous)
{
    return SetPointAttr(hdc, &DCState::vpOrg, dx, dy, true, previous, "OffsetViewportOrg");
}
BOOL SetWindowExtEx(HDC hdc, int cx, int cy, LPSIZE previous)
{
    return SetExtAttr(hdc, &DCState::winExt, cx, cy, previous, "SetWindowExt");
}
BOOL SetViewportExtEx(HDC hdc, int cx, int cy, LPSIZE previous)
{
    return SetExtAttr(hdc, &DCState::vpExt, cx, cy, previous, "SetViewportExt");
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT org)
{
    ORV_DC_OR(dc, hdc, FALSE);
    if (org)
        *org = dc->st.winOrg;
    return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org)
{
    ORV_DC_OR(dc, hdc, FALSE);
    if (org)
        *org = dc->st.vpOrg;
    return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext)
{
    ORV_DC_OR(dc, hdc, FALSE);
    if (ext)
        *ext = dc->st.winExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext)
{
    ORV_DC_OR(dc, hdc, FALSE);
    if (ext)
        *ext = dc->st.vpExt;
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    ORV_DC_OR(dc, hdc, FALSE);
    // Converts in place; a null array is accepted and left untouched.
    for (int i = 0; points && i < count; ++i)
        points[i] = ToDevice(*dc, points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    ORV_DC_OR(dc, hdc, FALSE);
    Xform t = XformOf(*dc);
    for (int i = 0; points && i < count; ++i) {
        // Undoes ToDevice, but rounding can lose the way back: at scale 0.5 and no offset, logical
        // 1 goes to device 1 and returns as 2.
        points[i].x = static_cast<LONG>(std::lround((points[i].x - t.ox) / t.sx));
        points[i].y = static_cast<LONG>(std::lround((points[i].y - t.oy) / t.sy));
    }
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    ORV_DC_OR(dc, hdc, 0);
    // The clip is stored in device coordinates, so later changes of origin or mapping mode don't
    // move it.
    RECT r = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    dc->st.clip = dc->st.hasClip ? Intersect(dc->st.clip, r) : r;
    dc->st.hasClip = true;
    Record(*dc, "IntersectClipRect", {left, top, right, bottom});
    // Judges the stored clip alone, without the device bounds; GetClipBox takes both into account.
    return IsRectEmpty(&dc->st.clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect)
{
    ORV_DC_OR(dc, hdc, 0);
    RECT r = DeviceBounds(*dc);
    if (dc->st.hasClip)
        r = Intersect(r, dc->st.clip);
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    DPtoLP(hdc, pts, 2);
    // The corners are sorted again because a flipped axis swaps them on the way to logical units.
    if (rect)
        *rect = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                     std::max(pts[0].y, pts[1].y)};
    // Tested on the device rectangle, since a thin area can round to nothing in logical units.
    return IsRectEmpty(&r) ? NULLREGION : SIMPLEREGION;
}
