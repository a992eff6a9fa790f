/*
 * Expands the module anchor macro once for these tests.
 */
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();
