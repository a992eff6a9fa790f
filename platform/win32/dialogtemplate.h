// A dialog template as the resource files hold it: the dialog's styles, font and size in
// dialog units, and its items in template order (which is also tab and z-order; WS_GROUP
// starts a group, as radio-button exchange needs).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace orvplat {

struct DialogItem {
    std::string className;  // "button", "edit", "SysTreeView32", ... or "ActiveX"
    std::string clsid;      // for ActiveX items: the control's class id
    int id = 0;
    std::string text;
    DWORD style = 0;        // WS_CHILD is always added; WS_VISIBLE unless the item is hidden
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int line = 0;           // line in the resource file, for messages
    // A combo box's list as the template gives it (the dialog's init data), in order; the
    // dialog adds the entries when it creates the box, before WM_INITDIALOG.
    std::vector<std::string> entries;
};

struct DialogTemplate {
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    std::string className;   // empty: the dialog class
    std::string fontFace = "Microsoft Sans Serif";
    int pointSize = 8;
    std::vector<DialogItem> items;
    std::string source;      // resource file
    int line = 0;
};

}  // namespace orvplat
