// Buttons, edits, statics, combo boxes, list boxes and scroll bars with their state,
// messages and notifications.
#include <algorithm>
#include <string>

#include "platform/win32/locale.h"
#include "platform/win32/text.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// Turns UTF-8 into one element per decoded code point, so edit offsets and limits count characters
// and not bytes: an "é" of two bytes becomes one element. The loop ends because DecodeUtf8 moves i
// forward.
std::u32string ToU32(const std::string& s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size())
        out.push_back(DecodeUtf8(s, i));
    return out;
}

// The way back from ToU32. Edits change their text in the wide form and store it as UTF-8 again
// through this.
std::string FromU32(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

// A null text parameter reads as an empty string, so messages that carry text need no null check
// of their own.
const char* TextArg(LPARAM lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

// --- Buttons ---

struct ButtonState : ControlState {
    // Stays within BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE (0 to 2), because BM_SETCHECK
    // corrects other values before storing them.
    UINT check = BST_UNCHECKED;
    // Set by a button-down or BM_SETSTATE. A button-up counts as a click only while this is set,
    // and losing the focus clears it.
    bool pushed = false;
    // The image handles are borrowed: the button stores and paints them but does not delete them.
    // BM_SETIMAGE hands the previous one back to its caller.
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
};

// Read from the style on each call rather than cached, since BM_SETSTYLE can change the kind of a
// living button.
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
    // A copy of the child list, because the messages sent below run window procedures that could
    // add or remove children while the loop is going.
    const auto children = p->children;
    auto it = std::find(children.begin(), children.end(), button);
    if (it == children.end())
        return;
    // Walks back to the nearest sibling with WS_GROUP, or to the first child when there is none.
    // With A(group), B, C, D(group) and C clicked, the index goes 2, 1, 0 and the loop below then
    // visits A, B and C and stops at D.
    size_t first = static_cast<size_t>(it - children.begin());
    while (first > 0 && !(GetWindowLong(children[first], GWL_STYLE) & WS_GROUP))
        --first;
    for (size_t i = first; i < children.size(); ++i) {
        if (i > first && (GetWindowLong(children[i], GWL_STYLE) & WS_GROUP))
            break;
        HWND c = children[i];
        // The button itself is skipped so that its fresh mark survives, and plain BS_RADIOBUTTON
        // siblings keep theirs, as their marks belong to the program.
        if (c != button && KindOfWindow(c) == ControlKind::Button && ButtonType(c) == BS_AUTORADIOBUTTON)
            SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Marks are changed through BM_SETCHECK so that ButtonProc checks the value and repaints. The
// parent is told last, so a BN_CLICKED handler that asks for BM_GETCHECK already gets the new
// mark.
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
        // Cycles unchecked, checked, indeterminate and back: 0 to 1, 1 to 2, 2 to 0.
        SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(hwnd);
        break;
    // Push buttons and the non-automatic check and radio types change nothing here; the parent
    // decides about the mark when BN_CLICKED reaches it.
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so it has to be tested first and by equality; a
// plain test for BS_RIGHT would take centred text for right-aligned. Without either bit the text
// stays on the left.
UINT TextFormat(DWORD style, bool singleLine)
{
    UINT f = singleLine ? (DT_SINGLELINE | DT_VCENTER) : DT_WORDBREAK;
    if ((style & BS_CENTER) == BS_CENTER)
        f |= DT_CENTER;
    else if (style & BS_RIGHT)
        f |= DT_RIGHT;
    return f;
}

// Push buttons as raised faces with their text (or bitmap) centred; check boxes and radio
// buttons as their mark and text; group boxes as an etched frame under their text.
void PaintButton(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    auto* s = StateOf<ButtonState>(hwnd);
    if (!w || !s)
        return;
    const DWORD type = w->style & BS_TYPEMASK;
    const bool multi = (w->style & BS_MULTILINE) != 0;
    if (type == BS_GROUPBOX) {
        const int h = TextRowHeight(dc);
        // The frame's top edge runs through the middle of the text row, so with a row of 16 pixels
        // it lies 8 below the client's top and the caption sits across it.
        RECT frame{client.left, client.top + h / 2, client.right, client.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!w->text.empty()) {
            RECT text{client.left + 8, client.top, client.right - 8, client.top + h};
            RECT extent = text;
            // DT_CALCRECT measures the caption without drawing it. The measured width plus 4
            // leaves 2 pixels of background on either side, cut off at the space available.
            DrawText(dc, w->text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
            text.right = std::min(text.right, extent.right + 4);
            // Wipes out the piece of frame line behind the caption, so this has to come after
            // DrawEdge and before the text.
            FillRect(dc, &text, brush);
            text.left += 2;
            PaintText(dc, w->text, text, DT_SINGLELINE | DT_VCENTER);
        }
        return;
    }
    // A check box or radio button with BS_PUSHLIKE is painted as a push button, and being checked
    // then shows as staying pressed.
    if (!IsCheckType(type) || (w->style & BS_PUSHLIKE)) {
        const bool pushed = s->pushed || ((w->style & BS_PUSHLIKE) && s->check == BST_CHECKED);
        RECT face = PaintButtonFace(dc, client, pushed, type == BS_DEFPUSHBUTTON);
        if ((w->style & BS_BITMAP) && s->bitmap) {
            PaintBitmap(dc, static_cast<HBITMAP>(s->bitmap), face, true);
            return;
        }
        // The text moves a pixel down and right with the pressed face. A bitmap has already been
        // painted and returned above, so it does not get this shift.
        if (pushed)
            OffsetRect(&face, 1, 1);
        UINT format = TextFormat(w->style, !multi);
        // Push button text is centred unless an alignment is given, while TextFormat alone would
        // put it on the left as check boxes want it.
        if (!(w->style & (BS_LEFT | BS_RIGHT)))
            format |= DT_CENTER;
        PaintText(dc, w->text, face, format);
        return;
    }
    FillRect(dc, &client, brush);
    constexpr int kBox = 13;
    const bool leftText = (w->style & BS_LEFTTEXT) != 0;
    // Centres the 13-pixel mark vertically: a client height of 21 puts it 4 pixels below the top.
    const int top = client.top + (client.bottom - client.top - kBox) / 2;
    // The right side is filled in on the next line, since it depends on which side of the text the
    // mark stands.
    RECT box{leftText ? client.right - kBox : client.left, top, 0, top + kBox};
    box.right = box.left + kBox;
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s->check == BST_CHECKED)
        state |= DFCS_CHECKED;
    // The third state is drawn as a three-state mark that is also checked; DFCS_BUTTON3STATE takes
    // the place of the plain check box look.
    if (s->check == BST_INDETERMINATE)
        state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (w->style & WS_DISABLED)
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    // The text gets what the mark leaves over, with a gap of 4 pixels between them on whichever
    // side the mark is.
    RECT text{leftText ? client.left : box.right + 4, client.top, leftText ? box.left - 4 : client.right, client.bottom};
    PaintText(dc, w->text, text, TextFormat(w->style, !multi));
}

// Handles one message for a button window. A window that is not found answers 0, and one without
// button state for this message falls back to DefWindowProc. Mark changes from code and from
// clicks meet in BM_SETCHECK, while clicks from mouse, keyboard and BM_CLICK meet in
// ButtonClicked.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ButtonState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case BM_GETCHECK:
        return IsCheckType(ButtonType(hwnd)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const DWORD type = ButtonType(hwnd);
        if (!IsCheckType(type))
            return 0;
        UINT v = static_cast<UINT>(wParam);
        // Only the three-state types can be indeterminate. For the others that value becomes
        // checked, as does any value above the valid range, for example 7.
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (v > BST_INDETERMINATE)
            v = BST_CHECKED;
        // Repaints only on a real change and tells the parent nothing, so a program that sets
        // marks does not receive BN_CLICKED for it.
        if (s->check != v) {
            s->check = v;
            MarkInvalid(w);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value uses the low two bits, and BST_PUSHED (4) and BST_FOCUS (8) lie above
        // them, so they combine without clashing: a checked button with the focus gives 9.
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
        // A click from code runs through the same down and up messages as the mouse, so it takes
        // the focus, moves automatic marks and notifies the parent. A disabled button ignores it.
        if (IsWindowEnabled(hwnd)) {
            SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE: {
        // Any image type other than IMAGE_ICON goes to the bitmap slot. The reference lets one
        // piece of code swap either slot and return the old handle.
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
            // SetFocus runs focus handlers, which may destroy this button, so the state is looked
            // up afresh instead of using s.
            if (auto* again = StateOf<ButtonState>(hwnd))
                again->pushed = true;
        }
        return 0;
    case WM_LBUTTONUP:
        // Cleared before the click is reported, and s is not touched afterwards, because the
        // parent may destroy the button in its BN_CLICKED handler. A button-up without an earlier
        // button-down does nothing.
        if (s->pushed) {
            s->pushed = false;
            ButtonClicked(hwnd);
        }
        return 0;
    // The space bar clicks on release and does not go through the pushed flag.
    case WM_KEYUP:
        if (wParam == VK_SPACE && ButtonType(hwnd) != BS_GROUPBOX)
            ButtonClicked(hwnd);
        return 0;
    // The answers tell the dialog manager how to treat the button: which ones arrow keys move
    // between, which one is the default for Enter, and that a group box is only a label.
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
        // Without this, a button-up arriving after the focus has gone would still count as a
        // click.
        s->pushed = false;
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        MarkInvalid(w);
        return 0;
    case WM_PAINT: {
        const DWORD type = ButtonType(hwnd);
        // The colour message decides which brush the parent supplies. Check boxes, radio buttons
        // and group boxes ask as statics, so they blend into the dialog's background.
        PaintControl(hwnd, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintButton(hwnd, dc, client, brush); });
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Edits ---

struct EditState : ControlState {
    // Counted in code points. It holds back growth in EditReplaceSelection only; WM_SETTEXT may
    // store a longer text.
    UINT limit = 30000;
    bool modified = false;
    // Both ends are code point offsets, equal when there is only a caret. The start may lie after
    // the end, since EM_SETSEL keeps the order it is given, so users of the pair take the minimum
    // and maximum.
    int selStart = 0;
    int selEnd = 0;
};

// Callers finish changing text, selection and flags before this, because the parent's handlers run
// inside it and may read the edit or even destroy it.
void EditChanged(HWND hwnd)
{
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection as typing or pasting does; false when the edit refuses it.
bool EditReplaceSelection(HWND hwnd, const std::u32string& insert, bool user)
{
    Window* w = Find(hwnd);
    // The cast yields null for a window of another class, which makes the function refuse instead
    // of treating foreign state as an edit's.
    auto* s = w ? dynamic_cast<EditState*>(w->control.get()) : nullptr;
    if (!s)
        return false;
    // The user flag separates typing and pasting from EM_REPLACESEL: a program may change a
    // read-only edit or put letters into a number edit, the user may not.
    if (user && (w->style & ES_READONLY))
        return false;
    std::u32string text = ToU32(w->text);
    const int len = static_cast<int>(text.size());
    // Puts the two ends in order and clamps them into the text, so the replace below cannot reach
    // outside it.
    const int a = std::clamp(std::min(s->selStart, s->selEnd), 0, len);
    const int b = std::clamp(std::max(s->selStart, s->selEnd), 0, len);
    std::u32string add;
    for (char32_t c : insert) {
        // One character that is not a digit turns down the whole insertion: pasting "12a" leaves
        // the text untouched, since nothing has been stored yet.
        if ((w->style & ES_NUMBER) && user && (c < '0' || c > '9'))
            return false;
        // Case is changed for ASCII letters only, by the fixed distance of 32 between them ('a'
        // 97, 'A' 65). Accented letters pass through as typed.
        if (w->style & ES_UPPERCASE)
            c = (c >= 'a' && c <= 'z') ? c - 32 : c;
        if (w->style & ES_LOWERCASE)
            c = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        add.push_back(c);
    }
    // Length after the edit: 5 characters with 2 selected and 4 inserted give 5 - 2 + 4 = 7.
    const size_t newLength = text.size() - static_cast<size_t>(b - a) + add.size();
    // The limit stops growth only. With a limit of 5 and a text of 8 set by the program, deleting
    // down to 7 is still allowed, while an insertion that would make it 9 is refused with
    // EN_MAXTEXT.
    if (newLength > s->limit && newLength > text.size()) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), add);
    w->text = FromU32(text);
    // Leaves a caret right behind the inserted text: 3 characters put in at offset 2 give offset
    // 5.
    s->selStart = s->selEnd = a + static_cast<int>(add.size());
    s->modified = true;
    MarkInvalid(w);
    // Comes last, as the handlers may destroy the edit; neither w nor s is used after it.
    EditChanged(hwnd);
    return true;
}

// Shared by edits and list boxes. Any of the three border styles leads to the same painted frame.
bool HasFrame(const Window* w) { return (w->style & WS_BORDER) || (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)); }

// A field with the text; passwords as stars.
void PaintEdit(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    RECT inner = PaintField(dc, client, brush, HasFrame(w));
    InflateRect(&inner, -2, 0);
    std::string text = w->text;
    // One star per character and not per byte, so a password with accents does not look longer
    // than it is. The stored text is not changed.
    if (w->style & ES_PASSWORD)
        text = std::string(ToU32(text).size(), '*');
    // Ampersands in an edit are ordinary text, not marks for an underlined shortcut letter.
    UINT format = DT_NOPREFIX;
    if (w->style & ES_MULTILINE) {
        format |= DT_WORDBREAK | DT_EDITCONTROL;
        inner.top += 1;
    } else {
        format |= DT_SINGLELINE | DT_VCENTER;
    }
    if (w->style & ES_CENTER)
        format |= DT_CENTER;
    else if (w->style & ES_RIGHT)
        format |= DT_RIGHT;
    PaintText(dc, text, inner, format);
}

// Handles one message for an edit. User input (WM_CHAR and the Delete key) and EM_REPLACESEL all
// change the text through EditReplaceSelection, whose last argument tells them apart; WM_SETTEXT
// stores its text directly.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<EditState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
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
        // Zero asks for the largest limit rather than for no text at all. Text already in the edit
        // is not shortened.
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
        // A negative start removes the selection and leaves the caret at the old end, whatever the
        // second value says.
        if (a < 0) {
            s->selStart = s->selEnd = std::clamp(s->selEnd, 0, len);
            return 0;
        }
        // A negative end stands for the end of the text, so the pair 0 and -1 selects everything.
        // On a text of 5 characters that gives 0 and 5.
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
        // The return value has 16 bits for each end, so an offset of 70000 comes back as 4464; the
        // two optional output values carry the full numbers.
        return MAKELONG(std::min(s->selStart, s->selEnd), std::max(s->selStart, s->selEnd));
    case EM_REPLACESEL:
        EditReplaceSelection(hwnd, ToU32(TextArg(lParam)), false);
        return 0;
    case EM_GETLINECOUNT: {
        // An empty text counts as one line and "a\nb" as two. Lines made by word wrapping are not
        // counted.
        int lines = 1;
        for (char c : w->text)
            lines += c == '\n';
        return lines;
    }
    // Edits keep no history, so undo is reported as unavailable and asking for it changes nothing.
    case EM_CANUNDO:
    case EM_UNDO:
        return FALSE;
    case WM_CHAR: {
        if (!IsWindowEnabled(hwnd) || (w->style & ES_READONLY))
            return 0;
        const char32_t c = static_cast<char32_t>(wParam);
        if (c == VK_BACK) {
            // With only a caret, Backspace first selects the character before it and then deletes
            // like any selection: a caret at 3 becomes 2 to 3. At offset 0 nothing is selected and
            // nothing happens.
            if (s->selStart == s->selEnd && s->selStart > 0)
                s->selStart -= 1;
            if (s->selStart != s->selEnd)
                EditReplaceSelection(hwnd, U"", true);
            return 0;
        }
        // Enter in a single-line edit adds no text. In a multi-line one it arrives as a carriage
        // return and is stored as a line feed, the character EM_GETLINECOUNT counts.
        if (c == VK_RETURN && !(w->style & ES_MULTILINE))
            return 0;
        // Drops the remaining control characters, such as those sent by Ctrl with a letter, and
        // keeps tab and line ends.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return 0;
        EditReplaceSelection(hwnd, std::u32string(1, c == '\r' ? U'\n' : c), true);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_DELETE && IsWindowEnabled(hwnd) && !(w->style & ES_READONLY)) {
            // The mirror of Backspace: with only a caret the selection grows one character
            // forward, unless the caret is at the end of the text.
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
        // Only a multi-line edit that wants Enter claims all keys. Other edits leave Enter and Tab
        // to the dialog.
        if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ENABLE:
        MarkInvalid(w);
        return 0;
    case WM_PAINT:
        // Read-only and disabled edits are coloured as statics.
        PaintControl(hwnd, (w->style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintEdit(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Statics ---

struct StaticState : ControlState {
    // As with buttons, the handles are borrowed and the setting messages return the previous one.
    HANDLE icon = nullptr;
    HANDLE bitmap = nullptr;
};

// Text, rectangles and frames, bitmaps and the places of icons.
void PaintStatic(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    auto* s = StateOf<StaticState>(hwnd);
    if (!w || !s)
        return;
    RECT r = client;
    const DWORD type = w->style & SS_TYPEMASK;
    auto solid = [&](int color) { FillRect(dc, &r, GetSysColorBrush(color)); };
    auto frame = [&](int color) { FrameRect(dc, &r, GetSysColorBrush(color)); };
    // Rectangles, frames and etched lines are drawn in fixed system colours and return before the
    // background is filled, so the parent's brush has no effect on them.
    switch (type) {
    case SS_BLACKRECT: solid(COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: solid(COLOR_BTNSHADOW); return;
    case SS_WHITERECT: solid(COLOR_WINDOW); return;
    case SS_BLACKFRAME: frame(COLOR_WINDOWFRAME); return;
    case SS_GRAYFRAME: frame(COLOR_BTNSHADOW); return;
    case SS_WHITEFRAME: frame(COLOR_WINDOW); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    default: break;
    }
    FillRect(dc, &r, brush);
    // BF_ADJUST shrinks r by the edge just drawn, which keeps the bitmap or text that follows
    // inside it.
    if (w->style & SS_SUNKEN)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (type == SS_BITMAP) {
        PaintBitmap(dc, static_cast<HBITMAP>(s->bitmap), r, (w->style & SS_CENTERIMAGE) != 0);
        return;
    }
    if (type == SS_ICON) {
        if (s->icon)
            PaintIconPlaceholder(dc, r);
        return;
    }
    // Text wraps and expands tabs by default. The simple and no-wrap types replace this format
    // altogether, while centre and right only add to it.
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
        format = DT_SINGLELINE;
    // For text this style means one line centred vertically. DT_VCENTER works only together with
    // DT_SINGLELINE, so word breaking has to be taken out.
    if (w->style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (w->style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // The ellipsis kinds share a two-bit field and SS_WORDELLIPSIS has both bits set, so it serves
    // as the mask. Testing for the SS_ENDELLIPSIS bit alone would also match the word kind.
    if ((w->style & SS_WORDELLIPSIS) == SS_ENDELLIPSIS)
        format |= DT_END_ELLIPSIS;
    PaintText(dc, w->text, r, format);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<StaticState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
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
        // Here any type other than IMAGE_BITMAP goes to the icon slot, the reverse of a button's
        // choice. STM_SETICON and STM_SETIMAGE therefore share one icon.
        HANDLE& slot = wParam == IMAGE_BITMAP ? s->bitmap : s->icon;
        HANDLE old = slot;
        slot = reinterpret_cast<HANDLE>(lParam);
        MarkInvalid(w);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(wParam == IMAGE_BITMAP ? s->bitmap : s->icon);
    case WM_LBUTTONUP:
        // Clicks reach the parent only from statics that ask for it with SS_NOTIFY.
        if (w->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSTATIC,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintStatic(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// --- Combo boxes and list boxes share their item lists ---

struct ListItem {
    std::string text;
    // A value of the program's own, stored and returned as it is. New items start with 0.
    LPARAM data = 0;
};

// Returns the index of the first match or -1. Case is ignored both for whole texts and for
// beginnings.
int FindItem(const std::vector<ListItem>& items, int start, const std::string& text, bool exact)
{
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return -1;
    // The search begins after 'start' and wraps, so 'start' itself is compared last.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    // With 4 items and a start of 1 the order is 2, 3, 0, 1. A start of 3 gives a first index of
    // 4, which the remainder turns into 0, and a start of -1 searches from the top.
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (exact ? EqualsNoCase(items[i].text, text) : StartsWithNoCase(items[i].text, text))
            return i;
    }
    return -1;
}

// Inserts an item at 'pos'; a selection at or after it moves down with it.
void InsertListItem(std::vector<ListItem>& items, int& sel, int pos, const std::string& text)
{
    // The position has to lie between 0 and the item count; callers check that. A selection of 2
    // becomes 3 when something goes in at 2, and -1 stays -1.
    items.insert(items.begin() + pos, ListItem{text, 0});
    if (sel >= pos)
        ++sel;
}

// Finds the first item that sorts after the text, so equal texts keep the order they were added
// in: "pear" goes behind an existing "Pear". The answer makes sense only while the list is already
// in order.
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
    // -1 when nothing is selected, otherwise a valid index into items. Code that removes items has
    // to keep this true, because WM_GETTEXT indexes with it after checking only the sign.
    int sel = -1;
    // Null for a drop-down list, which has no edit child. Many messages choose between edit text
    // and selected item by this.
    HWND edit = nullptr;
    bool dropped = false;
    int quiet = 0;  // the combo itself is changing its edit text
};

// Setting the edit's text makes it send EN_UPDATE and EN_CHANGE to the combo at once. The raised
// counter stops ComboProc from passing them on as if the user had typed, and being a counter it
// stands nested calls.
void ComboSetEditText(HWND edit, ComboState& s, const std::string& text)
{
    if (!edit)
        return;
    ++s.quiet;
    SetWindowText(edit, text.c_str());
    // The state is looked up again through the edit's parent, since s may be gone once the
    // handlers have run.
    if (auto* again = StateOf<ComboState>(GetParent(edit)))
        --again->quiet;
}

// The closed combo box is a field of one line with its drop-down button; a template's
// height includes the list, which shows only when dropped.
constexpr int kComboFieldHeight = 21;
constexpr int kComboButtonWidth = 17;

// Where the edit of a combo box with one sits: inside the field's frame, left of the button.
RECT ComboEditRect(int cx, int cy)
{
    // A combo 100 wide and 200 high gets an edit from (2, 2) to (83, 19): 100 - 17 across and 21 -
    // 2 down. The max calls keep a very small combo from producing an inside-out rectangle.
    const int h = std::min(cy, kComboFieldHeight);
    return RECT{2, 2, std::max(cx - kComboButtonWidth, 2), std::max(h - 2, 2)};
}

void PaintCombo(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    auto* s = StateOf<ComboState>(hwnd);
    if (!w || !s)
        return;
    const int fieldHeight = std::min<int>(client.bottom - client.top, kComboFieldHeight);
    const RECT field{client.left, client.top, client.right, client.top + fieldHeight};
    RECT inner = PaintField(dc, field, brush, true);
    // The max keeps the button within the field when the combo is narrower than the button.
    RECT button{std::max(inner.left, inner.right - kComboButtonWidth + 2), inner.top, inner.right, inner.bottom};
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | ((w->style & WS_DISABLED) ? DFCS_INACTIVE : 0) | (s->dropped ? DFCS_PUSHED : 0));
    // With an edit child the text is that window's to paint; a drop-down list paints its selected
    // item here.
    if (!s->edit && s->sel >= 0 && s->sel < static_cast<int>(s->items.size())) {
        RECT text{inner.left + 2, inner.top, button.left - 1, inner.bottom};
        PaintText(dc, s->items[s->sel].text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // The list uses the part of the window below the field, so a combo no taller than its field
    // shows none even when dropped.
    if (!s->dropped || client.bottom <= field.bottom)
        return;
    // The dropped list below the field, as far as the window reaches.
    const RECT list{client.left, field.bottom, client.right, client.bottom};
    RECT rows = PaintField(dc, list, GetSysColorBrush(COLOR_WINDOW), true);
    std::vector<PaintRow> items;
    for (size_t i = 0; i < s->items.size(); ++i)
        items.push_back(PaintRow{{s->items[i].text}, static_cast<int>(i) == s->sel, GetTextColor(dc), CLR_INVALID, 0});
    PaintRows(dc, rows, TextRowHeight(dc), {}, items);
}

// Handles one message for a combo box and also receives its edit child's notifications through
// WM_COMMAND. Selections set by message raise no CBN_SELCHANGE; ComboUserSelect sends that for the
// user's picks.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ComboState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = static_cast<int>(s->items.size());
    switch (msg) {
    case WM_CREATE: {
        // The low two bits hold the combo kind. Only the simple and drop-down kinds get an edit; a
        // drop-down list keeps the pointer null.
        const DWORD type = w->style & 3;
        if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
            const int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
            const RECT r = ComboEditRect(cx, cy);
            HWND edit = CreateWindowEx(0, WC_EDIT, w->text.c_str(),
                                       WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (w->style & WS_DISABLED), r.left,
                                       r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(ORV_COMBO_EDIT_ID)),
                                       w->instance, nullptr);
            // Creating a window runs other procedures, so the state is fetched again. Until the
            // handle is stored here, WM_COMMAND does not recognise the edit and ignores what it
            // sends during its creation.
            if (auto* again = StateOf<ComboState>(hwnd))
                again->edit = edit;
        }
        return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const std::string text = TextArg(lParam);
        int pos = count;
        // Sorting applies to CB_ADDSTRING alone. CB_INSERTSTRING takes the place it is given,
        // appends for a negative index or one equal to the count, and fails beyond that.
        if (msg == CB_ADDSTRING && (w->style & CBS_SORT))
            pos = SortedPosition(s->items, text);
        if (const int at = static_cast<int>(static_cast<LONG>(wParam)); msg == CB_INSERTSTRING && at >= 0) {
            if (at > count)
                return CB_ERR;
            pos = at;
        }
        InsertListItem(s->items, s->sel, pos, text);
        MarkInvalid(w);
        return pos;
    }
    case CB_DELETESTRING: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        if (i < 0 || i >= count)
            return CB_ERR;
        s->items.erase(s->items.begin() + i);
        // Keeps the selection index in step with the shorter list. The edit's text is left as it
        // was.
        s->sel = PositionAfterErase(s->sel, i);
        MarkInvalid(w);
        return count - 1;
    }
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return s->sel;
    case CB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<LONG>(wParam));
        // An index outside the list, the customary -1 included, clears selection and edit text and
        // still returns CB_ERR, so that result is not a sign that nothing was done.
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
        // The size passed is the text's own length plus its terminator, so the caller's buffer has
        // to be that large; CB_GETLBTEXTLEN gives the length in bytes.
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
        // Calls this procedure directly to share the CB_SETCURSEL work, so a procedure placed over
        // the combo's own does not see a separate CB_SETCURSEL.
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
        // Parents hear of real changes only: showing a list that is already dropped sends nothing.
        // The flag is set first, so a handler asking for CB_GETDROPPEDSTATE gets the new answer.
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
        // Both ends are packed into lParam as 16-bit halves. Going through SHORT turns 0xFFFF into
        // -1, which EM_SETSEL understands as the end of the text or, for the start, as no
        // selection.
        SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                    static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
        return TRUE;
    case WM_SETTEXT:
        if (s->edit) {
            // Changes the edit text only; the selected index stays where it was even if the text
            // names another item.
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
        // The second half of the test matters for a drop-down list: its edit is null and would
        // otherwise equal a null lParam, as in the message ComboUserSelect sends.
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
                // Losing the focus closes the list, and the parent hears of the closing before it
                // hears of the lost focus.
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
        // The edit takes the focus on, and its EN_SETFOCUS returns through WM_COMMAND as
        // CBN_SETFOCUS. Notifying here as well would tell the parent twice.
        if (s->edit)
            SetFocus(s->edit);
        else
            NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit, the combo itself loses the focus as soon as it passes it to the edit, so
        // that is not reported; the edit's EN_KILLFOCUS stands for the real loss.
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
        if (s->edit) {
            // The new width and height come packed in lParam, and the same function as at creation
            // places the edit, so both agree.
            const RECT r = ComboEditRect(LOWORD(lParam), HIWORD(lParam));
            SetWindowPos(s->edit, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        PaintControl(hwnd, s->edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintCombo(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

struct ListBoxState : ControlState {
    std::vector<ListItem> items;
    // Runs parallel to items with the same length, so an insertion or removal in one must be made
    // in the other at the same index. It is maintained for single-selection boxes too, but read
    // only for multiple ones.
    std::vector<bool> selected;  // multiple-selection boxes
    // The selected item or -1. In a multiple-selection box it is the item last touched, and the
    // selected flags say what is chosen.
    int sel = -1;
    // Index of the first item painted.
    int top = 0;
};

bool MultiSelect(Window* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void PaintListBox(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    auto* s = StateOf<ListBoxState>(hwnd);
    if (!w || !s)
        return;
    const RECT inner = PaintField(dc, client, brush, HasFrame(w));
    const bool multi = MultiSelect(w);
    std::vector<PaintRow> rows;
    // Rows above the top index are left out, so the first row handed to PaintRows is the one at
    // the top of the box.
    for (size_t i = std::max(s->top, 0); i < s->items.size(); ++i) {
        const bool selected = multi ? (i < s->selected.size() && s->selected[i]) : static_cast<int>(i) == s->sel;
        rows.push_back(PaintRow{{s->items[i].text}, selected, GetTextColor(dc), CLR_INVALID, 0});
    }
    PaintRows(dc, inner, TextRowHeight(dc), {}, rows);
}

// Handles one message for a list box. Setting a selection by message does not notify the parent;
// ListBoxUserSelect does so for the user's clicks.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ListBoxState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = static_cast<int>(s->items.size());
    // Most messages carry the item index in wParam. LB_SETSEL has a flag there and its index in
    // lParam, and LB_GETSELITEMS passes the room in the caller's array.
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_CREATE:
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
        InsertListItem(s->items, s->sel, pos, text);
        s->selected.insert(s->selected.begin() + pos, false);
        MarkInvalid(w);
        return pos;
    }
    case LB_DELETESTRING:
        if (index < 0 || index >= count)
            return LB_ERR;
        s->items.erase(s->items.begin() + index);
        s->selected.erase(s->selected.begin() + index);
        s->sel = PositionAfterErase(s->sel, index);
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
        // Both -1 and an index past the end clear the selection. LB_ERR is itself -1, so clearing
        // on purpose and failing return the same number.
        s->sel = (index >= 0 && index < count) ? index : -1;
        MarkInvalid(w);
        return index >= count ? LB_ERR : s->sel;
    case LB_SETSEL: {
        if (!MultiSelect(w))
            return LB_ERR;
        const int i = static_cast<int>(lParam);
        // -1 selects or clears all items at once and leaves sel alone, as no single item was
        // touched.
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
        // Writes the selected indices in ascending order and stops when the array is full: items
        // 1, 4 and 6 with room for 2 give 1 and 4.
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
        // A multiple-selection box refuses this message even when a matching item exists.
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
        // The max lets index 0 pass for an empty list, so going back to the top does not fail
        // there.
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
        PaintControl(hwnd, WM_CTLCOLORLISTBOX,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintListBox(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Arrow buttons at both ends and the thumb at its position in the trough.
void PaintScrollBar(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    const bool vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    FillRect(dc, &client, brush);
    // Lengths are taken along and across the bar, so the arithmetic below serves both directions
    // and only the rectangles differ.
    const int along = vertical ? client.bottom - client.top : client.right - client.left;
    const int across = vertical ? client.right - client.left : client.bottom - client.top;
    // Arrows are square, but on a short bar they share the length: 20 long and 16 across gives two
    // arrows of 10 and no trough.
    const int arrow = std::min(across, along / 2);
    RECT first = client, second = client;
    if (vertical) {
        first.bottom = first.top + arrow;
        second.top = second.bottom - arrow;
    } else {
        first.right = first.left + arrow;
        second.left = second.right - arrow;
    }
    DrawFrameControl(dc, &first, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &second, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_CTL, &si);
    const int trough = along - 2 * arrow;
    const int span = si.nMax - si.nMin + 1;
    if (trough <= 0 || span <= 0)
        return;
    // The thumb covers the same share of the trough as a page does of the range: a trough of 168,
    // values 0 to 99 and a page of 10 give 16 pixels. Without a page it is as long as the bar is
    // wide. The wide multiplication avoids overflow with large ranges.
    const int thumb = std::max(8, si.nPage ? static_cast<int>(static_cast<long long>(trough) * si.nPage / span) : across);
    // When the thumb has no room to move, the bar shows its arrows alone.
    if (thumb >= trough)
        return;
    // The last reachable position lies a page before the end: 100 values with a page of 10 leave
    // 90 steps. At least 1 is kept, since the next line divides by it.
    const int range = std::max(1, span - static_cast<int>(std::max<UINT>(si.nPage, 1)));
    // With arrows of 16, the trough of 168 and the thumb of 16, position 45 of 90 lands at 16 +
    // 152 * 45 / 90 = 92. Position 90 gives 168, where the thumb just touches the far arrow of a
    // bar 200 long.
    const int at = arrow + static_cast<int>(static_cast<long long>(trough - thumb) * std::clamp(si.nPos - si.nMin, 0, range) / range);
    RECT box = client;
    if (vertical) {
        box.top = client.top + at;
        box.bottom = box.top + thumb;
    } else {
        box.left = client.left + at;
        box.right = box.left + thumb;
    }
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// Keeps no state of its own: position, range and page live behind the SB_CTL scroll functions, and
// these messages pass their parameters on to them. None of them sends a scroll message to the
// parent from here.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSCROLLBAR,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintScrollBar(hwnd, dc, client, brush); });
        return 0;
    case SBM_SETPOS:
        return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE: {
        // The message answers with the previous position, so it is read before the new range can
        // move it.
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

// The stand-in of an ActiveX control nobody created: a framed box with its class id.
LRESULT CALLBACK ActiveXSiteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PaintControl(hwnd, WM_CTLCOLORSTATIC, [hwnd](HDC dc, const RECT& client, HBRUSH) {
        // The window is looked up inside the callback, when painting really happens, and nothing
        // is drawn if it is gone.
        Window* w = Find(hwnd);
        if (!w)
            return;
        RECT r = client;
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        InflateRect(&r, -4, -4);
        PaintText(dc, w->text, r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    });
    return 0;
}

}  // namespace

// Ties each class name to its procedure and kind. The kind is what UncheckGroup, BeginUserEdit and
// ScrollBarUserScroll test, so a control needs its class registered here before windows of it are
// created.
void RegisterControlClasses()
{
    RegisterBuiltInClass(WC_BUTTON, ButtonProc, ControlKind::Button);
    RegisterBuiltInClass(WC_EDIT, EditProc, ControlKind::Edit);
    RegisterBuiltInClass(WC_STATIC, StaticProc, ControlKind::Static);
    RegisterBuiltInClass(WC_COMBOBOX, ComboProc, ControlKind::ComboBox);
    RegisterBuiltInClass(WC_LISTBOX, ListBoxProc, ControlKind::ListBox);
    RegisterBuiltInClass(WC_SCROLLBAR, ScrollBarProc, ControlKind::ScrollBar);
    RegisterBuiltInClass("AtlAxWin", ActiveXSiteProc, ControlKind::ActiveXSite);
}

// --- What the user's clicks and keys do ---

namespace {

// An edit the user may type into, given the focus and, for 'replaceAll', all of its text
// selected. False when the user could not type there (disabled, hidden, read-only).
bool BeginUserEdit(HWND edit, bool replaceAll)
{
    Window* w = Find(edit);
    if (!w || w->cls->kind != ControlKind::Edit || !IsWindowEnabled(edit) || !IsWindowVisible(edit) ||
        (w->style & ES_READONLY))
        return false;
    if (GetFocus() != edit)
        SetFocus(edit);
    // Selecting everything makes the first typed character or the paste replace the old text.
    if (replaceAll)
        SendMessage(edit, EM_SETSEL, 0, -1);
    return true;
}

}  // namespace

// Sends the text as one WM_CHAR per character, so filters, limit and notifications apply to each.
// A refused character does not stop the rest: "12a3" into an empty number edit leaves "123" and
// returns false.
bool EditUserType(HWND edit, const std::string& text, bool replaceAll)
{
    if (!BeginUserEdit(edit, replaceAll))
        return false;
    bool all = true;
    for (char32_t c : ToU32(text)) {
        // The parent's handler for an earlier character may have destroyed the edit; the rest of
        // the text then has nowhere to go.
        if (!IsWindow(edit))
            return false;
        const std::string before = Find(edit)->text;
        const LRESULT selection = SendMessage(edit, EM_GETSEL, 0, 0);
        SendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
        // Refused (limit, number-only) when neither the text nor the selection moved: a key
        // that replaces a selection by the same text ("4" over "4") is taken.
        if (Window* again = Find(edit); !again || (again->text == before && SendMessage(edit, EM_GETSEL, 0, 0) == selection))
            all = false;
    }
    return all;
}

// A paste is one replacement, with one pair of change notifications, and is taken whole or not at
// all: "12a3" into a number edit adds nothing, unlike typing it.
bool EditUserPaste(HWND edit, const std::string& text, bool replaceAll)
{
    if (!BeginUserEdit(edit, replaceAll))
        return false;
    return EditReplaceSelection(edit, ToU32(text), true);
}

bool ComboUserSelect(HWND combo, int index, bool dropDown)
{
    auto* s = StateOf<ComboState>(combo);
    if (!s || !IsWindowEnabled(combo) || !IsWindowVisible(combo) || index < 0 ||
        index >= static_cast<int>(s->items.size()))
        return false;
    // Focus on the combo's own edit counts as focus on the combo, so it is not moved and no extra
    // focus notifications arise.
    if (GetFocus() != combo && (!s->edit || GetFocus() != s->edit))
        SetFocus(combo);
    if (dropDown)
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Focus and drop-down handlers have run by now and may have destroyed the combo, so the old
    // pointer is not used again.
    s = StateOf<ComboState>(combo);
    if (!s)
        return false;
    // Compared before CB_SETCURSEL overwrites the old index.
    const bool changed = s->sel != index;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Closing comes before the selection is reported, so a full pick is heard as CBN_DROPDOWN,
    // CBN_CLOSEUP, CBN_SELCHANGE and CBN_SELENDOK.
    if (dropDown)
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // The list part tells the box first, by a command message, as a real one does; a box
    // that keeps its own record of the selection learns of the pick there.
    if ((changed || dropDown) && IsWindow(combo))
        SendMessage(combo, WM_COMMAND, MAKEWPARAM(ORV_COMBO_LIST_ID, LBN_SELCHANGE), 0);
    // Picking the current item again is reported only when the list was dropped for it; without
    // dropping, nothing has changed and the parent hears nothing.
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
    // Both pointers are fetched again because the focus change runs handlers that may destroy the
    // list box.
    if ((w = Find(list)) == nullptr || (s = StateOf<ListBoxState>(list)) == nullptr)
        return false;
    // In a multiple-selection box a click toggles its item and leaves the others as they are; in a
    // single one moving sel is the whole change.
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
    // Only the thumb codes carry a position, so only they move the bar here. For line and page
    // steps the parent is told and sets the new position itself.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        SetScrollPos(bar, SB_CTL, pos, TRUE);
    const UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The parent gets the code and position in wParam and the bar's handle in lParam, which tells
    // it the message came from a control. The position has 16 bits there, while SetScrollPos above
    // took it in full.
    SendMessage(w->parent, msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
    return true;
}

}  // namespace orvplat::detail
