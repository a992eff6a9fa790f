/*
 * Holds menus in a global table and runs popup menus without drawing them. A menu handle is a
 * number that keys the table, and an item refers to its submenu by handle, so each step down a
 * menu tree is a fresh lookup. Most item calls go through Locate, which finds an item by position
 * or by command. TrackPopupMenu lets the owner update the menu, flattens the tree into a list for
 * the user agent, checks the answer against the menu, and then returns or posts the command.
 */
#include "platform/win32/menu.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window_internal.h"

namespace {

// An item is either a command with an id or, with MF_POPUP, a link to a submenu with id left at 0.
struct MenuItem {
    UINT id = 0;
    std::string text;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    HMENU popup = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
    MENUINFO info{};
    bool popup = false;
};

std::map<uintptr_t, Menu>& Menus()
{
    // Allocated once and never deleted, so menu calls made while static objects are being
    // destroyed still find the table.
    static auto* menus = new std::map<uintptr_t, Menu>();
    return *menus;
}

// Only ever counts up, so the handle of a destroyed menu does not come to mean a newer one.
uintptr_t g_nextMenu = 0x70000;

// The pointer stays good while other menus are created or destroyed, since map nodes do not move;
// it ends when this menu itself is erased.
Menu* Find(HMENU h)
{
    auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
    return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    const uintptr_t id = g_nextMenu++;
    Menu m;
    m.popup = popup;
    m.info.cbSize = sizeof(MENUINFO);
    Menus()[id] = m;
    return reinterpret_cast<HMENU>(id);
}

// Finds an item by command (searching submenus) or by position.
MenuItem* Locate(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr)
{
    // The returned pointer leads into the menu's item vector, so inserting or erasing items there
    // invalidates it. Owner and index are written only when an item is found.
    Menu* m = Find(menu);
    if (!m)
        return nullptr;
    // A position counts within this menu alone; submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = item;
        return &m->items[item];
    }
    // Depth-first search in which the first match wins. Submenu entries and separators are skipped
    // as matches, so their id of 0 cannot be taken for a command.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = i;
            return &it;
        }
        if (it.popup) {
            if (MenuItem* sub = Locate(it.popup, item, flags, owner, index))
                return sub;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem it;
    // Only state and kind bits are stored. Lookup bits such as MF_BYPOSITION belong to the call,
    // not to the item.
    it.flags = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
    // One argument carries two meanings: a submenu handle with MF_POPUP, a command id without it.
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = static_cast<UINT>(idOrPopup);
    if (text && !(flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)))
        it.text = text;
    return it;
}

