// The test program is the module of the channel class it compiles: the channels it makes hold
// locks on this module object.
#include "platform/com/atlmodule.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

CComModule _Module;
