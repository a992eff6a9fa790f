// What exists once per module: the resource manager, the COM module, and the registration of
// the module's classes with their registry scripts.
#pragma once

#include "framework/resources/resourcemanager.h"
#include "orvfdtqlm730.h"
#include "platform/com/atlmodule.h"

extern OrvFDT::ResourceManager g_ResourceManager;
extern CComModule _Module;

// Runs a class's registry script with the module's replacements (class id, the two ProgIDs,
// the module's type library, the threading model).
HRESULT QLM730UpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId, BOOL bRegister);
