// The test program as the module, with the module-wide objects the transmitter's document
// expects.
#include "framework/resources/resourcemanager.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

OrvFDT::ResourceManager g_ResourceManager;
