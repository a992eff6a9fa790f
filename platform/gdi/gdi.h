// The drawing layer in one include: Win32 drawing, the class library's DC and objects,
// printing, GDI+ and the platform services around them. The print dialog is one of the
// class library's common dialogs (platform/mfc/commondialogs.h).
#pragma once

#include "platform/gdi/cdc.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/orvgdi.h"
#include "platform/gdi/wingdi.h"
