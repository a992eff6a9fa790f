// CPoint, CSize and CRect under the class library's header name, with the window
// functions their callers use beside them.
#pragma once

#include "platform/win32/geometry.h"
#include "platform/win32/window.h"
