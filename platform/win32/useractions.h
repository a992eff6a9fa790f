// Acting as the user: each call changes a control the way a click or keystroke does and
// sends exactly the notifications that input sends, so tests and the frame's scripts
// drive pages through the same paths as a person would. A call answers false when the
// user could not do it: the control is hidden, it or a parent is disabled, an edit is
// read-only, or the parent vetoed the change.
#pragma once

#include <string>

#include "platform/win32/window.h"

namespace orvplat::user {

// Visible and enabled, with every parent.
bool CanReach(HWND control);

bool Focus(HWND control);
// Buttons (push, check box, radio), notifying statics; other windows get a click in the middle.
bool Click(HWND control);
bool Click(HWND dialog, int controlId);
// Focuses the edit, selects all and types one keystroke per character (one EN_CHANGE each).
bool Type(HWND edit, const std::string& text);
// Types at the caret without selecting first.
bool TypeMore(HWND edit, const std::string& text);
// Replaces the whole text in one change, as pasting over a selection does.
bool Paste(HWND edit, const std::string& text);
// Opens the list, picks the entry, closes it: CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE, CBN_SELENDOK.
bool SelectCombo(HWND combo, int index);
bool SelectComboText(HWND combo, const std::string& text);  // the entry equal to text, ignoring case
bool SelectListBox(HWND list, int index);
bool SelectListItem(HWND listView, int index);
bool SelectTreeItem(HWND tree, HTREEITEM item);
bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand = true);
// One click on a spin arrow moving the position by delta (UDN_DELTAPOS, buddy text, WM_VSCROLL).
bool Spin(HWND spin, int delta);
bool SetSlider(HWND slider, int pos);
bool PickDate(HWND picker, WORD year, WORD month, WORD day);
bool SelectTab(HWND tab, int index);
bool ClickToolbar(HWND toolbar, int commandId);
bool DropDownToolbar(HWND toolbar, int commandId);
bool Scroll(HWND scrollBar, int code, int pos);
bool MouseDown(HWND window, int x, int y);
bool MouseUp(HWND window, int x, int y);
bool MouseMove(HWND window, int x, int y);
// Return, Escape and Tab go to the dialog of the window as the dialog manager handles
// them; F1 asks for help on the window with the focus (WM_HELP); other keys are sent.
bool PressKey(HWND window, UINT virtualKey);
// The close box of a dialog or window.
bool Close(HWND window);

}  // namespace orvplat::user
