// Painting of headless windows: the backing store of each top-level window, the device
// contexts of windows drawing into it, the paint cycle (BeginPaint/EndPaint) and pictures
// of a window's tree.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/gdi/orvgdi.h"
#include "platform/win32/platlog.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// Larger windows get no backing store; their DCs draw nowhere.
constexpr int kMaxSurfaceSide = 8192;
constexpr long long kMaxSurfacePixels = 16LL << 20;

// While a picture is taken, the windows of its tree draw into the picture instead.
struct Picture {
    HWND root = nullptr;
    HBITMAP bitmap = nullptr;
};
Picture g_picture;

// Ends a picture however its paints end.
struct PictureScope {
    PictureScope(HWND root, HBITMAP bitmap) { g_picture = Picture{root, bitmap}; }
    ~PictureScope() { g_picture = Picture{}; }
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;
};

SIZE SizeOf(const Window* w) { return SIZE{w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

bool UsableSize(SIZE s)
{
    return s.cx > 0 && s.cy > 0 && s.cx <= kMaxSurfaceSide && s.cy <= kMaxSurfaceSide &&
           static_cast<long long>(s.cx) * s.cy <= kMaxSurfacePixels;
}

bool InPicture(HWND hwnd)
{
    if (!g_picture.root)
        return false;
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->hwnd == g_picture.root)
            return true;
    }
    return false;
}

// The backing store of a top-level window, made or remade for its current size.
HBITMAP SurfaceOf(Window* top)
{
    const SIZE size = SizeOf(top);
    if (top->surface) {
        BITMAP bm{};
        if (GetObject(top->surface, sizeof bm, &bm) && bm.bmWidth == size.cx && bm.bmHeight == size.cy)
            return top->surface;
        DeleteObject(top->surface);
        top->surface = nullptr;
    }
    if (UsableSize(size))
        top->surface = CreateColorBitmap(size.cx, size.cy, GetSysColor(COLOR_WINDOW));
    return top->surface;
}

// Where a window's DC draws: the surface, the window's origin in it and its visible part.
struct Placement {
    HBITMAP surface = nullptr;
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
};

Placement PlacementOf(HWND hwnd)
{
    Placement p;
    Window* w = Find(hwnd);
    if (!w)
        return p;
    const bool picture = InPicture(hwnd);
    // The path from the window up to the root of its surface.
    std::vector<Window*> path;
    bool visible = true;
    for (Window* cur = w; cur; cur = Find(cur->parent)) {
        path.push_back(cur);
        if (picture ? cur->hwnd == g_picture.root : !cur->parent)
            break;
        visible = visible && (cur->style & WS_VISIBLE);
    }
    Window* root = path.back();
    if (!visible)
        return p;
    p.surface = picture ? g_picture.bitmap : SurfaceOf(root);
    if (!p.surface)
        return p;
    // Each window's rectangle in root coordinates, from the root down; the visible part is
    // what lies inside every one of them.
    const SIZE rootSize = SizeOf(root);
    RECT clip{0, 0, rootSize.cx, rootSize.cy};
    POINT origin{0, 0};
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it) {
        const Window* cur = *it;
        origin.x += cur->rect.left;
        origin.y += cur->rect.top;
        const SIZE s = SizeOf(cur);
        const RECT r{origin.x, origin.y, origin.x + s.cx, origin.y + s.cy};
        if (!IntersectRect(&clip, &clip, &r)) {
            SetRectEmpty(&clip);
            break;
        }
    }
    p.origin = origin;
    p.clip = clip;
    return p;
}

HDC MakeWindowDC(HWND hwnd)
{
    const Placement p = PlacementOf(hwnd);
    return CreateWindowDC(hwnd, p.surface, p.origin, p.clip);
}

// A paint covers the window's children: they paint again after it.
void RepaintChildren(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    for (HWND c : w->children) {
        if (Window* cw = Find(c); cw && (cw->style & WS_VISIBLE))
            MarkInvalid(cw);
    }
}

// Paints a tree afresh, parents before children and, among siblings, from the bottom of
// the z-order up.
void PaintTree(HWND hwnd, bool root)
{
    Window* w = Find(hwnd);
    if (!w || (!root && !(w->style & WS_VISIBLE)))
        return;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    ClearInvalid(hwnd);
    if (!(w = Find(hwnd)))
        return;
    const std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        PaintTree(*it, false);
}

