// Data blocks a module carries for the platform, found from its module handle by kind and
// id: its type library (TYPELIB 1) and its registry scripts (REGISTRY 101...). The build
// generates them (tools/cmake/OrvCom.cmake) as exported symbols of the module.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/win32/module.h"

struct OrvModuleData {
    const char* kind;
    int id;
    const unsigned char* data;
    size_t size;
};

#define ORV_MODULE_DATA_NAME(kind, id) orv_module_data_##kind##_##id
#define ORV_MODULE_DATA(kind, id, bytes, size)                                           \
    extern "C" __attribute__((visibility("default"))) const OrvModuleData ORV_MODULE_DATA_NAME(kind, id) = { \
        #kind, id, bytes, size}

namespace orvplat {
// The block of that module (not of a library it depends on); false when it has none.
bool FindModuleData(HMODULE module, const char* kind, int id, std::string_view& out);
}  // namespace orvplat
