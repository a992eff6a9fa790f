#include "platform/com/moduledata.h"

#include <string>

namespace orvplat {

bool FindModuleData(HMODULE module, const char* kind, int id, std::string_view& out)
{
    const std::string name = std::string("orv_module_data_") + kind + "_" + std::to_string(id);
    FARPROC sym = GetProcAddress(module, name.c_str());
    if (!sym)
        return false;
    const void* address = reinterpret_cast<const void*>(sym);
    // A lookup through a module handle also searches the libraries it depends on.
    if (module && ModuleFromAddress(address) != module)
        return false;
    const OrvModuleData* block = static_cast<const OrvModuleData*>(address);
    out = std::string_view(reinterpret_cast<const char*>(block->data), block->size);
    return true;
}

}  // namespace orvplat
