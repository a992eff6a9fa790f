// The device module's document runs in this program as well: the module-wide objects its
// sources expect, with this program as the module.
#include "framework/resources/resourcemanager.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

OrvFDT::ResourceManager g_ResourceManager;
