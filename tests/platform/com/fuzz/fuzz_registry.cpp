// A registry file written by anyone: it is read, and a damaged one is refused, never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/com/registry.h"
#include "platform/win32/fileio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = "/tmp/orv-fuzz-registry-" + std::to_string(::getpid()) + ".reg";
    ::setenv("ORVPLAT_REGISTRY", file.c_str(), 1);
    orvplat::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> names;
    if (orvplat::RegSubKeyNames(HKEY_CLASSES_ROOT, "", names) == ERROR_SUCCESS)
        for (const std::string& n : names) {
            std::string v;
            orvplat::RegReadString(HKEY_CLASSES_ROOT, n, nullptr, v);
        }
    orvplat::RegWriteString(HKEY_CURRENT_USER, "Fuzz", "v", "x");
    return 0;
}
