// The dialog manager: dialogs built from templates (dialog units converted with the fixed
// base units of the template font), the default dialog procedure (default button,
// DM_GETDEFID/DM_SETDEFID, close as Cancel), modal dialog boxes and dialog keyboard keys.
#include <algorithm>

#include "platform/win32/dialogtemplate.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// The button type is a number held in the BS_TYPEMASK bits, not a set of flags, so it is masked
// out and compared. Check boxes, radio buttons and group boxes share the button class and are
// turned down by this second test.
bool IsPushButton(HWND hwnd)
{
    if (KindOfWindow(hwnd) != ControlKind::Button)
        return false;
    const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Records the new id before restyling, so a DM_GETDEFID sent while the buttons redraw already
// reports it. An id that names no push button is still recorded; it just has nothing to restyle.
// Setting the current id again sends no messages.
void SetDefaultButton(HWND dialog, DialogState& d, int id)
{
    const int old = d.defId;
    d.defId = id;
    if (old == id)
        return;
    if (HWND b = GetDlgItem(dialog, old); b && IsPushButton(b))
        SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND b = GetDlgItem(dialog, id); b && IsPushButton(b))
        SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Tests the control's own WS_VISIBLE bit and not whether it can be seen on screen.
// CreateDialogFromTemplate relies on this: it looks for the first tab stop while the dialog itself
// is still hidden.
bool TabStop(HWND hwnd)
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

HWND CreateItem(const DialogTemplate& tmpl, const DialogItem& item, HWND dialog, HINSTANCE instance, SIZE base)
{
    // Converts the edges and takes the size as their difference, so neighbouring items meet
    // without gaps or overlaps from rounding. With a base width of 6, an item at x 5 and 5 wide
    // runs from pixel 8 to 15 and is 7 wide; converting the width by itself would give 8 and
    // overlap an item starting at 10 units.
    const RECT px{MulDiv(item.x, base.cx, 4), MulDiv(item.y, base.cy, 8), MulDiv(item.x + item.cx, base.cx, 4),
                  MulDiv(item.y + item.cy, base.cy, 8)};
    const DWORD style = item.style | WS_CHILD;
    HWND c = nullptr;
    // "ActiveX" marks an item to be hosted and is not the window class that gets created. A
    // registered factory makes the control; without one an AtlAxWin window takes its place, with
    // the class id as its text.
    if (ToLower(item.className) == "activex") {
        if (ActiveXFactory()) {
            c = ActiveXFactory()(item.clsid, style, px, dialog, item.id);
        } else {
            c = CreateWindowEx(item.exStyle, "AtlAxWin", item.clsid.c_str(), style, px.left, px.top,
                               px.right - px.left, px.bottom - px.top, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
            LogFormat("%s:%d: dialog %u: ActiveX control %s (id %d) has no host; a placeholder stands in",
                      tmpl.source.c_str(), item.line, tmpl.id, item.clsid.c_str(), item.id);
        }
    } else {
        // For a child window the menu argument carries the control id, which GetDlgItem looks up
        // later. A control that fails is logged and null is returned, so the rest of the dialog is
        // still built.
        c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), style, px.left, px.top,
                           px.right - px.left, px.bottom - px.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (!c)
            LogFormat("%s:%d: dialog %u: control %d of class \"%s\" could not be created (error %u); left out",
                      tmpl.source.c_str(), item.line, tmpl.id, item.id, item.className.c_str(),
                      static_cast<unsigned>(GetLastError()));
    }
    if (c) {
        // The class is not tested here, so entries may be filled only for items whose window
        // understands CB_ADDSTRING.
        for (const std::string& entry : item.entries)
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    // Keeps the template position in dialog units beside the pixel position, as edges and not as a
    // size: an item at x 10 and 50 wide stores a right edge of 60.
    if (Window* w = Find(c)) {
        w->hasDlu = true;
        w->dlu = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
    }
    return c;
}

}  // namespace

// Offers a message to the program's dialog procedure first and passes it to DefDlgProc when that
// procedure is absent or answers 0.
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared before the call so that a result left by an earlier message is not returned for
        // this one.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR r = proc(hwnd, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, and then its DWLP_MSGRESULT slot can no
        // longer be read.
        if (!IsWindow(hwnd))
            return r;
        // A nonzero answer normally means just "handled", with the real result in DWLP_MSGRESULT.
        // For the messages DialogProcAnswersDirectly names, the returned value is itself the
        // result, such as a brush.
        if (r)
            return DialogProcAnswersDirectly(msg) ? r : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace orvplat::detail

using namespace orvplat::detail;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(dialog);
    // A window without dialog state, for instance before the attach step of
    // CreateDialogFromTemplate has run, is treated as an ordinary window.
    if (!w || !w->dialog)
        return DefWindowProc(dialog, msg, wParam, lParam);
    DialogState& d = *w->dialog;
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID:
        // The id is in the low word and DC_HASDEFID in the high word. A plain 0 means there is no
        // default button, on which IsDialogMessage falls back to IDOK.
        return d.defId ? MAKELRESULT(d.defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        SetDefaultButton(dialog, d, static_cast<int>(wParam));
        return TRUE;
    // Closing does not destroy the dialog here. It arrives as a click on Cancel, so the dialog
    // procedure handles both in one place; the handle is null when the dialog has no such button.
    case WM_CLOSE:
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    // The low word of lParam decides what wParam is: if nonzero, wParam is the window to focus; if
    // zero, it is a direction, where nonzero means the previous tab stop.
    case WM_NEXTDLGCTL:
        if (LOWORD(lParam))
            SetFocus(reinterpret_cast<HWND>(wParam));
        else
            SetFocus(GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
        return 0;
    case WM_ERASEBKGND: {
        // The dialog's own answer to WM_CTLCOLORDLG, else the face colour.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT client;
        GetClientRect(dialog, &client);
        // An unanswered WM_CTLCOLORDLG comes back to this procedure and yields 0 below, which
        // selects the face colour. Returning 1 reports the background as erased.
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    // Answered with 0 here and not passed to DefWindowProc, so the sender can tell that the dialog
    // procedure supplied no brush.
    case WM_GETDLGCODE:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return 0;
    default:
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

// Packs the width into the low word and the height into the high word. These units belong to the
// 8-point default and not to a particular dialog; MapDialogRect uses the dialog's own.
LONG GetDialogBaseUnits()
{
    const SIZE base = orvplat::DialogBaseUnitsForFont(nullptr, 8);
    return MAKELONG(base.cx, base.cy);
}

// Four horizontal units make one base width and eight vertical units one base height, rounded to
// the nearest pixel. With a base of 6 by 13, the rectangle (7, 7, 57, 21) becomes (11, 11, 86,
// 34). For an unknown window the rectangle is left as it was.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect || !Find(dialog))
        return FALSE;
    const SIZE base = BaseUnitsOf(dialog);
    rect->left = MulDiv(rect->left, base.cx, 4);
    rect->right = MulDiv(rect->right, base.cx, 4);
    rect->top = MulDiv(rect->top, base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, base.cy, 8);
    return TRUE;
}

// Walks the dialog's direct children in their stored order, which is the tab order, and wraps
// around at both ends. A sole tab stop is its own successor.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    Window* w = Find(dialog);
    if (!w)
        return nullptr;
    std::vector<HWND> stops;
    for (HWND c : w->children) {
        if (TabStop(c))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    // A control that is null, disabled or not a direct child is not in the list; the search then
    // starts from the first stop, or from the last when going backwards.
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    // The size is added before subtracting because the index is unsigned. With three stops, going
    // back from index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    const size_t i = static_cast<size_t>(it - stops.begin());
    return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    Window* w = Find(dialog);
    if (!w || w->children.empty())
        return nullptr;
    const auto& c = w->children;
    auto it = std::find(c.begin(), c.end(), control);
    if (it == c.end())
        return nullptr;
    // The group runs from the nearest WS_GROUP control at or before 'control' to the next one.
    size_t first = static_cast<size_t>(it - c.begin());
    // The control itself is tested first, so one that carries WS_GROUP starts its own group.
    // Without such a style before it, the group reaches back to the first child.
    while (first > 0 && !(GetWindowLong(c[first], GWL_STYLE) & WS_GROUP))
        --first;
    size_t last = static_cast<size_t>(it - c.begin());
    while (last + 1 < c.size() && !(GetWindowLong(c[last + 1], GWL_STYLE) & WS_GROUP))
        ++last;
    // Positions are now relative to the group. For a group at children 2 to 4 and a control at 3,
    // n is 3 and i is 1, so going forward tries child 4 and then child 2.
    const size_t n = last - first + 1;
    size_t i = static_cast<size_t>(it - c.begin()) - first;
    for (size_t step = 1; step < n; ++step) {
        const size_t j = previous ? (i + n - step) % n : (i + step) % n;
        const HWND h = c[first + j];
        if (IsWindowVisible(h) && IsWindowEnabled(h))
            return h;
    }
    // No other member of the group can be used, so the caller stays on the same control.
    return control;
}

// TRUE means the message has been dealt with, by a dialog key or by the dispatch at the end, so
// the caller must not dispatch it again. FALSE means it belongs to neither the dialog nor a window
// inside it.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        // The focused control is asked first, with the message itself at hand, so it can claim a
        // key such as Enter before the dialog acts on it.
        const LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (msg->wParam) {
            case VK_ESCAPE:
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            case VK_RETURN: {
                int id = IDOK;
                HWND button = nullptr;
                // A focused push button takes Enter ahead of the dialog's default button.
                if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
                    id = GetDlgCtrlID(focus);
                    button = focus;
                } else {
                    // Asked by message and not read from the state, so the dialog procedure can
                    // give its own answer. Without a default, id stays IDOK.
                    const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID)
                        id = LOWORD(def);
                    button = GetDlgItem(dialog, id);
                }
                // A disabled button swallows the key. If no control has the id, the command is
                // still sent, with a null handle.
                if (!button || IsWindowEnabled(button))
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_TAB:
                // A control that wants tabs receives the key through the dispatch below. Otherwise
                // the key is used up even when there is no tab stop to go to.
                if (!(code & DLGC_WANTTAB)) {
                    if (HWND next = GetNextDlgTabItem(dialog, focus, FALSE))
                        SetFocus(next);
                    return TRUE;
                }
                break;
            default:
                break;
            }
        }
    }
    DispatchMessage(msg);
    return TRUE;
}

