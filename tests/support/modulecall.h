// Helpers for tests that drive a module's entry points or a program of the project the way a
// frame or an installer does.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "platform/com/hresult.h"
#include "platform/com/cocreate.h"
#include "platform/win32/module.h"

namespace orvtest {

// Loads the module and calls one of its entry points without arguments; E_FAIL when the module
// or the entry point is missing.
inline HRESULT CallEntry(const char* module, const char* entry)
{
    HMODULE h = LoadLibrary(module);
    if (!h)
        return E_FAIL;
    auto fn = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, entry));
    const HRESULT hr = fn ? fn() : E_FAIL;
    FreeLibrary(h);
    return hr;
}

// Runs a shell command; its exit code (-1 when it did not exit), its standard output in *out.
inline int RunCommand(const std::string& cmd, std::string* out = nullptr)
{
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p))
        text += buf;
    const int status = p ? ::pclose(p) : -1;
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orvtest
