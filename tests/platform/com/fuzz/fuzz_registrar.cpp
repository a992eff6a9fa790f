// Registry scripts and registry files are outside input: neither may crash the registry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/com/registrar.h"
#include "platform/com/registry.h"
#include "platform/win32/fileio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id in the name keeps parallel fuzzing processes apart. The file is removed for
    // each input, so one run cannot influence the next.
    static const std::string file = "/tmp/orv-fuzz-registrar-" + std::to_string(::getpid()) + ".reg";
    ::setenv("ORVPLAT_REGISTRY", file.c_str(), 1);
    ::unlink(file.c_str());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The return value is ignored, as most inputs are malformed and only a crash counts.
    orvplat::RunRegistryScript(text, true, {{"CLASSID", "{11111111-2222-3333-4444-555555555555}"}, {"MODULE", "/x.so"}},
                               "fuzz.rgs");
    // The same text runs with the flag reversed, on whatever the first pass left behind.
    orvplat::RunRegistryScript(text, false, {{"CLASSID", "{11111111-2222-3333-4444-555555555555}"}, {"MODULE", "/x.so"}},
                               "fuzz.rgs");
    return 0;
}
