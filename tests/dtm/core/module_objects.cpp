// The device module's document and a copy of its settings presentation object run in this
// program as well: the module-wide objects their sources expect, with this program as the
// module.
#include "framework/resources/resourcemanager.h"
#include "platform/com/atlmodule.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

OrvFDT::ResourceManager g_ResourceManager;
CComModule _Module;
