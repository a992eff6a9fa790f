// What a presentation object's view shows, as the frame reads it: the view is the visible
// window of the framework's view class ("OrvFDTView") under the control's window; its picture
// covers the view's whole scroll extent, and its window text lists what it drew, one item a
// line.
#pragma once

#include <string>

#include "platform/win32/window.h"

namespace orvframe {

// The window class of the framework's views (their protocol with the frame).
inline constexpr const char* kViewWindowClass = "OrvFDTView";

// The first visible view window at or under 'root' (depth first), or null.
HWND FindShownView(HWND root);
// The size of everything the view can show: its client area, or its scroll extent when that
// is larger.
SIZE ViewExtent(HWND view);
// A PNG picture of the view's whole extent (the view is sized to it for the picture and put
// back); false and *error when it cannot be made or written.
bool SaveViewPicture(HWND view, const std::string& path, std::string* error);
// The view's window text.
std::string ViewText(HWND view);

}  // namespace orvframe
