/*
 * Plays user input into windows: a call first checks that a person could reach the target, then
 * sends it the input messages or hands over to the control's own user-input routine. Messages go
 * out with SendMessage, so handlers have run by the time a call returns and may have destroyed the
 * window; two-part input therefore looks at the window again before its second half. CanReach is
 * the usual gate, but MouseMove asks only for visibility and Close only for an existing window.
 */
#include "platform/win32/useractions.h"

#include "platform/win32/clock.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window_internal.h"

namespace orvplat::user {

using namespace orvplat::detail;

namespace {

// Walks up from the window itself, so a dialog is its own answer and a nested dialog wins over the
// one around it. Gives nullptr when no window on the way is a dialog.
HWND DialogOf(HWND hwnd)
{
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->dialog)
            return w->hwnd;
    }
    return nullptr;
}

bool MouseClickCenter(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A client rectangle starts at 0,0, so halving right and bottom gives the centre: 200 by 50 is
    // clicked at 100,25.
    const LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 2);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The handler of the button press may have destroyed the window.
    if (IsWindow(hwnd))
        SendMessage(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}

}  // namespace

bool CanReach(HWND control)
{
    if (!IsWindowVisible(control))
        return false;
    // The walk begins with the control itself, so its own WS_DISABLED counts as much as a
    // parent's.
    for (Window* w = Find(control); w; w = Find(w->parent)) {
        if (w->style & WS_DISABLED)
            return false;
    }
    return true;
}

bool Focus(HWND control)
{
    if (!CanReach(control))
        return false;
    SetFocus(control);
    // Focus is read back because a handler may have moved it elsewhere. A child holding it counts
    // too, for controls that pass focus to an inner window.
    return GetFocus() == control || IsChild(control, GetFocus());
}

bool Click(HWND control)
{
    if (!CanReach(control))
        return false;
    switch (KindOfWindow(control)) {
    case ControlKind::Button:
        SendMessage(control, BM_CLICK, 0, 0);
        return true;
    default:
        return MouseClickCenter(control);
    }
}

bool Click(HWND dialog, int controlId) { return Click(GetDlgItem(dialog, controlId)); }

bool Type(HWND edit, const std::string& text) { return CanReach(edit) && EditUserType(edit, text, true); }

bool TypeMore(HWND edit, const std::string& text) { return CanReach(edit) && EditUserType(edit, text, false); }

bool Paste(HWND edit, const std::string& text) { return CanReach(edit) && EditUserPaste(edit, text, true); }

bool SelectCombo(HWND combo, int index) { return CanReach(combo) && ComboUserSelect(combo, index, true); }

bool SelectComboText(HWND combo, const std::string& text)
{
    // Index -1 starts the search at the first entry. The search itself works on a combo the user
    // cannot reach; SelectCombo makes that check.
    const LRESULT i = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    return i != CB_ERR && SelectCombo(combo, static_cast<int>(i));
}

bool SelectListBox(HWND list, int index) { return CanReach(list) && ListBoxUserSelect(list, index); }

bool SelectListItem(HWND listView, int index) { return CanReach(listView) && ListViewUserSelect(listView, index); }

bool SelectTreeItem(HWND tree, HTREEITEM item) { return CanReach(tree) && TreeUserSelect(tree, item); }

bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand)
{
    return CanReach(tree) && TreeUserExpand(tree, item, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

bool Spin(HWND spin, int delta) { return CanReach(spin) && UpDownUserStep(spin, delta); }

bool SetSlider(HWND slider, int pos) { return CanReach(slider) && TrackBarUserSet(slider, pos); }

bool PickDate(HWND picker, WORD year, WORD month, WORD day)
{
    // The third field is the day of the week, left 0 and not worked out from the date.
    SYSTEMTIME st{year, month, 0, day, 0, 0, 0, 0};
    return CanReach(picker) && DateTimeUserSet(picker, st);
}

bool SelectTab(HWND tab, int index) { return CanReach(tab) && TabUserSelect(tab, index); }

bool ClickToolbar(HWND toolbar, int commandId) { return CanReach(toolbar) && ToolBarUserClick(toolbar, commandId, false); }

bool DropDownToolbar(HWND toolbar, int commandId)
{
    return CanReach(toolbar) && ToolBarUserClick(toolbar, commandId, true);
}

bool Scroll(HWND scrollBar, int code, int pos) { return CanReach(scrollBar) && ScrollBarUserScroll(scrollBar, code, pos); }

bool MouseDown(HWND window, int x, int y)
{
    if (!CanReach(window))
        return false;
    // Sends only the press, with x and y in client coordinates; the release is up to the caller.
    // MouseUp checks again, so it answers false if the press hid or disabled the window.
    SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    return true;
}

bool MouseUp(HWND window, int x, int y)
{
    if (!CanReach(window))
        return false;
    SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return true;
}

bool MouseMove(HWND window, int x, int y)
{
    // A disabled window still gets mouse moves here, unlike presses and releases.
    if (!IsWindowVisible(window))
        return false;
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return true;
}

bool PressKey(HWND window, UINT virtualKey)
{
    if (!CanReach(window))
        return false;
    if (virtualKey == VK_F1) {
        // Help goes to whatever has the focus, even outside the given window, which serves only
        // when nothing has it.
        HWND target = GetFocus() ? GetFocus() : window;
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = GetDlgCtrlID(target);
        info.hItemHandle = target;
        // info lives on this stack frame, so the handler may use the pointer only during the call.
        SendMessage(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return true;
    }
    // The focused window gets the key only if it is the given window or inside it; otherwise the
    // given window does.
    const HWND focus = GetFocus() && (GetFocus() == window || IsChild(window, GetFocus())) ? GetFocus() : window;
    if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_TAB) {
        // Without a dialog around the window, these keys fall through and are sent like the
        // others.
        if (HWND dialog = DialogOf(window)) {
            MSG m{focus, WM_KEYDOWN, virtualKey, 0, GetTickCount(), POINT{0, 0}};
            IsDialogMessage(dialog, &m);
            return true;
        }
    }
    SendMessage(focus, WM_KEYDOWN, virtualKey, 0);
    // The key press may have closed the window, as a shortcut that ends a page does.
    if (IsWindow(focus))
        SendMessage(focus, WM_KEYUP, virtualKey, 0);
    return true;
}

bool Close(HWND window)
{
    if (!IsWindow(window))
        return false;
    // True means the request was delivered, not that the window is gone: its handler may decline
    // to close.
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

}  // namespace orvplat::user
