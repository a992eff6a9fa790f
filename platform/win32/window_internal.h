// Window records shared by the window, queue, dialog and control sources of orvplat.
// Not part of the platform's interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace orvplat::detail {

struct WindowClass {
    std::string name;
    std::string key;  // lower-case name
    WNDPROC proc = nullptr;
    UINT style = 0;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    ControlKind kind = ControlKind::None;
    bool builtIn = false;
    ATOM atom = 0;
};

struct ScrollBarState {
    int min = 0;
    int max = 0;
    int pos = 0;
    UINT page = 0;
    int trackPos = 0;
    bool visible = false;
    bool enabled = true;
};

// Per-class state of a built-in control.
struct ControlState {
    virtual ~ControlState() = default;
};

struct DialogState {
    int defId = IDOK;
    SIZE baseUnits{6, 13};
    UINT templateId = 0;
    HINSTANCE instance = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

struct Window {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows
    std::vector<HWND> children;  // z-order, topmost first (template order for dialogs)
    RECT rect{};                 // in the parent's client coordinates (screen for top-level)
    bool hasDlu = false;
    RECT dlu{};
    HFONT font = nullptr;
    LONG_PTR userData = 0;
    std::map<int, LONG_PTR> extra;
    std::map<std::string, HANDLE> props;
    bool invalid = false;
    HBRUSH brush = nullptr;  // what the parent answered WM_CTLCOLOR* with at the last paint
    HBITMAP surface = nullptr;  // top-level windows: the backing store their tree paints into
    bool destroying = false;
    bool destroyed = false;
    ScrollBarState hscroll;
    ScrollBarState vscroll;
    std::unique_ptr<ControlState> control;
    std::unique_ptr<DialogState> dialog;
};

Window* Find(HWND hwnd);
WindowClass* FindClass(const char* name);
WindowClass* RegisterBuiltInClass(const char* name, WNDPROC proc, ControlKind kind, int wndExtra = 0);

// Keeps records of windows destroyed during a call alive until the outermost call returns,
// so a procedure still running for a destroyed window never touches freed memory.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_COMMAND notification of a child to its parent.
void NotifyParent(HWND child, WORD code);
// WM_NOTIFY of a child to its parent; fills in the header's sender fields.
LRESULT NotifyParent(HWND child, NMHDR& hdr, UINT code);

// Text helpers on UTF-8: copies at most size-1 bytes without cutting a character.
int CopyTextOut(const std::string& text, char* buffer, int size);
std::string ToLower(std::string s);
// Case-insensitive prefix and equality tests used by combo and list boxes.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);

// A built-in control's paint: BeginPaint, the DC set to the control's font and the default
// colours of its kind, then the parent is asked for colours (WM_CTLCOLOR*, as real
// controls do before drawing; the brush answered is kept) and 'draw' paints the client
// area with the parent's brush, else the default one.
using ControlPainter = std::function<void(HDC dc, const RECT& client, HBRUSH background)>;
void PaintControl(HWND hwnd, UINT ctlColorMessage, const ControlPainter& draw = {});
// Frees a window's backing store (the window is going).
void ReleaseSurface(Window* w);

// Plain drawing for the controls' paints (controlpaint.cpp).
// A field (edit, list) filled with 'fill', with a sunken frame if asked; answers its inside.
RECT PaintField(HDC dc, const RECT& r, HBRUSH fill, bool frame);
// A raised (or pushed) button face, framed black for the default button; answers the
// rectangle left for its text.
RECT PaintButtonFace(HDC dc, const RECT& r, bool pushed, bool isDefault);
// Text in the DC's font and colour (DrawText formats).
void PaintText(HDC dc, const std::string& text, RECT r, UINT format);
// Height of a row of text in the DC's font.
int TextRowHeight(HDC dc);
// Rows of cells from the top of 'area'; selected rows in the highlight colours, other rows
// in their own colours (bk CLR_INVALID: not filled).
struct PaintRow {
    std::vector<std::string> cells;
    bool selected = false;
    COLORREF text = 0;
    COLORREF bk = CLR_INVALID;
    int indent = 0;
};
void PaintRows(HDC dc, const RECT& area, int rowHeight, const std::vector<int>& columnWidths,
               const std::vector<PaintRow>& rows);
// A bitmap at the top left of r, or centred in it.
void PaintBitmap(HDC dc, HBITMAP bitmap, const RECT& r, bool center);
// Where an icon shows (icons are not drawn).
void PaintIconPlaceholder(HDC dc, const RECT& r);

// Paint bookkeeping for the queue.
void MarkInvalid(Window* w);
void ClearInvalid(HWND hwnd);
HWND NextWindowToPaint(HWND filter);

// Timers and modal frames of a window that goes away.
void ForgetTimers(HWND hwnd);
void EndModalFor(HWND hwnd);

// Dialog support shared with the dialog source.
bool IsDialogWindow(Window* w);
SIZE BaseUnitsOf(HWND hwnd);

// The controls register their classes on first use of the window table.
void RegisterControlClasses();
void RegisterCommonControlClasses();
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The icon a static of style SS_ICON shows for a template text such as "#273" or "273".
HICON IconForTemplateText(HINSTANCE instance, const std::string& text);

// The hook the COM layer installs (see window.h).
ActiveXSiteFactory& ActiveXFactory();

// What a user's click or keystroke does to a built-in control: the state changes and the
// notifications a real one sends. False when the control would not take the action
// (disabled, hidden, read-only, vetoed by its parent).
bool EditUserType(HWND edit, const std::string& text, bool replaceAll);
bool EditUserPaste(HWND edit, const std::string& text, bool replaceAll);
bool ComboUserSelect(HWND combo, int index, bool dropDown);
bool ListBoxUserSelect(HWND list, int index);
bool ScrollBarUserScroll(HWND bar, int code, int pos);
bool ListViewUserSelect(HWND list, int index);
bool TreeUserSelect(HWND tree, HTREEITEM item);
bool TreeUserExpand(HWND tree, HTREEITEM item, UINT code);
bool UpDownUserStep(HWND spin, int delta);
bool TrackBarUserSet(HWND slider, int pos);
bool DateTimeUserSet(HWND picker, const SYSTEMTIME& time);
bool TabUserSelect(HWND tab, int index);
bool ToolBarUserClick(HWND toolbar, int commandId, bool dropDownArrow);

// A selected or marked position once the item at 'erased' is gone: none when it was that
// item, one less when it came after it.
inline int PositionAfterErase(int pos, int erased) { return pos == erased ? -1 : pos > erased ? pos - 1 : pos; }

// Built-in state of a window of a given kind, or null.
template <class T>
T* StateOf(HWND hwnd)
{
    Window* w = Find(hwnd);
    return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// The state a built-in control's procedure works on: made by WM_CREATE, when 'init' runs on
// the new state. Null for the messages that come before; the procedure leaves those to
// DefWindowProc.
template <class T, class Init>
T* ControlStateOf(Window* w, UINT msg, Init init)
{
    auto* s = dynamic_cast<T*>(w->control.get());
    if (!s && msg == WM_CREATE) {
        auto made = std::make_unique<T>();
        s = made.get();
        w->control = std::move(made);
        init(*s);
    }
    return s;
}

template <class T>
T* ControlStateOf(Window* w, UINT msg)
{
    return ControlStateOf<T>(w, msg, [](T&) {});
}

}  // namespace orvplat::detail
