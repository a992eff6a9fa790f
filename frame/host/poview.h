// The window of a hosted presentation object as the frame's commands read and drive it: its
// navigation tree (every item with its depth, id, caption and icon), items found by id or
// caption and selected as a click does, and the controls of the shown page found by id or by
// their text. The frame knows only windows and their standard controls here, as a person at
// the screen does.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace orvframe {

struct TreeEntry {
    HTREEITEM item = nullptr;
    int depth = 0;
    int id = 0;  // the item data
    std::string caption;
    int image = -1;
    bool hasChildren = false;
    bool selected = false;
};

// The first tree view among the window's descendants, or null.
HWND FindTree(HWND window);
// Every item, depth first in the order shown.
std::vector<TreeEntry> ReadTree(HWND tree);
// The framework's tree icons by image index: group, page, item, level 4 to level 8.
std::string IconName(int image);
// The tree as text: "<indent><id> <caption> [<icon>]" per item, a "*" before the selected.
std::string TreeText(HWND tree);

// The item named by its id (digits) or caption (ignoring case), or null.
HTREEITEM FindItem(HWND tree, const std::string& name);

// A control the user can reach (shown, enabled with its parents) among the window's
// descendants, named by its id (digits, also negative) or its text (ignoring case, '&'
// ignored); the first in the window order. Null when there is none.
HWND FindControl(HWND window, const std::string& name);

// A toolbar button among the window's descendants, named by its caption (ignoring case):
// its toolbar and command id. False when there is none.
bool FindToolbarButton(HWND window, const std::string& caption, HWND& toolbar, int& command);

// The window's class name in lower case ("edit", "combobox", "systreeview32", ...).
std::string ClassOf(HWND window);

}  // namespace orvframe
