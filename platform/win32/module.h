// Module handles: every shared object (and the program) has one HINSTANCE, found from any
// address inside it. LoadLibrary/GetProcAddress/FreeLibrary sit on dlopen.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace orvplat {

// The module that contains the address (a function or variable of that module).
HINSTANCE ModuleFromAddress(const void* address);
// Full path of the module's file, "" for an unknown handle.
std::string ModulePath(HINSTANCE module);
// The folder of the module's file, without a trailing slash.
std::string ModuleFolder(HINSTANCE module);

}  // namespace orvplat

// The module this expression is compiled into (each module defines the anchor once).
#define ORV_THIS_MODULE() ::orvplat::ModuleFromAddress(reinterpret_cast<const void*>(&orv_this_module_anchor))
#define ORV_DEFINE_MODULE_ANCHOR() \
    extern "C" __attribute__((visibility("hidden"))) const char orv_this_module_anchor = 0
extern "C" __attribute__((visibility("hidden"))) const char orv_this_module_anchor;

typedef int (*FARPROC)();

// Copies the module's path (the program's for nullptr); the count of characters copied.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
HMODULE LoadLibrary(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Text of the last LoadLibrary/GetProcAddress failure of this thread.
const char* GetLastLoadError();