namespace orvplat {

// Builds the dialog hidden, in a fixed order: window and state, font, items, WM_INITDIALOG, then
// showing it. Null is returned if creation fails or if the window is destroyed along the way.
HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HINSTANCE instance, HWND parent, DLGPROC proc,
                              LPARAM init, const CreateHook& hook)
{
    if ((tmpl.style & WS_CHILD) && !IsWindow(parent)) {
        LogFormat("%s:%d: dialog %u is a child dialog but has no parent window", tmpl.source.c_str(), tmpl.line,
                  tmpl.id);
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    const SIZE base = DialogBaseUnitsForFont(tmpl.fontFace.c_str(), tmpl.pointSize);
    const int x = MulDiv(tmpl.x, base.cx, 4), y = MulDiv(tmpl.y, base.cy, 8);
    const SIZE size = DialogTemplateSizePixels(tmpl);
    const char* className = tmpl.className.empty() ? WC_DIALOG : tmpl.className.c_str();
    // Attaches the dialog state before calling the caller's hook, so the hook already finds a
    // dialog.
    auto attach = [&](HWND h) {
        if (Window* w = Find(h)) {
            w->dialog = std::make_unique<DialogState>();
            w->dialog->baseUnits = base;
            w->dialog->templateId = tmpl.id;
            w->dialog->instance = instance;
            w->hasDlu = true;
            w->dlu = RECT{tmpl.x, tmpl.y, tmpl.x + tmpl.cx, tmpl.y + tmpl.cy};
            // A window class with fewer extra bytes than DWLP_USER lacks the dialog slots, so proc
            // is not stored for it.
            if (w->cls->wndExtra >= DWLP_USER)
                w->extra[DWLP_DLGPROC] = reinterpret_cast<LONG_PTR>(proc);
        }
        if (hook)
            hook(h);
    };
    // WS_VISIBLE is held back so the user does not see the controls appear one by one; the end of
    // this function applies it.
    const HWND dialog = CreateWindowWithHook(tmpl.exStyle, className, tmpl.caption.c_str(), tmpl.style & ~WS_VISIBLE,
                                             x, y, size.cx, size.cy, parent, nullptr, instance, nullptr, attach);
    if (!dialog) {
        LogFormat("%s:%d: dialog %u could not be created (error %u)", tmpl.source.c_str(), tmpl.line, tmpl.id,
                  static_cast<unsigned>(GetLastError()));
        return nullptr;
    }
    CallScope scope;
    HFONT font = DialogFont(tmpl.fontFace.c_str(), tmpl.pointSize);
    if (font)
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    bool haveDefault = false;
    for (const DialogItem& item : tmpl.items) {
        // Messages sent while building can run program code that destroys the dialog, so this is
        // checked again before another item is added.
        if (!IsWindow(dialog))
            return nullptr;
        HWND c = CreateItem(tmpl, item, dialog, instance, base);
        if (!c)
            continue;
        if (font)
            SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const std::string cls = ToLower(item.className);
        // For an icon control the template text names the icon resource and is not a caption.
        if (cls == "static" && (item.style & SS_TYPEMASK) == SS_ICON) {
            if (HICON icon = IconForTemplateText(instance, item.text))
                SendMessage(c, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        // The first default push button in template order wins. The id is stored directly, without
        // SetDefaultButton, because the button was already created with the default style.
        if (!haveDefault && cls == "button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            haveDefault = true;
            if (Window* w = Find(dialog))
                w->dialog->defId = item.id;
        }
    }
    if (!IsWindow(dialog))
        return nullptr;
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT r = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    if (!IsWindow(dialog))
        return nullptr;
    if (r && first && IsWindow(first))
        SetFocus(first);
    Window* w = Find(dialog);
    // A dialog that was ended during WM_INITDIALOG stays hidden instead of flashing up.
    if ((tmpl.style & WS_VISIBLE) && w && !w->dialog->ended)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

INT_PTR DialogBoxFromTemplate(const DialogTemplate& tmpl, HINSTANCE instance, HWND parent, DLGPROC proc,
                              LPARAM init, const CreateHook& hook)
{
    // Works on a copy, as the template is shared. WS_CHILD goes because a modal dialog is a
    // top-level window, and WS_VISIBLE because it is shown below, once it is marked modal and its
    // owner is disabled.
    DialogTemplate popup = tmpl;
    popup.style = (popup.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    // The owner is the top-level window around parent, so that disabling it blocks the whole
    // window and not just one control.
    const HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // Remembered so that an owner which was already disabled, say by an outer modal dialog, is not
    // enabled when this one closes.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    const HWND dialog = CreateDialogFromTemplate(popup, instance, owner, proc, init, hook);
    if (!dialog)
        return -1;
    Window* w = Find(dialog);
    if (w)
        w->dialog->modal = true;
    if (ownerEnabled)
        EnableWindow(owner, FALSE);
    INT_PTR result;
    if (w && w->dialog->ended) {
        result = w->dialog->result;  // ended while initialising
    } else {
        ShowWindow(dialog, SW_SHOW);
        result = RunModalLoop(dialog);
    }
    // Enabled before the dialog is destroyed, because a disabled owner could not take the
    // activation back. The owner may itself have been destroyed while the loop ran.
    if (ownerEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

}  // namespace orvplat

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM init)
{
    const orvplat::DialogTemplate* tmpl = orvplat::FindDialogTemplate(instance, templateName);
    if (!tmpl) {
        orvplat::LogLine("CreateDialog: dialog template " + orvplat::ResourceNameText(templateName) + " not found");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return orvplat::CreateDialogFromTemplate(*tmpl, instance, parent, proc, init);
}

// A missing template gives -1, like a failed creation, which keeps it apart from a dialog that
// ended with 0.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM init)
{
    const orvplat::DialogTemplate* tmpl = orvplat::FindDialogTemplate(instance, templateName);
    if (!tmpl) {
        orvplat::LogLine("DialogBox: dialog template " + orvplat::ResourceNameText(templateName) + " not found");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return orvplat::DialogBoxFromTemplate(*tmpl, instance, parent, proc, init);
}
