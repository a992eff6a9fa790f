// Buttons, edits, statics, combo boxes, list boxes and scroll bars with their state,
// messages and notifications.
#include <algorithm>
#include <string>

#include "platform/win32/locale.h"
#include "platform/win32/text.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

std::u32string ToU32(const std::string& s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size())
        out.push_back(DecodeUtf8(s, i));
    return out;
}

std::string FromU32(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

const char* TextArg(LPARAM lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

// --- Buttons ---

struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
};

DWORD ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button)
{
    HWND parent = GetParent(button);
    Window* p = Find(parent);
    if (!p)
        return;
    const auto children = p->children;
    auto it = std::find(children.begin(), children.end(), button);
    if (it == children.end())
        return;
    size_t first = static_cast<size_t>(it - children.begin());
    while (first > 0 && !(GetWindowLong(children[first], GWL_STYLE) & WS_GROUP))
        --first;
    for (size_t i = first; i < children.size(); ++i) {
        if (i > first && (GetWindowLong(children[i], GWL_STYLE) & WS_GROUP))
            break;
        HWND c = children[i];
        if (c != button && KindOfWindow(c) == ControlKind::Button && ButtonType(c) == BS_AUTORADIOBUTTON)
            SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void ButtonClicked(HWND hwnd)
{
    auto* s = StateOf<ButtonState>(hwnd);
    if (!s)
        return;
    switch (ButtonType(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(hwnd);
        break;
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = dynamic_cast<ButtonState*>(w->control.get());
    if (!s && msg != WM_NCCREATE && msg != WM_CREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (!s)
            w->control = std::make_unique<ButtonState>();
        return 0;
    case BM_GETCHECK:
        return IsCheckType(ButtonType(hwnd)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const DWORD type = ButtonType(hwnd);
        if (!IsCheckType(type))
            return 0;
        UINT v = static_cast<UINT>(wParam);
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (v > BST_INDETERMINATE)
            v = BST_CHECKED;
        if (s->check != v) {
            s->check = v;
            MarkInvalid(w);
        }
        return 0;
    }
    case BM_GETSTATE:
        return (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0) |
               (IsCheckType(ButtonType(hwnd)) ? s->check : 0);
    case BM_SETSTATE:
        s->pushed = wParam != 0;
        MarkInvalid(w);
        return 0;
    case BM_SETSTYLE:
        // The button kind changes; alignment and other style bits stay.
        w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        MarkInvalid(w);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) {
            SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE: {
        HANDLE& slot = wParam == IMAGE_ICON ? s->icon : s->bitmap;
        HANDLE old = slot;
        slot = reinterpret_cast<HANDLE>(lParam);
        MarkInvalid(w);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? s->icon : s->bitmap);
    case WM_LBUTTONDOWN:
        if (ButtonType(hwnd) != BS_GROUPBOX) {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            if (auto* again = StateOf<ButtonState>(hwnd))
                again->pushed = true;
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->pushed) {
            s->pushed = false;
            ButtonClicked(hwnd);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && ButtonType(hwnd) != BS_GROUPBOX)
            ButtonClicked(hwnd);
        return 0;
    case WM_GETDLGCODE: {
        const DWORD type = ButtonType(hwnd);
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->pushed = false;
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        MarkInvalid(w);
        return 0;
    case WM_PAINT: {
        const DWORD type = ButtonType(hwnd);
        PaintControl(hwnd, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Edits ---

struct EditState : ControlState {
    UINT limit = 30000;
    bool modified = false;
    int selStart = 0;
    int selEnd = 0;
};

void EditChanged(HWND hwnd)
{
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection as typing or pasting does; false when the edit refuses it.
bool EditReplaceSelection(HWND hwnd, const std::u32string& insert, bool user)
{
    Window* w = Find(hwnd);
    auto* s = w ? dynamic_cast<EditState*>(w->control.get()) : nullptr;
    if (!s)
        return false;
    if (user && (w->style & ES_READONLY))
        return false;
    std::u32string text = ToU32(w->text);
    const int len = static_cast<int>(text.size());
    const int a = std::clamp(std::min(s->selStart, s->selEnd), 0, len);
    const int b = std::clamp(std::max(s->selStart, s->selEnd), 0, len);
    std::u32string add;
    for (char32_t c : insert) {
        if ((w->style & ES_NUMBER) && user && (c < '0' || c > '9'))
            return false;
        if (w->style & ES_UPPERCASE)
            c = (c >= 'a' && c <= 'z') ? c - 32 : c;
        if (w->style & ES_LOWERCASE)
            c = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        add.push_back(c);
    }
    const size_t newLength = text.size() - static_cast<size_t>(b - a) + add.size();
    if (newLength > s->limit && newLength > text.size()) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), add);
    w->text = FromU32(text);
    s->selStart = s->selEnd = a + static_cast<int>(add.size());
    s->modified = true;
    MarkInvalid(w);
    EditChanged(hwnd);
    return true;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = dynamic_cast<EditState*>(w->control.get());
    if (!s && msg != WM_NCCREATE && msg != WM_CREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (!s)
            w->control = std::make_unique<EditState>();
        return 0;
    case WM_SETTEXT:
        // As on the platform: the text is set whatever the limit, the modify flag is
        // cleared and the parent hears EN_CHANGE before SetWindowText returns.
        w->text = TextArg(lParam);
        s->modified = false;
        s->selStart = s->selEnd = 0;
        MarkInvalid(w);
        EditChanged(hwnd);
        return TRUE;
    case EM_SETREADONLY:
        w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        MarkInvalid(w);
        return TRUE;
    case EM_LIMITTEXT:
        s->limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETSEL: {
        const int len = static_cast<int>(Utf8Length(w->text));
        int a = static_cast<int>(static_cast<LONG>(wParam));
        int b = static_cast<int>(static_cast<LONG>(lParam));
        if (a < 0) {
            s->selStart = s->selEnd = std::clamp(s->selEnd, 0, len);
            return 0;
        }
        if (b < 0)
            b = len;
        s->selStart = std::clamp(a, 0, len);
        s->selEnd = std::clamp(b, 0, len);
        return 0;
    }
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(std::min(s->selStart, s->selEnd));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
        return MAKELONG(std::min(s->selStart, s->selEnd), std::max(s->selStart, s->selEnd));
    case EM_REPLACESEL:
        EditReplaceSelection(hwnd, ToU32(TextArg(lParam)), false);
        return 0;
    case EM_GETLINECOUNT: {
        int lines = 1;
        for (char c : w->text)
            lines += c == '\n';
        return lines;
    }
    case EM_CANUNDO:
    case EM_UNDO:
        return FALSE;
    case WM_CHAR: {
        if (!IsWindowEnabled(hwnd) || (w->style & ES_READONLY))
            return 0;
        const char32_t c = static_cast<char32_t>(wParam);
        if (c == VK_BACK) {
            if (s->selStart == s->selEnd && s->selStart > 0)
                s->selStart -= 1;
            if (s->selStart != s->selEnd)
                EditReplaceSelection(hwnd, U"", true);
            return 0;
        }
        if (c == VK_RETURN && !(w->style & ES_MULTILINE))
            return 0;
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return 0;
        EditReplaceSelection(hwnd, std::u32string(1, c == '\r' ? U'\n' : c), true);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_DELETE && IsWindowEnabled(hwnd) && !(w->style & ES_READONLY)) {
            if (s->selStart == s->selEnd && s->selEnd < static_cast<int>(Utf8Length(w->text)))
                s->selEnd += 1;
            if (s->selStart != s->selEnd)
                EditReplaceSelection(hwnd, U"", true);
        }
        return 0;
    case WM_SETFOCUS:
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ENABLE:
        MarkInvalid(w);
        return 0;
    case WM_PAINT:
        // Read-only and disabled edits are coloured as statics.
        PaintControl(hwnd, (w->style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Statics ---

struct StaticState : ControlState {
    HANDLE icon = nullptr;
    HANDLE bitmap = nullptr;
};

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = dynamic_cast<StaticState*>(w->control.get());
    if (!s && msg != WM_NCCREATE && msg != WM_CREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (!s)
            w->control = std::make_unique<StaticState>();
        return 0;
    case STM_SETICON: {
        HANDLE old = s->icon;
        s->icon = reinterpret_cast<HANDLE>(wParam);
        MarkInvalid(w);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->icon);
    case STM_SETIMAGE: {
        HANDLE& slot = wParam == IMAGE_BITMAP ? s->bitmap : s->icon;
        HANDLE old = slot;
        slot = reinterpret_cast<HANDLE>(lParam);
        MarkInvalid(w);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(wParam == IMAGE_BITMAP ? s->bitmap : s->icon);
    case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSTATIC);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Combo boxes and list boxes share their item lists ---

struct ListItem {
    std::string text;
    LPARAM data = 0;
};

int FindItem(const std::vector<ListItem>& items, int start, const std::string& text, bool exact)
{
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return -1;
    // The search begins after 'start' and wraps, so 'start' itself is compared last.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (exact ? EqualsNoCase(items[i].text, text) : StartsWithNoCase(items[i].text, text))
            return i;
    }
    return -1;
}

int SortedPosition(const std::vector<ListItem>& items, const std::string& text)
{
    int i = 0;
    for (; i < static_cast<int>(items.size()); ++i) {
        if (CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, items[i].text.c_str(), -1, text.c_str(), -1) == CSTR_GREATER_THAN)
            break;
    }
    return i;
}

struct ComboState : ControlState {
    std::vector<ListItem> items;
    int sel = -1;
    HWND edit = nullptr;
    bool dropped = false;
    int quiet = 0;  // the combo itself is changing its edit text
};

void ComboSetEditText(HWND edit, ComboState& s, const std::string& text)
{
    if (!edit)
        return;
    ++s.quiet;
    SetWindowText(edit, text.c_str());
    if (auto* again = StateOf<ComboState>(GetParent(edit)))
        --again->quiet;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = dynamic_cast<ComboState*>(w->control.get());
    if (!s && msg != WM_NCCREATE && msg != WM_CREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = s ? static_cast<int>(s->items.size()) : 0;
    switch (msg) {
    case WM_CREATE: {
        if (!s)
            w->control = std::make_unique<ComboState>();
        const DWORD type = w->style & 3;
        if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
            const int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
            HWND edit = CreateWindowEx(0, WC_EDIT, w->text.c_str(),
                                       WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (w->style & WS_DISABLED), 0, 0,
                                       std::max(cx - 17, 0), std::min(cy, 21), hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(ORV_COMBO_EDIT_ID)),
                                       w->instance, nullptr);
            if (auto* again = StateOf<ComboState>(hwnd))
                again->edit = edit;
        }
        return 0;
    }
    case CB_ADDSTRING: {
        const std::string text = TextArg(lParam);
        const int pos = (w->style & CBS_SORT) ? SortedPosition(s->items, text) : count;
        s->items.insert(s->items.begin() + pos, ListItem{text, 0});
        if (s->sel >= pos)
            ++s->sel;
        MarkInvalid(w);
        return pos;
    }
    case CB_INSERTSTRING: {
        int pos = static_cast<int>(static_cast<LONG>(wParam));
        if (pos < 0)
            pos = count;
        if (pos > count)
            return CB_ERR;
        s->items.insert(s->items.begin() + pos, ListItem{TextArg(lParam), 0});
        if (s->sel >= pos)
            ++s->sel;
        MarkInvalid(w);
        return pos;
    }
    case CB_DELETESTRING: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        if (i < 0 || i >= count)
            return CB_ERR;
        s->items.erase(s->items.begin() + i);
        if (s->sel == i)
            s->sel = -1;
        else if (s->sel > i)
            --s->sel;
        MarkInvalid(w);
        return count - 1;
    }
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return s->sel;
    case CB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        if (i < 0 || i >= count) {
            s->sel = -1;
            ComboSetEditText(s->edit, *s, "");
            MarkInvalid(w);
            return CB_ERR;
        }
        s->sel = i;
        ComboSetEditText(s->edit, *s, s->items[i].text);
        MarkInvalid(w);
        return i;
    }
    case CB_GETLBTEXT: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        if (i < 0 || i >= count)
            return CB_ERR;
        const std::string& t = s->items[i].text;
        return CopyTextOut(t, reinterpret_cast<char*>(lParam), static_cast<int>(t.size()) + 1);
    }
    case CB_GETLBTEXTLEN: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        return (i < 0 || i >= count) ? CB_ERR : static_cast<LRESULT>(s->items[i].text.size());
    }
    case CB_RESETCONTENT:
        s->items.clear();
        s->sel = -1;
        ComboSetEditText(s->edit, *s, "");
        MarkInvalid(w);
        return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        const int i = FindItem(s->items, static_cast<int>(static_cast<LONG>(wParam)), TextArg(lParam),
                               msg == CB_FINDSTRINGEXACT);
        return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
        const int i = FindItem(s->items, static_cast<int>(static_cast<LONG>(wParam)), TextArg(lParam), false);
        if (i < 0)
            return CB_ERR;
        return ComboProc(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    case CB_SETITEMDATA: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        if (i < 0 || i >= count)
            return CB_ERR;
        s->items[i].data = lParam;
        return TRUE;
    }
    case CB_GETITEMDATA: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        return (i < 0 || i >= count) ? CB_ERR : s->items[i].data;
    }
    case CB_SHOWDROPDOWN:
        if (wParam && !s->dropped) {
            s->dropped = true;
            NotifyParent(hwnd, CBN_DROPDOWN);
        } else if (!wParam && s->dropped) {
            s->dropped = false;
            NotifyParent(hwnd, CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (s->edit)
            SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return s->edit ? SendMessage(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                    static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
        return TRUE;
    case WM_SETTEXT:
        if (s->edit) {
            ComboSetEditText(s->edit, *s, TextArg(lParam));
            return TRUE;
        } else {
            // A drop-down list shows only its items: the text selects the item it names.
            const int i = FindItem(s->items, -1, TextArg(lParam), true);
            if (i < 0)
                return CB_ERR;
            s->sel = i;
            MarkInvalid(w);
            return TRUE;
        }
    case WM_GETTEXT:
        if (s->edit)
            return SendMessage(s->edit, WM_GETTEXT, wParam, lParam);
        return CopyTextOut(s->sel >= 0 ? s->items[s->sel].text : std::string(), reinterpret_cast<char*>(lParam),
                           static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        if (s->edit)
            return SendMessage(s->edit, WM_GETTEXTLENGTH, 0, 0);
        return s->sel >= 0 ? static_cast<LRESULT>(s->items[s->sel].text.size()) : 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                if (!s->quiet)
                    NotifyParent(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!s->quiet)
                    NotifyParent(hwnd, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                NotifyParent(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                if (s->dropped) {
                    s->dropped = false;
                    NotifyParent(hwnd, CBN_CLOSEUP);
                }
                NotifyParent(hwnd, CBN_KILLFOCUS);
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_SETFOCUS:
        if (s->edit)
            SetFocus(s->edit);
        else
            NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!s->edit) {
            if (s->dropped) {
                s->dropped = false;
                NotifyParent(hwnd, CBN_CLOSEUP);
            }
            NotifyParent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (s->edit)
            EnableWindow(s->edit, wParam ? TRUE : FALSE);
        MarkInvalid(w);
        return 0;
    case WM_SIZE:
        if (s->edit)
            SetWindowPos(s->edit, nullptr, 0, 0, std::max(LOWORD(lParam) - 17, 0), std::min<int>(HIWORD(lParam), 21),
                         SWP_NOZORDER | SWP_NOMOVE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

struct ListBoxState : ControlState {
    std::vector<ListItem> items;
    std::vector<bool> selected;  // multiple-selection boxes
    int sel = -1;
    int top = 0;
};

bool MultiSelect(Window* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = dynamic_cast<ListBoxState*>(w->control.get());
    if (!s && msg != WM_NCCREATE && msg != WM_CREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = s ? static_cast<int>(s->items.size()) : 0;
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_CREATE:
        if (!s)
            w->control = std::make_unique<ListBoxState>();
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const std::string text = TextArg(lParam);
        int pos = count;
        if (msg == LB_ADDSTRING && (w->style & LBS_SORT))
            pos = SortedPosition(s->items, text);
        if (msg == LB_INSERTSTRING && index >= 0) {
            if (index > count)
                return LB_ERR;
            pos = index;
        }
        s->items.insert(s->items.begin() + pos, ListItem{text, 0});
        s->selected.insert(s->selected.begin() + pos, false);
        if (s->sel >= pos)
            ++s->sel;
        MarkInvalid(w);
        return pos;
    }
    case LB_DELETESTRING:
        if (index < 0 || index >= count)
            return LB_ERR;
        s->items.erase(s->items.begin() + index);
        s->selected.erase(s->selected.begin() + index);
        if (s->sel == index)
            s->sel = -1;
        else if (s->sel > index)
            --s->sel;
        MarkInvalid(w);
        return count - 1;
    case LB_RESETCONTENT:
        s->items.clear();
        s->selected.clear();
        s->sel = -1;
        s->top = 0;
        MarkInvalid(w);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        return s->sel;
    case LB_SETCURSEL:
        if (MultiSelect(w))
            return LB_ERR;
        s->sel = (index >= 0 && index < count) ? index : -1;
        MarkInvalid(w);
        return index >= count ? LB_ERR : s->sel;
    case LB_SETSEL: {
        if (!MultiSelect(w))
            return LB_ERR;
        const int i = static_cast<int>(lParam);
        if (i == -1) {
            std::fill(s->selected.begin(), s->selected.end(), wParam != 0);
        } else if (i >= 0 && i < count) {
            s->selected[i] = wParam != 0;
            s->sel = i;
        } else {
            return LB_ERR;
        }
        MarkInvalid(w);
        return 0;
    }
    case LB_GETSEL:
        if (index < 0 || index >= count)
            return LB_ERR;
        return MultiSelect(w) ? (s->selected[index] ? 1 : 0) : (s->sel == index ? 1 : 0);
    case LB_GETSELCOUNT:
        if (!MultiSelect(w))
            return LB_ERR;
        return std::count(s->selected.begin(), s->selected.end(), true);
    case LB_GETSELITEMS: {
        if (!MultiSelect(w))
            return LB_ERR;
        int n = 0;
        int* out = reinterpret_cast<int*>(lParam);
        for (int i = 0; i < count && n < index; ++i) {
            if (s->selected[i])
                out[n++] = i;
        }
        return n;
    }
    case LB_GETTEXT: {
        if (index < 0 || index >= count)
            return LB_ERR;
        const std::string& t = s->items[index].text;
        return CopyTextOut(t, reinterpret_cast<char*>(lParam), static_cast<int>(t.size()) + 1);
    }
    case LB_GETTEXTLEN:
        return (index < 0 || index >= count) ? LB_ERR : static_cast<LRESULT>(s->items[index].text.size());
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        const int i = FindItem(s->items, index, TextArg(lParam), msg == LB_FINDSTRINGEXACT);
        return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
        const int i = FindItem(s->items, index, TextArg(lParam), false);
        if (i < 0 || MultiSelect(w))
            return LB_ERR;
        s->sel = i;
        MarkInvalid(w);
        return i;
    }
    case LB_SETITEMDATA:
        if (index < 0 || index >= count)
            return LB_ERR;
        s->items[index].data = lParam;
        return TRUE;
    case LB_GETITEMDATA:
        return (index < 0 || index >= count) ? LB_ERR : s->items[index].data;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        if (index < 0 || index >= std::max(count, 1))
            return LB_ERR;
        s->top = index;
        return 0;
    case WM_SETFOCUS:
        if (w->style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (w->style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORLISTBOX);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case SBM_SETPOS:
        return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE: {
        const int old = GetScrollPos(hwnd, SB_CTL);
        SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
        return old;
    }
    case SBM_GETRANGE:
        GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
        return 0;
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterControlClasses()
{
    RegisterBuiltInClass(WC_BUTTON, ButtonProc, ControlKind::Button);
    RegisterBuiltInClass(WC_EDIT, EditProc, ControlKind::Edit);
    RegisterBuiltInClass(WC_STATIC, StaticProc, ControlKind::Static);
    RegisterBuiltInClass(WC_COMBOBOX, ComboProc, ControlKind::ComboBox);
    RegisterBuiltInClass(WC_LISTBOX, ListBoxProc, ControlKind::ListBox);
    RegisterBuiltInClass(WC_SCROLLBAR, ScrollBarProc, ControlKind::ScrollBar);
    RegisterBuiltInClass("AtlAxWin", DefWindowProc, ControlKind::ActiveXSite);
}

// --- What the user's clicks and keys do ---

bool EditUserType(HWND edit, const std::string& text, bool replaceAll)
{
    Window* w = Find(edit);
    if (!w || w->cls->kind != ControlKind::Edit || !IsWindowEnabled(edit) || !IsWindowVisible(edit) ||
        (w->style & ES_READONLY))
        return false;
    if (GetFocus() != edit)
        SetFocus(edit);
    if (replaceAll)
        SendMessage(edit, EM_SETSEL, 0, -1);
    bool all = true;
    for (char32_t c : ToU32(text)) {
        if (!IsWindow(edit))
            return false;
        const std::string before = Find(edit)->text;
        SendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
        if (Window* again = Find(edit); !again || again->text == before)
            all = false;  // refused (limit, number-only)
    }
    return all;
}

bool EditUserPaste(HWND edit, const std::string& text, bool replaceAll)
{
    Window* w = Find(edit);
    if (!w || w->cls->kind != ControlKind::Edit || !IsWindowEnabled(edit) || !IsWindowVisible(edit) ||
        (w->style & ES_READONLY))
        return false;
    if (GetFocus() != edit)
        SetFocus(edit);
    if (replaceAll)
        SendMessage(edit, EM_SETSEL, 0, -1);
    return EditReplaceSelection(edit, ToU32(text), true);
}

bool ComboUserSelect(HWND combo, int index, bool dropDown)
{
    auto* s = StateOf<ComboState>(combo);
    if (!s || !IsWindowEnabled(combo) || !IsWindowVisible(combo) || index < 0 ||
        index >= static_cast<int>(s->items.size()))
        return false;
    if (GetFocus() != combo && (!s->edit || GetFocus() != s->edit))
        SetFocus(combo);
    if (dropDown)
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    s = StateOf<ComboState>(combo);
    if (!s)
        return false;
    const bool changed = s->sel != index;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (dropDown)
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    if (changed || dropDown)
        NotifyParent(combo, CBN_SELCHANGE);
    if (dropDown)
        NotifyParent(combo, CBN_SELENDOK);
    return true;
}

bool ListBoxUserSelect(HWND list, int index)
{
    Window* w = Find(list);
    auto* s = StateOf<ListBoxState>(list);
    if (!s || !IsWindowEnabled(list) || !IsWindowVisible(list) || index < 0 ||
        index >= static_cast<int>(s->items.size()))
        return false;
    if (GetFocus() != list)
        SetFocus(list);
    if ((w = Find(list)) == nullptr || (s = StateOf<ListBoxState>(list)) == nullptr)
        return false;
    if (MultiSelect(w))
        s->selected[index] = !s->selected[index];
    s->sel = index;
    MarkInvalid(w);
    if (w->style & LBS_NOTIFY)
        NotifyParent(list, LBN_SELCHANGE);
    return true;
}

bool ScrollBarUserScroll(HWND bar, int code, int pos)
{
    Window* w = Find(bar);
    if (!w || w->cls->kind != ControlKind::ScrollBar || !IsWindowEnabled(bar))
        return false;
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        SetScrollPos(bar, SB_CTL, pos, TRUE);
    const UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(w->parent, msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
    return true;
}

}  // namespace orvplat::detail
