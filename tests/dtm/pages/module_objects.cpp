// The device module's pages, its main presentation object's class and its document run in this
// program as well: the module-wide objects their sources expect, with this program as the
// module.
#include "dtm/core/QLM730Module.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

OrvFDT::ResourceManager g_ResourceManager;
CComModule _Module;
