// Binding of the framework to the device module that runs on it, and the type-library
// identities the framework hands to that module.
//
// A module is installed as <folder>/<module file> with its product folder beside it:
// <folder>/sdrx730/ holds the device descriptions, default files and satellite resource
// files. File names the module passes ("sdrx730\qlm730navigation.xml") are relative to
// <folder>, the installation folder. A module whose folder has no product folder uses the
// installation folder itself; frames and tests that run a module elsewhere name the
// product folder with SetProductFolder.
#pragma once

#include <string>

#include "OrvFdt2.h"
#include "platform/win32/types.h"

struct AFX_MODULE_STATE;

namespace OrvFDT {

// The interface type library (asked for as version 1.0) and the FDT 1.0 library: the same
// constants as the generated headers', so every spelling names one object.
using ::LIBID_FDT100;
using ::LIBID_ORVFDT;

// Name of the product folder beside an installed module.
inline constexpr const char* kProductFolderName = "sdrx730";

// Binds the framework to the module: its installation and product folder, and the module
// state whose resource chain receives the module's satellite resource libraries (the
// state current when Init runs, which is the module's own during its InitInstance).
// Binding again replaces the earlier binding. FALSE when the module's file is unknown.
BOOL Init(HINSTANCE module);
bool IsInitialized(HINSTANCE module);

// Folder of the module's file ("" for an unknown module), without a trailing slash.
std::string GetInstallFolder(HINSTANCE module);
// The folder holding the module's product files; see above.
std::string GetProductFolder(HINSTANCE module);
// Names the product folder of a module that does not run from its installation; an empty
// folder returns to the installed layout.
void SetProductFolder(HINSTANCE module, const std::string& folder);
// A name relative to the installation folder, written with backslashes, as a file-system
// path: "sdrx730\def734sa_h" -> "<product folder>/def734sa_h", "x.chm" -> "<folder>/x.chm".
// An absolute name stays.
std::string ResolveInstallPath(HINSTANCE module, const char* relativeName);

// The module state bound by Init, or null when the module was never initialised.
AFX_MODULE_STATE* GetModuleStateOf(HINSTANCE module);

}  // namespace OrvFDT