// Does the pending paints of a tree, parents first, so its backing store is up to date.
void FlushPaints(HWND hwnd)
{
    for (int guard = 0; guard < 100000; ++guard) {
        const HWND next = NextWindowToPaint(hwnd);
        if (!next)
            return;
        SendMessage(next, WM_PAINT, 0, 0);
        ClearInvalid(next);
    }
    LogFormat("painting window %p: paints keep coming; stopped", static_cast<void*>(hwnd));
}

int DefaultColorOf(UINT ctlColorMessage, bool text)
{
    switch (ctlColorMessage) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return text ? COLOR_WINDOWTEXT : COLOR_WINDOW;
    case WM_CTLCOLORBTN: return text ? COLOR_BTNTEXT : COLOR_3DFACE;
    case WM_CTLCOLORSCROLLBAR: return text ? COLOR_WINDOWTEXT : COLOR_SCROLLBAR;
    default: return text ? COLOR_WINDOWTEXT : COLOR_3DFACE;
    }
}

}  // namespace

void ReleaseSurface(Window* w)
{
    if (w->surface) {
        DeleteObject(w->surface);
        w->surface = nullptr;
    }
}

void PaintControl(HWND hwnd, UINT ctlColorMessage, const ControlPainter& draw)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Window* w = Find(hwnd);
    if (!w) {
        EndPaint(hwnd, &ps);
        return;
    }
    const bool enabled = !(w->style & WS_DISABLED);
    SelectObject(dc, w->font ? static_cast<HGDIOBJ>(w->font) : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, GetSysColor(enabled ? DefaultColorOf(ctlColorMessage, true) : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(DefaultColorOf(ctlColorMessage, false)));
    HBRUSH brush = nullptr;
    if (HWND parent = w->parent) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
        if ((w = Find(hwnd)) != nullptr)
            w->brush = brush;
    }
    if (w && draw) {
        RECT client;
        GetClientRect(hwnd, &client);
        SetBkMode(dc, TRANSPARENT);
        draw(dc, client, brush ? brush : GetSysColorBrush(DefaultColorOf(ctlColorMessage, false)));
    }
    EndPaint(hwnd, &ps);
}

}  // namespace orvplat::detail

using namespace orvplat::detail;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    if (!Find(hwnd) || !paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    GetClientRect(hwnd, &paint->rcPaint);
    ClearInvalid(hwnd);
    paint->hdc = MakeWindowDC(hwnd);
    CallScope scope;
    paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    RepaintChildren(hwnd);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc)
        orvplat::ReleaseWindowDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return orvplat::CreateScreenDC();
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return MakeWindowDC(hwnd);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) { return orvplat::ReleaseWindowDC(dc) ? 1 : 0; }

namespace orvplat {

HBITMAP RenderWindow(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w || g_picture.root)
        return nullptr;
    const SIZE size = SizeOf(w);
    if (!UsableSize(size))
        return nullptr;
    CallScope scope;
    FlushPaints(hwnd);
    HBITMAP picture = CreateColorBitmap(size.cx, size.cy, GetSysColor(COLOR_WINDOW));
    if (!picture)
        return nullptr;
    PictureScope taking(hwnd, picture);
    PaintTree(hwnd, true);
    return picture;
}

bool RenderWindowPng(HWND hwnd, const std::string& path, std::string* error)
{
    HBITMAP picture = RenderWindow(hwnd);
    if (!picture) {
        if (error)
            *error = IsWindow(hwnd) ? "the window has no area to show" : "there is no such window";
        return false;
    }
    const bool ok = SaveBitmapPng(picture, path, error);
    DeleteObject(picture);
    return ok;
}

HFONT DialogFont(const char* face, int pointSize)
{
    static auto* fonts = new std::map<std::pair<std::string, int>, HFONT>;  // kept for the process
    const std::string name = face && *face ? face : "MS Shell Dlg";
    const int size = pointSize > 0 ? pointSize : 8;
    HFONT& font = (*fonts)[{name, size}];
    if (!font) {
        LOGFONT lf{};
        lf.lfHeight = -MulDiv(size, 96, 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        font = CreateFontIndirect(&lf);
    }
    return font;
}

}  // namespace orvplat
