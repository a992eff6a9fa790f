// regsvr: registers or unregisters an in-process server module by calling its
// DllRegisterServer or DllUnregisterServer.
//
//   regsvr [/u] [/peruser] MODULE
//
// Exit codes: 0 done, 1 bad arguments, 3 the module cannot be loaded, 4 it lacks the entry
// point, 5 the entry point failed (its HRESULT is printed).
#include <cstdio>
#include <string>

#include "platform/com/cocreate.h"
#include "platform/com/registry.h"

namespace {

int Usage(FILE* to)
{
    std::fprintf(to,
                 "usage: regsvr [/u] [/peruser] MODULE\n"
                 "  /u        unregister instead of register\n"
                 "  /peruser  register for the current user only (HKEY_CURRENT_USER\\Software\\Classes)\n"
                 "The registry file is $ORVPLAT_REGISTRY, else the per-user default.\n");
    return to == stdout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool perUser = false;
    std::string module;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "/u" || a == "-u" || a == "/U")
            unregister = true;
        else if (a == "/peruser" || a == "--per-user")
            perUser = true;
        else if (a == "/?" || a == "-h" || a == "--help")
            return Usage(stdout);
        else if (a.size() > 1 && a[0] == '-')  // a leading slash starts a path here
            return std::fprintf(stderr, "regsvr: unknown option %s\n", a.c_str()), Usage(stderr);
        else if (module.empty())
            module = a;
        else
            return Usage(stderr);
    }
    if (module.empty())
        return Usage(stderr);

    AtlSetPerUserRegistration(perUser);
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    HMODULE h = LoadLibrary(module.c_str());
    if (!h) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", module.c_str(), GetLastLoadError());
        return 3;
    }
    auto fn = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, entry));
    if (!fn) {
        std::fprintf(stderr, "regsvr: %s has no entry point %s\n", module.c_str(), entry);
        FreeLibrary(h);
        return 4;
    }
    orvplat::SetErrorMessage("");
    const HRESULT hr = fn();
    const std::string detail = orvplat::ErrorMessage();
    FreeLibrary(h);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: %s%s%s\n", entry, module.c_str(), orvplat::HResultText(hr).c_str(),
                     detail.empty() ? "" : ": ", detail.c_str());
        return 5;
    }
    std::printf("regsvr: %s in %s succeeded (registry %s)\n", entry, module.c_str(),
                orvplat::RegistryFilePath().c_str());
    return 0;
}
