/*
 * Keeps the windows and window classes of the process in one table and answers the Win32 window
 * calls from it. Most calls turn a handle into a Window record with Find, then change the record
 * or run the window's procedure through SendMessage and CallProc, with DefWindowProc as the
 * fallback a procedure can call. Message handlers may destroy windows, so code looks a handle up
 * again after sending, and CallScope keeps destroyed records in memory until the outermost call
 * returns. Repainting works by marks: changes go through MarkInvalid, NextWindowToPaint picks a
 * marked window, and ClearInvalid ends its turn. The mutex covers handle lookups and changes to
 * the handle map; the other tables are used without a lock.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/win32/dialogtemplate.h"
#include "platform/win32/platlog.h"
#include "platform/win32/text.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// The shared state behind every call here. Handle numbers only count up and are not reused, so a
// stale handle finds nothing rather than a newer window.
struct Tables {
    std::mutex mutex;  // the handle map may be read by PostMessage from other threads
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    // Records of destroyed windows, already out of the map but still allocated, because callers
    // further up the stack may hold raw Window pointers. CallScope empties it.
    std::vector<std::unique_ptr<Window>> graveyard;
    // Starts in creation order, but SetWindowPos reorders it: the front is the top of the z-order.
    std::vector<HWND> topLevel;  // creation order
    std::vector<std::unique_ptr<WindowClass>> classes;
    uintptr_t nextId = 0x10000;
    ATOM nextAtom = 0xC000;
    // Number of CallScope objects alive; destroyed records may be freed only when it falls back to
    // 0.
    int callDepth = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    // Must agree with the invalid flag in each Window; MarkInvalid and ClearInvalid change both
    // together.
    std::set<HWND> invalid;  // handles grow with creation, so parents sort before children
    std::map<int, DestroyListener> destroyListeners;
    int nextListener = 1;
    ActiveXSiteFactory activeX;
};

Tables& T()
{
    static Tables* tables = new Tables();  // outlives the static destructors of every module
    return *tables;
}

// One value per thread. Calls here set it on failure and do not reset it on success, so it means
// something only right after a failed call.
thread_local DWORD t_lastError = 0;

bool g_classesReady = false;

void EnsureClasses()
{
    if (g_classesReady)
        return;
    // Set before the registrations, so a FindClass made while they run returns from here at once
    // instead of starting them again.
    g_classesReady = true;
    RegisterBuiltInClass(WC_DIALOG, DialogClassProc, ControlKind::Dialog, DLGWINDOWEXTRA);
    RegisterControlClasses();
    RegisterCommonControlClasses();
}

// Walks up from hwnd and compares each parent, so a window is not its own descendant. A null
// ancestor matches at the top-level window, whose parent is null; callers that could pass null
// must test for it first, as IsChild does.
bool IsDescendant(HWND ancestor, HWND hwnd)
{
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->parent == ancestor)
            return true;
    }
    return false;
}

// Takes the handle out of both lists where it could stand, but leaves w->parent unchanged;
// SetParent sets the new one afterwards.
void RemoveFromParent(Window* w)
{
    if (Window* p = Find(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
    auto& top = T().topLevel;
    top.erase(std::remove(top.begin(), top.end(), w->hwnd), top.end());
}

// Returns the live list, not a copy, so creating, destroying or reordering siblings changes what
// the pointer shows.
const std::vector<HWND>* SiblingsOf(Window* w)
{
    if (Window* p = Find(w->parent))
        return &p->children;
    return &T().topLevel;
}

// Destroys a window and its children in Win32 order: WM_DESTROY goes to the parent first, then the
// children go completely, then the parent gets WM_NCDESTROY. The handle still resolves during both
// messages. It must run inside a CallScope, which DestroyWindow provides, or the records would
// stay in the graveyard until some later scope ends.
void DestroyTree(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w || w->destroying)
        return;
    // Set before any message goes out: a handler that calls DestroyWindow on the same window then
    // gets TRUE at once instead of recursing, and MarkInvalid no longer accepts the window.
    w->destroying = true;
    Tables& t = T();
    // Focus and capture are dropped before WM_DESTROY, so handlers no longer see them on a window
    // of the dying tree. No WM_KILLFOCUS is sent here.
    if (t.focus && (t.focus == hwnd || IsDescendant(hwnd, t.focus)))
        t.focus = nullptr;
    if (t.capture && (t.capture == hwnd || IsDescendant(hwnd, t.capture)))
        t.capture = nullptr;
    if (t.active == hwnd)
        t.active = nullptr;
    EndModalFor(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if ((w = Find(hwnd)) != nullptr) {
        // A copy, because each destroyed child erases itself from the parent's list during the
        // loop.
        const std::vector<HWND> children = w->children;
        for (HWND c : children)
            DestroyTree(c);
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    ForgetTimers(hwnd);
    ClearInvalid(hwnd);
    if ((w = Find(hwnd)) != nullptr) {
        ReleaseSurface(w);
        // Must come before the lock below: it calls Find, which takes the same non-recursive mutex
        // and would deadlock.
        RemoveFromParent(w);
        w->destroyed = true;
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.windows.find(hwnd);
        // The record moves to the graveyard instead of being freed, so w and pointers held by
        // outer calls still point to valid memory.
        t.graveyard.push_back(std::move(it->second));
        t.windows.erase(it);
    }
    // Copied so a listener may add or remove listeners while the loop runs; one removed during the
    // loop is still called this time. The handle no longer resolves with Find when listeners get
    // it.
    const auto listeners = t.destroyListeners;
    for (const auto& [token, listener] : listeners)
        listener(hwnd);
}

// Adds up the parent-relative positions to the top. A child at (10,20) in a panel at (5,5) in a
// frame at (100,50) has its origin at (115,75). No caption or border is added, so window and
// client origin are the same point.
POINT ScreenOrigin(Window* w)
{
    POINT p{0, 0};
    for (; w; w = Find(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

// A scroll bar control keeps its state in the vertical slot. Other values, SB_BOTH among them,
// give null, so callers must test the result.
ScrollBarState* BarOf(Window* w, int bar)
{
    if (bar == SB_HORZ)
        return &w->hscroll;
    if (bar == SB_VERT || bar == SB_CTL)
        return &w->vscroll;
    return nullptr;
}

// Limits the position so the last page ends at max: with min 0, max 99 and page 10, the highest
// position is 99 - 9 = 90. If the page exceeds the range, or max lies below min, top becomes min,
// which keeps the bounds of std::clamp in order.
void ClampScroll(ScrollBarState& s)
{
    const int page = s.page > 0 ? static_cast<int>(s.page) - 1 : 0;
    const int top = std::max(s.min, s.max - page);
    s.pos = std::clamp(s.pos, s.min, top);
}

}  // namespace

// The lock covers only the lookup, not the use of the returned pointer. The pointer is borrowed:
// look it up again after sending a message, or hold a CallScope while using it. A window in the
// middle of its destruction is still found.
Window* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Tables& t = T();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second.get();
}

// Accepts a name, compared without case, or an atom packed into the pointer as MAKEINTRESOURCE
// does. It also triggers the registration of the built-in classes, so they exist before the first
// lookup ends.
WindowClass* FindClass(const char* name)
{
    EnsureClasses();
    if (!name)
        return nullptr;
    for (auto& c : T().classes) {
        if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                 : c->key == ToLower(name))
            return c.get();
    }
    return nullptr;
}

// Does not check for duplicates; the first class registered under a name is the one FindClass
// returns. The pointer stays good as more classes are added, because the vector holds unique_ptrs
// and moves only those.
WindowClass* RegisterBuiltInClass(const char* name, WNDPROC proc, ControlKind kind, int wndExtra)
{
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->key = ToLower(name);
    c->proc = proc;
    c->kind = kind;
    // Makes UnregisterClass refuse the class.
    c->builtIn = true;
    c->wndExtra = wndExtra;
    c->atom = T().nextAtom++;
    T().classes.push_back(std::move(c));
    return T().classes.back().get();
}

CallScope::CallScope() { ++T().callDepth; }

// Ending the outermost scope frees the graveyard. The list is swapped into a local first, so the
// Window destructors run after the lock is released and may use Find without a deadlock.
CallScope::~CallScope()
{
    Tables& t = T();
    if (--t.callDepth == 0 && !t.graveyard.empty()) {
        std::vector<std::unique_ptr<Window>> dead;
        {
            std::lock_guard<std::mutex> lock(t.mutex);
            dead.swap(t.graveyard);
        }
    }
}

// The scope keeps the window's record in memory until the procedure returns, even if the procedure
// destroys its own window. A null procedure counts as answering 0.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CallScope scope;
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// WM_COMMAND has room for only the low 16 bits of the id: a child with id 70000 reports itself as
// 4464. The parent may destroy the child while handling this, so callers must look the child up
// again afterwards.
void NotifyParent(HWND child, WORD code)
{
    Window* w = Find(child);
    if (!w || !w->parent)
        return;
    SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(child));
}

// Fills the common header and returns the parent's answer, or 0 without a parent. The send is
// synchronous, so hdr can live on the caller's stack, and changes the parent makes through the
// pointer are visible on return.
LRESULT NotifyParent(HWND child, NMHDR& hdr, UINT code)
{
    Window* w = Find(child);
    if (!w || !w->parent)
        return 0;
    hdr.hwndFrom = child;
    hdr.idFrom = w->id;
    hdr.code = code;
    return SendMessage(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&hdr));
}

// Returns the bytes copied without the terminator. With no buffer or a size of 0 nothing is
// written; otherwise the buffer ends up terminated.
int CopyTextOut(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator. For "abé" (4 bytes) and size 4, n starts at 3, which
    // points at the second byte of é; stepping back to 2 copies "ab".
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Works byte by byte, for class names. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which bytes above 0x7F can be.
std::string ToLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

// Folds a code point for caseless comparison: ASCII and the Latin-1/Latin Extended-A
// letters the system's texts carry.
char32_t FoldCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // 0xD7 is the multiplication sign, which stands among the capital letters but has no lowercase
    // form 32 places higher.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x100 && c <= 0x17F && (c % 2) == 0 && c != 0x130 && c != 0x138)
        return c + 1;
    return c;
}

}  // namespace

// Compares code point by code point, each string with its own index that DecodeUtf8 moves on. An
// empty prefix matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size())
            return false;
        if (FoldCase(DecodeUtf8(text, i)) != FoldCase(DecodeUtf8(prefix, j)))
            return false;
    }
    return true;
}

// A prefix with the same number of code points is the whole text, so no second comparison is
// needed.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return StartsWithNoCase(a, b) && Utf8Length(a) == Utf8Length(b);
}

// Accepts null, so callers need not test. A window under destruction is refused, or its handle
// would remain in the set after the window is gone.
void MarkInvalid(Window* w)
{
    if (w && !w->destroying) {
        w->invalid = true;
        T().invalid.insert(w->hwnd);
    }
}

// The handle leaves the set even if the window can no longer be found.
void ClearInvalid(HWND hwnd)
{
    T().invalid.erase(hwnd);
    if (Window* w = Find(hwnd))
        w->invalid = false;
}

// Picks the lowest marked handle that is visible, within the filter window and its descendants if
// a filter is given. Hidden windows are passed over but keep their mark and get their turn once
// shown. The mark is not cleared here, so the same window comes back until someone validates it.
HWND NextWindowToPaint(HWND filter)
{
    for (HWND h : T().invalid) {
        if (filter && h != filter && !IsDescendant(filter, h))
            continue;
        if (IsWindowVisible(h))
            return h;
    }
    return nullptr;
}

bool IsDialogWindow(Window* w) { return w && w->dialog != nullptr; }

// Uses the nearest dialog at or above the window. Outside a dialog the answer is 6 x 13, the units
// of an 8-point font as in DialogBaseUnitsForFont.
SIZE BaseUnitsOf(HWND hwnd)
{
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->dialog)
            return w->dialog->baseUnits;
    }
    return SIZE{6, 13};
}

}  // namespace orvplat::detail

using namespace orvplat::detail;

DWORD GetLastError() { return orvplat::detail::t_lastError; }
void SetLastError(DWORD code) { orvplat::detail::t_lastError = code; }

// --- Classes ---

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The lookup also registers the built-in classes first, so a program's class cannot take one
    // of their names.
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->key = ToLower(c->name);
    c->proc = wc->lpfnWndProc;
    c->style = wc->style;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu given as a resource number is no string to copy, so menuName stays empty for it.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->atom = orvplat::detail::T().nextAtom++;
    // Read now, because c is empty after the move into the list.
    const ATOM atom = c->atom;
    orvplat::detail::T().classes.push_back(std::move(c));
    return atom;
}

// Passes on the fields WNDCLASS also has; the size field and the small icon are not used.
ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASS plain{wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                   wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
    return RegisterClass(&plain);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    WindowClass* c = FindClass(className);
    if (!c || c->builtIn) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    auto& t = orvplat::detail::T();
    // Each Window points straight at its class, so removing a class in use would leave those
    // pointers dangling.
    for (auto& [h, w] : t.windows) {
        if (w->cls == c)
            return FALSE;  // still in use
    }
    t.classes.erase(std::remove_if(t.classes.begin(), t.classes.end(),
                                   [c](const std::unique_ptr<WindowClass>& p) { return p.get() == c; }),
                    t.classes.end());
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc)
{
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A caller may pass null to ask only whether the class exists. The name handed out points into
    // the class record and is good until the class is unregistered.
    if (wc) {
        *wc = WNDCLASS{c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                       c->cursor, c->background, nullptr, c->name.c_str()};
    }
    return static_cast<BOOL>(c->atom);
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CopyTextOut(w->cls->name, buffer, size);
}

// --- Creation and destruction ---

HWND orvplat::CreateWindowWithHook(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                   int y, int width, int height, HWND parent, HMENU menuOrId,
                                   HINSTANCE instance, LPVOID param, const CreateHook& hook)
{
    // The window enters the tables before its first message, so handlers can already use its
    // handle. Then the hook, WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE follow in that order; a
    // refusal of either create message, or the loss of the window on the way, makes the result
    // null.
    WindowClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = Find(parent);
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    Tables& t = orvplat::detail::T();
    auto w = std::make_unique<Window>();
    w->hwnd = reinterpret_cast<HWND>(t.nextId++);
    w->cls = cls;
    w->proc = cls->proc;
    w->instance = instance;
    // A numeric name, as given to a control that shows a resource, is not text; it still reaches
    // the handlers unchanged in the CREATESTRUCT.
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->style = style;
    w->exStyle = exStyle;
    // One parameter carries either a child's id or a menu handle, and the value is stored as it
    // comes.
    w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    const int cx = width == CW_USEDEFAULT ? 0 : width;
    const int cy = height == CW_USEDEFAULT ? 0 : height;
    const int px = x == CW_USEDEFAULT ? 0 : x;
    const int py = y == CW_USEDEFAULT ? 0 : y;
    // CW_USEDEFAULT has become 0 by now and negative sizes count as 0: x 10 with width -5 gives
    // left and right both 10.
    w->rect = RECT{px, py, px + std::max(cx, 0), py + std::max(cy, 0)};
    if (style & WS_CHILD) {
        w->parent = parent;
    } else if (parent) {
        // The owner is the top-level window above the given parent, so a popup opened from a
        // button belongs to the button's frame and goes when the frame goes.
        w->owner = GetAncestor(parent, GA_ROOT);
        if (!w->owner)
            w->owner = parent;
    }
    // The record is moved into the map next and w is then null, so the handle is kept apart.
    const HWND hwnd = w->hwnd;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        t.windows[hwnd] = std::move(w);
    }
    // New windows join at the end of their list, which is the bottom of the z-order and the last
    // place for GW_HWNDNEXT.
    if (parentWindow && (style & WS_CHILD))
        parentWindow->children.push_back(hwnd);
    else
        t.topLevel.push_back(hwnd);

    CallScope scope;
    // Runs before any message is sent, so a hook that replaces the window procedure sees every
    // creation message with the new one.
    if (hook)
        hook(hwnd);
    // CREATESTRUCT has height before width and y before x, hence the reversed order.
    CREATESTRUCT cs{param, instance, menuOrId, parent, cy, cx, py, px, static_cast<LONG>(style),
                    windowName, cls->name.c_str(), exStyle};
    // A handler may also have destroyed the window itself, so its existence is tested besides its
    // answer. DestroyWindow then merely fails on the unknown handle.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(px, py));
    // The size and move handlers ran program code, so the window may be gone; its style is read
    // afresh for the same reason.
    Window* made = Find(hwnd);
    if (!made)
        return nullptr;
    if (made->style & WS_VISIBLE)
        MarkInvalid(made);
    return hwnd;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    return orvplat::CreateWindowWithHook(exStyle, className, windowName, style, x, y, width, height, parent,
                                         menuOrId, instance, param, {});
}

// Owned top-level windows go first, each through its own DestroyWindow, so chains of owners are
// followed. A call for a window already on its way out succeeds without doing anything.
BOOL DestroyWindow(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->destroying)
        return TRUE;
    CallScope scope;
    if (!w->parent) {
        // A copy, because destroying windows shortens the list. One call may remove several of the
        // copied handles, which is why each is looked up before use.
        const std::vector<HWND> top = orvplat::detail::T().topLevel;
        for (HWND h : top) {
            Window* o = Find(h);
            if (o && o->owner == hwnd)
                DestroyWindow(h);
        }
    }
    DestroyTree(hwnd);
    return TRUE;
}

// Stays TRUE while WM_DESTROY and WM_NCDESTROY are being handled, and turns FALSE once the record
// leaves the map.
BOOL IsWindow(HWND hwnd)
{
    Window* w = Find(hwnd);
    return w && !w->destroyed ? TRUE : FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallProc(proc, hwnd, msg, wParam, lParam);
}

// Runs the procedure directly and returns its answer. The procedure is read at the start, so one
// installed by SetWindowLongPtr during a message takes effect from the next. The 0 for an unknown
// handle looks like an ordinary answer of 0; only the last error tells them apart.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(w->proc, hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        MarkInvalid(w);
        return TRUE;
    case WM_GETTEXT:
        // wParam is the buffer size including the terminator, which CopyTextOut expects.
        return CopyTextOut(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            MarkInvalid(w);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class brush: a brush handle or a system colour index + 1.
        HBRUSH brush = w->cls->background;
        // COLOR_WINDOW, index 5, is stored as 6 and mapped back to 5 here; the added 1 keeps index
        // 0 distinct from "no brush".
        const auto value = reinterpret_cast<uintptr_t>(brush);
        if (value > 0 && value <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(value) - 1);
        // Answering 0 tells the sender that the background has not been erased.
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are for the system's own use and must be masked
        // out: 0xF063 still means SC_CLOSE (0xF060). Closing goes through WM_CLOSE, so the window
        // can refuse.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
        // Unanswered help and context-menu requests travel up to the parent.
        if (w->parent)
            return SendMessage(w->parent, msg, wParam, lParam);
        // Reached at the top of the parent chain, where nobody took the request.
        return msg == WM_HELP ? TRUE : 0;
    case WM_NOTIFYFORMAT:
        return NFR_ANSI;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    default:
        return 0;
    }
}

// --- Attributes ---

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // Gives the parent of a child but the owner of a top-level window.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
        // The step through LONG extends the sign, so a style with WS_POPUP (0x80000000) comes back
        // negative, as a 32-bit Win32 style value does.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        // Extra bytes are a map from offset to value, not a byte array. The class size limits the
        // offsets: with 8 extra bytes, offset 4 passes (4 + 4 <= 8) and 5 does not. Each offset
        // holds a full LONG_PTR, so neighbours do not overwrite each other, and an offset not yet
        // written reads 0.
        if (index >= 0 && index + static_cast<int>(sizeof(LONG)) <= w->cls->wndExtra) {
            auto it = w->extra.find(index);
            return it == w->extra.end() ? 0 : it->second;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read before the change, as the old value is the result. An old value of 0 and a failure look
    // the same to the caller.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // Only the owner of a top-level window changes here. For a child the value is ignored,
        // because moving it needs the list updates of SetParent.
        if (!w->parent)
            w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID:
        w->id = static_cast<UINT_PTR>(value);
        break;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        // The new style may change how the window looks, so it is repainted; no style messages are
        // sent.
        MarkInvalid(w);
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        if (index >= 0 && index + static_cast<int>(sizeof(LONG)) <= w->cls->wndExtra) {
            w->extra[index] = value;
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

// Cuts pointer-sized values to a LONG, so procedures and pointers need the Ptr form.
LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }

// Styles go through DWORD so that a set top bit is not spread over the upper half of a wider
// LONG_PTR.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                               ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                               : value));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = Find(hwnd);
    if (!w || !name)
        return FALSE;
    w->props[name] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

// Hands the stored value back, so the caller can release whatever it stands for.
HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

// --- Relations ---

HWND GetParent(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->parent)
        return w->parent;
    // Only popups name their owner as parent; another top-level window answers null, though
    // GetWindow with GW_OWNER still finds its owner.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// A null new parent makes the window top-level. The style bits stay as they are, no message is
// sent, and the window goes to the end of its new siblings. Null is also the normal answer for a
// window that was top-level before.
HWND SetParent(HWND child, HWND newParent)
{
    Window* w = Find(child);
    if (!w || (newParent && !Find(newParent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const HWND old = w->parent;
    // Must run while w->parent still names the old parent, since that is where the handle is
    // removed.
    RemoveFromParent(w);
    w->parent = newParent;
    if (Window* p = Find(newParent))
        p->children.push_back(child);
    else
        orvplat::detail::T().topLevel.push_back(child);
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    // Child, owner and enabled popup do not depend on the window's place among its siblings, so
    // they are answered before the search. The list runs from top to bottom, so next means lower
    // in the z-order.
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP)
        return nullptr;
    const std::vector<HWND>& sib = *SiblingsOf(w);
    if (sib.empty())
        return nullptr;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front();
    case GW_HWNDLAST:
        return sib.back();
    case GW_HWNDNEXT:
        return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == sib.end() || it == sib.begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        auto& top = orvplat::detail::T().topLevel;
        return top.empty() ? nullptr : top.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

// GA_PARENT answers null for a top-level window. Other flags climb to the root, which relies on
// each recorded parent still being in the table; DestroyTree takes children out before their
// parent. GA_ROOTOWNER then also follows the owners, from popup to frame.
HWND GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return w->parent;
    while (w->parent)
        w = Find(w->parent);
    if (flags == GA_ROOTOWNER) {
        while (Window* o = Find(w->owner))
            w = o;
    }
    return w->hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd) { return parent && IsDescendant(parent, hwnd) ? TRUE : FALSE; }

// Top-level windows have a null parent here, so null stands for the desktop; MapWindowPoints
// likewise takes null as screen coordinates.
HWND GetDesktopWindow() { return nullptr; }

HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = Find(dialog);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Searches direct children only, and the first match wins if ids repeat. Ids are compared as
    // signed 32-bit values, so one stored as 0xFFFFFFFF is found by asking for -1.
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && static_cast<int>(static_cast<LONG>(cw->id)) == id)
            return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w || !w->parent)
        return 0;
    return static_cast<int>(static_cast<LONG>(w->id));
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    // Follows the z-order, so the topmost match wins. A null class or title matches anything; a
    // title must match exactly, including case.
    for (HWND h : orvplat::detail::T().topLevel) {
        Window* w = Find(h);
        if (!w)
            continue;
        if (className && !IS_INTRESOURCE(className) && w->cls->key != ToLower(className))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return h;
    }
    return nullptr;
}

// --- Text ---

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    // Terminated up front, so the caller has an empty string even if the window is gone or its
    // procedure ignores WM_GETTEXT.
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (!Find(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// With the default procedure this counts UTF-8 bytes without the terminator, so the buffer needs
// one byte more.
int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, buffer, size));
}

// The flag decides how the same bits read: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
// when not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Reads blanks, an optional minus if signed, digits, blanks, and then demands the end of the
    // text. " -42 " signed gives 0xFFFFFFD6, the bits of -42, while "12a" fails. A failure returns
    // 0, so only *translated tells it from a real 0.
    if (translated)
        *translated = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    char buf[64];
    GetWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' && isSigned) {
        negative = true;
        ++p;
    }
    // Also refuses an empty field, a lone minus, and a minus when unsigned is asked for.
    if (*p < '0' || *p > '9')
        return 0;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however many digits
        // follow.
        if (v > 0xFFFFFFFFLL)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    if (negative)
        v = -v;
    // The sign is already applied: -2147483648 passes but 2147483648 does not, though it would as
    // an unsigned value.
    if (isSigned && (v < INT32_MIN || v > INT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(static_cast<int64_t>(v));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    // Ids without a control are skipped. If checkId lies outside the range, every button in it
    // ends up unchecked.
    for (int id = firstId; id <= lastId; ++id) {
        if (HWND c = GetDlgItem(dialog, id))
            SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// --- State ---

BOOL ShowWindow(HWND hwnd, int cmd)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool was = (w->style & WS_VISIBLE) != 0;
    // Every command except SW_HIDE just shows the window; minimised and maximised states are not
    // kept apart. The result is the visibility before the call.
    const bool show = cmd != SW_HIDE;
    if (was == show)
        return was ? TRUE : FALSE;
    CallScope scope;
    // Sent while the style still has its old value. The handler may destroy the window, hence the
    // lookup after it.
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Find(hwnd)))
        return was ? TRUE : FALSE;
    if (show) {
        w->style |= WS_VISIBLE;
        MarkInvalid(w);
    } else {
        w->style &= ~WS_VISIBLE;
        HWND focus = orvplat::detail::T().focus;
        // The focus must not stay inside a hidden tree, so it is given up, which also sends
        // WM_KILLFOCUS to its holder.
        if (focus && (focus == hwnd || IsDescendant(hwnd, focus)))
            SetFocus(nullptr);
        // The parent has to repaint the area the window covered.
        if (Window* p = Find(w->parent))
            MarkInvalid(p);
    }
    return was ? TRUE : FALSE;
}

// Needs WS_VISIBLE on the window and on every ancestor, so a shown control in a hidden dialog is
// not visible.
BOOL IsWindowVisible(HWND hwnd)
{
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing to do when the state already fits, and then no WM_ENABLE is sent. The result says
    // whether the window was disabled before, not whether the call worked.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    CallScope scope;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        HWND focus = orvplat::detail::T().focus;
        if (focus && (focus == hwnd || IsDescendant(hwnd, focus)))
            SetFocus(nullptr);
    }
    // SetFocus may have run handlers, so the window is looked up again.
    if ((w = Find(hwnd)) != nullptr)
        MarkInvalid(w);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Looks only at the window's own style; a control in a disabled dialog still counts as enabled.
BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Null takes the focus from everyone but leaves the active window as it is. A null result can mean
// an unknown handle or that no window had the focus.
HWND SetFocus(HWND hwnd)
{
    Tables& t = orvplat::detail::T();
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const HWND previous = t.focus;
    if (previous == hwnd)
        return previous;
    CallScope scope;
    // Stored before the messages, so GetFocus inside WM_KILLFOCUS already names the new window.
    t.focus = hwnd;
    if (hwnd)
        t.active = GetAncestor(hwnd, GA_ROOT);
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed this window; WM_SETFOCUS
    // would then be wrong.
    if (hwnd && t.focus == hwnd && IsWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() { return orvplat::detail::T().focus; }

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = orvplat::detail::T().active;
    if (hwnd && !Find(hwnd))
        return nullptr;
    orvplat::detail::T().active = hwnd;
    return old;
}

HWND GetActiveWindow() { return orvplat::detail::T().active; }
HWND GetForegroundWindow() { return orvplat::detail::T().active; }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || hwnd ? TRUE : FALSE; }

HWND SetCapture(HWND hwnd)
{
    HWND old = orvplat::detail::T().capture;
    // Null or an unknown handle ends the capture. No window is told about the change.
    orvplat::detail::T().capture = Find(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture()
{
    orvplat::detail::T().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return orvplat::detail::T().capture; }

// --- Geometry ---

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    // The client area is the whole window, with no caption, border or scroll bar taken off: a
    // window at (10,20,110,70) gives (0,0,100,50).
    Window* w = Find(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = Find(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const POINT o = ScreenOrigin(w);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    Window* w = Find(hwnd);
    if (!w || !point)
        return FALSE;
    const POINT o = ScreenOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    Window* w = Find(hwnd);
    if (!w || !point)
        return FALSE;
    const POINT o = ScreenOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null or unknown window counts as the screen, origin (0,0). From an origin of (100,50) to one
// of (30,20) the offset is (70,30), so (5,5) becomes (75,35). The result packs both offsets as
// 16-bit values.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (Window* w = Find(from))
        a = ScreenOrigin(w);
    if (Window* w = Find(to))
        b = ScreenOrigin(w);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// Works out the new rectangle on a copy, changes the z-order, stores rectangle and style, marks
// for repaint and only then sends messages, so handlers see the finished state. The window is not
// activated, whatever the flags say.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    CallScope scope;
    RECT r = w->rect;
    const int oldW = r.right - r.left, oldH = r.bottom - r.top;
    if (!(flags & SWP_NOMOVE)) {
        r.left = x;
        r.top = y;
    }
    const int newW = (flags & SWP_NOSIZE) ? oldW : std::max(cx, 0);
    const int newH = (flags & SWP_NOSIZE) ? oldH : std::max(cy, 0);
    r.right = r.left + newW;
    r.bottom = r.top + newH;
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = newW != oldW || newH != oldH;
    // Topmost state is not tracked, so those two values leave the order alone. HWND_TOP is null,
    // so a caller passing null without SWP_NOZORDER raises the window.
    if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
        std::vector<HWND>* sib = const_cast<std::vector<HWND>*>(SiblingsOf(w));
        sib->erase(std::remove(sib->begin(), sib->end(), hwnd), sib->end());
        if (insertAfter == HWND_TOP) {
            sib->insert(sib->begin(), hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            sib->push_back(hwnd);
        } else {
            // The window goes directly below insertAfter; if that is no sibling, it goes to the
            // bottom.
            auto it = std::find(sib->begin(), sib->end(), insertAfter);
            sib->insert(it == sib->end() ? sib->end() : it + 1, hwnd);
        }
    }
    w->rect = r;
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    if (!(flags & SWP_NOREDRAW) && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))) {
        MarkInvalid(w);
        // The parent repaints too, because the window may have uncovered part of it.
        if (Window* p = Find(w->parent))
            MarkInvalid(p);
    }
    if (sized)
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(newW, newH));
    // The WM_SIZE handler may have destroyed the window. The position comes from the local copy,
    // not from the record.
    if (moved && IsWindow(hwnd))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Window* w = Find(parent);
    if (!w)
        return nullptr;
    // Child rectangles and the point are both relative to the parent. Children are tried from the
    // top of the z-order, hidden and disabled ones included; a point on no child gives the parent,
    // one outside gives null.
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && PtInRect(&cw->rect, point))
            return c;
    }
    RECT client;
    GetClientRect(parent, &client);
    return PtInRect(&client, point) ? parent : nullptr;
}

// --- Rectangles ---

int MulDiv(int number, int numerator, int denominator)
{
    // -1 reports a zero denominator or a result too large for an int, but it can also be a genuine
    // result.
    if (denominator == 0)
        return -1;
    // The 64-bit product cannot overflow. For 13 * 9 / 8 it is 117, the quotient 14 and the rest
    // 5; twice 5 reaches 8, so the result is 15, and -13 gives -15.
    const int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t q = product / denominator;
    const int64_t rest = product % denominator;
    // Rounds half away from zero.
    if (2 * (rest < 0 ? -rest : rest) >= (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

// --- Painting ---

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    // A null handle marks every window. The rectangle is ignored because a window is marked as a
    // whole.
    if (!hwnd) {
        for (auto& [h, w] : orvplat::detail::T().windows)
            MarkInvalid(w.get());
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    MarkInvalid(w);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    if (!Find(hwnd))
        return FALSE;
    ClearInvalid(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    // A hidden window keeps its mark for later. The mark is cleared after painting even if the
    // procedure did not validate, or the window would be offered for painting again and again.
    if (w->invalid && IsWindowVisible(hwnd)) {
        CallScope scope;
        SendMessage(hwnd, WM_PAINT, 0, 0);
        ClearInvalid(hwnd);
    }
    return TRUE;
}

namespace {

// Works from the parent down. Validation comes after invalidation and so wins if both are asked
// for, and a window is painted before its children are visited.
void RedrawTree(HWND hwnd, UINT flags, bool top)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    if (flags & RDW_INVALIDATE)
        MarkInvalid(w);
    if (flags & RDW_VALIDATE)
        ClearInvalid(hwnd);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    // The window may be gone after painting. RDW_NOCHILDREN counts only for the window the call
    // started with. The child list is copied because painting can change it.
    if ((w = Find(hwnd)) != nullptr && (flags & RDW_ALLCHILDREN) && !(top && (flags & RDW_NOCHILDREN))) {
        const std::vector<HWND> children = w->children;
        for (HWND c : children)
            RedrawTree(c, flags, false);
    }
}

}  // namespace

BOOL RedrawWindow(HWND hwnd, const RECT*, HRGN, UINT flags)
{
    if (!Find(hwnd))
        return FALSE;
    CallScope scope;
    RedrawTree(hwnd, flags, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    // The update area is the whole client rectangle or empty, as no partial areas are kept.
    if (rect) {
        if (w->invalid)
            GetClientRect(hwnd, rect);
        else
            SetRectEmpty(rect);
    }
    return w->invalid ? TRUE : FALSE;
}

// --- Scroll bars ---

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL)
{
    Window* w = Find(hwnd);
    ScrollBarState* s = w ? BarOf(w, bar) : nullptr;
    if (!s || !info)
        return 0;
    // Only fields named in the mask change, then the position is clamped once, so a range and
    // position given together are judged together. A position set before its range is clamped to
    // the old range and may be lost.
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        s->page = info->nPage;
    if (info->fMask & SIF_POS)
        s->pos = info->nPos;
    ClampScroll(*s);
    if (bar != SB_CTL) {
        // A bar is needed when the page does not hold the whole range: for 0 to 99, a page of 99
        // shows it and 100 hides it. SIF_DISABLENOSCROLL keeps it shown anyway. The style bit
        // follows, but no WM_SIZE is sent.
        const bool needed = s->max > s->min && (s->page == 0 || static_cast<int>(s->page) <= s->max - s->min);
        s->visible = needed || (info->fMask & SIF_DISABLENOSCROLL);
        const DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        w->style = s->visible ? (w->style | bit) : (w->style & ~bit);
    }
    return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    Window* w = Find(hwnd);
    ScrollBarState* s = w ? BarOf(w, bar) : nullptr;
    if (!s || !info)
        return FALSE;
    // Fields outside the mask are left as the caller had them.
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s->page;
    if (info->fMask & SIF_POS)
        info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s->trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    Window* w = Find(hwnd);
    ScrollBarState* s = w ? BarOf(w, bar) : nullptr;
    if (!s)
        return 0;
    // Returns the position before the call, whereas SetScrollInfo returns the new one after
    // clamping.
    const int old = s->pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    Window* w = Find(hwnd);
    ScrollBarState* s = w ? BarOf(w, bar) : nullptr;
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    // Page and position are kept, but the position is clamped to the new range.
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    return Find(hwnd) ? (SetScrollInfo(hwnd, bar, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    // Holds until the next SetScrollInfo on that bar, which works out visibility anew.
    if (bar == SB_HORZ || bar == SB_BOTH) {
        w->hscroll.visible = show;
        w->style = show ? (w->style | WS_HSCROLL) : (w->style & ~WS_HSCROLL);
    }
    if (bar == SB_VERT || bar == SB_BOTH) {
        w->vscroll.visible = show;
        w->style = show ? (w->style | WS_VSCROLL) : (w->style & ~WS_VSCROLL);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    // There is one flag per bar, so disabling either arrow disables the whole bar.
    const bool enable = arrows == ESB_ENABLE_BOTH;
    if (bar == SB_HORZ || bar == SB_BOTH)
        w->hscroll.enabled = enable;
    if (bar == SB_VERT || bar == SB_BOTH || bar == SB_CTL)
        w->vscroll.enabled = enable;
    return TRUE;
}

// --- System metrics ---

int GetSystemMetrics(int index)
{
    // Fixed values, so layouts do not depend on the machine. An index not listed answers 0.
    switch (index) {
    case SM_CXSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

// --- orvplat extras ---

namespace orvplat {

ControlKind KindOfWindow(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return ControlKind::None;
    // A window with dialog data counts as a dialog whatever class it was created from, so this
    // test comes before the class's kind.
    if (w->dialog)
        return ControlKind::Dialog;
    return w->cls->kind;
}

// On false, rect is left as it was.
bool GetDialogUnitRect(HWND hwnd, RECT& rect)
{
    Window* w = Find(hwnd);
    if (!w || !w->hasDlu)
        return false;
    rect = w->dlu;
    return true;
}

SIZE DialogBaseUnits(HWND dialog) { return BaseUnitsOf(dialog); }

SIZE DialogBaseUnitsForFont(const char*, int pointSize)
{
    // Fixed metrics of the template font keep layouts identical on every machine:
    // 6 x 13 pixels per 4 x 8 dialog units at 8 points, scaled for other sizes.
    if (pointSize <= 0 || pointSize == 8)
        return SIZE{6, 13};
    // At 10 points, 60 / 8 = 7.5 rounds to 8 and 130 / 8 = 16.25 to 16, giving 8 x 16.
    return SIZE{MulDiv(6, pointSize, 8), MulDiv(13, pointSize, 8)};
}

SIZE DialogTemplateSizePixels(const DialogTemplate& tmpl)
{
    const SIZE base = DialogBaseUnitsForFont(tmpl.fontFace.c_str(), tmpl.pointSize);
    // Base units cover 4 horizontal and 8 vertical dialog units. At 8 points, 200 x 100 units give
    // 300 x 163 pixels (162.5 rounded up).
    return SIZE{MulDiv(tmpl.cx, base.cx, 4), MulDiv(tmpl.cy, base.cy, 8)};
}

namespace {

// Writes one line per window, indented two spaces per level, then its children in z-order.
// snprintf limits the first part to 511 bytes, so a very long text cuts off what comes after it.
void Describe(HWND hwnd, int depth, std::string& out)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    char line[512];
    std::snprintf(line, sizeof line, "%*s%s id=%d \"%s\" style=0x%08X ex=0x%X rect=(%d,%d,%d,%d)", depth * 2, "",
                  w->cls->name.c_str(), static_cast<int>(static_cast<LONG>(w->id)), w->text.c_str(),
                  static_cast<unsigned>(w->style), static_cast<unsigned>(w->exStyle), static_cast<int>(w->rect.left),
                  static_cast<int>(w->rect.top), static_cast<int>(w->rect.right), static_cast<int>(w->rect.bottom));
    out += line;
    // Unlike rect, which prints left, top, right and bottom, this prints position and size.
    if (w->hasDlu) {
        std::snprintf(line, sizeof line, " dlu=(%d,%d,%d,%d)", static_cast<int>(w->dlu.left),
                      static_cast<int>(w->dlu.top), static_cast<int>(w->dlu.right - w->dlu.left),
                      static_cast<int>(w->dlu.bottom - w->dlu.top));
        out += line;
    }
    if (!(w->style & WS_VISIBLE))
        out += " hidden";
    if (w->style & WS_DISABLED)
        out += " disabled";
    if (orvplat::detail::T().focus == hwnd)
        out += " focus";
    out += '\n';
    for (HWND c : w->children)
        Describe(c, depth + 1, out);
}

}  // namespace

std::string DescribeWindowTree(HWND hwnd)
{
    std::string out;
    Describe(hwnd, 0, out);
    return out;
}

// Tokens count up and are not reused, and the map is ordered by token, so listeners run in the
// order they were added.
int AddDestroyListener(DestroyListener listener)
{
    auto& t = orvplat::detail::T();
    const int token = t.nextListener++;
    t.destroyListeners[token] = std::move(listener);
    return token;
}

void RemoveDestroyListener(int token) { orvplat::detail::T().destroyListeners.erase(token); }

HBRUSH LastControlBrush(HWND control)
{
    Window* w = Find(control);
    return w ? w->brush : nullptr;
}

void SetActiveXSiteFactory(ActiveXSiteFactory factory) { orvplat::detail::T().activeX = std::move(factory); }

namespace detail {

// A reference to the stored factory itself, which is empty until SetActiveXSiteFactory sets one.
ActiveXSiteFactory& ActiveXFactory() { return T().activeX; }

}  // namespace detail

}  // namespace orvplat
