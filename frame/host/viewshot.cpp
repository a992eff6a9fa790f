/*
 * Locates the visible view window and reads back what it shows, either as a PNG or as text.
 * SaveViewPicture takes its target size from ViewExtent, which weighs the client area against both
 * scroll ranges. Nothing is kept between calls.
 */
#include "frame/host/viewshot.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/controls.h"

namespace orvframe {

namespace {

bool IsView(HWND hwnd)
{
    char cls[64] = {};
    ::GetClassName(hwnd, cls, sizeof cls);
    return std::strcmp(cls, kViewWindowClass) == 0 && ::IsWindowVisible(hwnd);
}

int ScrollExtent(HWND view, int bar)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(view, bar, &si) || si.nPage == 0)
        return 0;  // no bar: everything shows
    // Both ends of the range count, so nMin 0 and nMax 499 give 500.
    return si.nMax - si.nMin + 1;
}

}  // namespace

HWND FindShownView(HWND root)
{
    if (!root || !::IsWindow(root))
        return nullptr;
    if (IsView(root))
        return root;
    for (HWND child = ::GetWindow(root, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (HWND found = FindShownView(child))
            return found;
    return nullptr;
}

SIZE ViewExtent(HWND view)
{
    RECT client{};
    ::GetClientRect(view, &client);
    return SIZE{std::max<LONG>(client.right, ScrollExtent(view, SB_HORZ)),
                std::max<LONG>(client.bottom, ScrollExtent(view, SB_VERT))};
}

bool SaveViewPicture(HWND view, const std::string& path, std::string* error)
{
    if (!view || !::IsWindow(view)) {
        if (error)
            *error = "there is no view to show";
        return false;
    }
    RECT before{};
    ::GetWindowRect(view, &before);
    // MoveWindow places a child window in its parent's client coordinates, while GetWindowRect
    // answers in screen coordinates.
    POINT topLeft{before.left, before.top};
    ::ScreenToClient(::GetParent(view), &topLeft);
    const SIZE extent = ViewExtent(view);
    const bool resize = extent.cx != before.right - before.left || extent.cy != before.bottom - before.top;
    if (resize)
        ::MoveWindow(view, topLeft.x, topLeft.y, extent.cx, extent.cy, TRUE);
    const bool ok = orvplat::RenderWindowPng(view, path, error);
    // The old size goes back whether or not the picture succeeded, which is why ok is held until
    // afterwards.
    if (resize)
        ::MoveWindow(view, topLeft.x, topLeft.y, before.right - before.left, before.bottom - before.top, TRUE);
    return ok;
}

std::string ViewText(HWND view)
{
    const int n = ::GetWindowTextLength(view);
    if (n <= 0)
        return {};
    // One char more than the length leaves room for the terminating null. The length may be an
    // overestimate, so the resize below keeps just what was copied.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowText(view, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

}  // namespace orvframe