void Build(HMENU menu, const std::vector<orvplat::MenuTemplateItem>& items)
{
    for (const auto& t : items) {
        if (t.separator) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = (t.checked ? MF_CHECKED : 0) | (t.grayed ? MF_GRAYED : 0);
        if (t.popup) {
            HMENU sub = CreatePopupMenu();
            // The submenu is filled first and attached afterwards. It must already exist when
            // attached, because AppendMenu refuses an unknown popup handle.
            Build(sub, t.items);
            AppendMenu(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        } else {
            AppendMenu(menu, flags | MF_STRING, t.id, t.text.c_str());
        }
    }
}

// Lists each item directly before the contents of its submenu, with the nesting in depth: File
// (0), Open (1), Edit (0).
void Flatten(HMENU menu, int depth, std::vector<orvplat::MenuItemView>& out)
{
    Menu* m = Find(menu);
    if (!m)
        return;
    for (const MenuItem& it : m->items) {
        orvplat::MenuItemView v;
        v.id = it.id;
        v.text = it.text;
        v.checked = (it.flags & MF_CHECKED) != 0;
        v.enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        v.separator = (it.flags & MF_SEPARATOR) != 0;
        v.popup = it.popup != nullptr;
        v.depth = depth;
        out.push_back(v);
        if (it.popup)
            Flatten(it.popup, depth + 1, out);
    }
}

bool IsChoosable(HMENU menu, UINT id)
{
    // Flattens the menu anew, so the choice is judged by the item states at this moment and not by
    // the list the user agent was given.
    std::vector<orvplat::MenuItemView> items;
    Flatten(menu, 0, items);
    return std::any_of(items.begin(), items.end(), [id](const orvplat::MenuItemView& v) {
        return !v.separator && !v.popup && v.enabled && v.id == id;
    });
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    Menu* m = Find(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The submenu handles are copied out because erasing the menu frees its items. Erasing before
    // descending also ends the recursion if a submenu leads back here: the handle is no longer
    // found.
    std::vector<HMENU> subs;
    for (const MenuItem& it : m->items) {
        if (it.popup)
            subs.push_back(it.popup);
    }
    Menus().erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs)
        DestroyMenu(s);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    const orvplat::MenuTemplate* t = orvplat::FindMenuTemplate(instance, name);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    Build(menu, t->items);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* m = Find(menu);
    if (!m || ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* m = Find(menu);
    if (!m)
        return FALSE;
    // The end of the menu is the default place. Position -1 asks for it outright, and a larger
    // position is cut to it: 9 in a menu of three items inserts at 3.
    size_t index = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != static_cast<UINT>(-1))
            index = std::min<size_t>(position, m->items.size());
    } else {
        HMENU owner = nullptr;
        size_t at = 0;
        // The index counts within the owner's item list, so it is usable only if the command was
        // found in this very menu.
        if (Locate(menu, position, MF_BYCOMMAND, &owner, &at) && owner == menu)
            index = at;
    }
    m->items.insert(m->items.begin() + static_cast<long>(index), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // The item is rebuilt from the arguments, so an earlier check or gray mark is lost unless
    // flags carries it again.
    MenuItem* it = Locate(menu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    size_t index = 0;
    // A command may sit in a submenu, so the erase must use the owner Locate reports, not the menu
    // passed in. A removed submenu is only detached: its handle stays valid, and the caller can
    // attach it again or destroy it.
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    Menu* m = Find(owner);
    m->items.erase(m->items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    size_t index = 0;
    MenuItem* it = Locate(menu, position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // Read before the erase, which invalidates the item pointer. Unlike RemoveMenu, this also
    // destroys the submenu and everything below it.
    HMENU sub = it->popup;
    Find(owner)->items.erase(Find(owner)->items.begin() + static_cast<long>(index));
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = Find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[position];
    // A submenu entry has no command, so it answers the same -1 as a bad position.
    return it.popup ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    Menu* m = Find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    return m->items[position].popup;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = Locate(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (flags & MF_CHECKED) ? (it->flags | MF_CHECKED) : (it->flags & ~MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    bool found = false;
    // With first 10, last 12 and check 11, items 10 and 12 are cleared and 11 is checked. Ids
    // missing from the range are passed over.
    for (UINT i = first; i <= last; ++i) {
        if (MenuItem* it = Locate(menu, i, flags)) {
            it->flags = i == check ? (it->flags | MF_CHECKED) : (it->flags & ~MF_CHECKED);
            found = found || i == check;
        }
        // Leaves before the increment: if last is the largest UINT, i would wrap to 0 and the loop
        // condition would never fail.
        if (i == last)
            break;
    }
    return found ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = Locate(menu, item, flags);
    // -1 marks a missing item, since 0 already means that the item was enabled.
    if (!it)
        return -1;
    const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are cleared before the new ones are set. MF_ENABLED is 0, so passing it enables
    // the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = Locate(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT state = it->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
    if (it->popup) {
        // For a submenu the high byte holds its item count.
        state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it->popup)) << 8);
    }
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    MenuItem* it = Locate(menu, item, flags);
    if (!it)
        return 0;
    // Without a usable buffer the answer is the text length, not counting a terminator.
    if (!buffer || size <= 0)
        return static_cast<int>(it->text.size());
    return orvplat::detail::CopyTextOut(it->text, buffer, size);
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info)
{
    Menu* m = Find(menu);
    if (!m || !info)
        return FALSE;
    // Only the fields named in fMask are taken over; the others keep their earlier values.
    if (info->fMask & MIM_BACKGROUND)
        m->info.hbrBack = info->hbrBack;
    if (info->fMask & MIM_MAXHEIGHT)
        m->info.cyMax = info->cyMax;
    if (info->fMask & MIM_HELPID)
        m->info.dwContextHelpID = info->dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        m->info.dwMenuData = info->dwMenuData;
    if (info->fMask & MIM_STYLE)
        m->info.dwStyle = info->dwStyle;
    // The same info, mask included, is handed down, so the change reaches submenus at every depth.
    if (info->fMask & MIM_APPLYTOSUBMENUS) {
        for (const MenuItem& it : m->items) {
            if (it.popup)
                SetMenuInfo(it.popup, info);
        }
    }
    return TRUE;
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info)
{
    Menu* m = Find(menu);
    if (!m || !info)
        return FALSE;
    // The stored record replaces the caller's whole structure, whatever the mask names; only the
    // caller's fMask is put back.
    const DWORD mask = info->fMask;
    *info = m->info;
    info->fMask = mask;
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*)
{
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!Find(menu) || !IsWindow(owner)) {
        SetLastError(Find(menu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!(flags & TPM_NONOTIFY)) {
        // Sent, not posted, so the owner can check, gray or add items before the list is made. Its
        // handler may also destroy the menu or the window, hence the second test of both.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        if (!Find(menu) || !IsWindow(owner))
            return FALSE;
    }
    orvplat::MenuChoiceRequest request;
    request.menu = menu;
    request.owner = owner;
    request.x = x;
    request.y = y;
    request.flags = flags;
    Flatten(menu, 0, request.items);
    // Stands in when no user agent is set, so a choice is always asked for in the same way.
    orvplat::UserAgent fallback;
    orvplat::UserAgent* agent = orvplat::GetUserAgent();
    UINT id = (agent ? agent : &fallback)->ChooseMenuItem(request);
    // The agent may answer with any number, so an id that is disabled or not in the menu is turned
    // into 0, meaning no choice.
    if (id && !IsChoosable(menu, id)) {
        orvplat::LogFormat("popup menu: choice %u is not an enabled command of the menu; nothing chosen", id);
        id = 0;
    }
    // The caller acts on the returned id itself, so no WM_COMMAND is posted in this case.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    // Posted, so the owner handles the command from its message queue and not inside this call.
    if (id)
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}
