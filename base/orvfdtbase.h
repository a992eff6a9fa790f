// Start of the base-class library: it is an extension library of the class library and must
// join the calling module's chain of resources and run-time classes before any of its pages
// exists.
#pragma once

namespace OrvFDTBase {

// Puts the library into the resource and class chain of the module state current at the call
// (the device module calls it once from its InitInstance). Nothing is reported; when the chain
// element cannot be allocated the library is not added.
void Init();

// Whether the library's extension module started when the library was loaded.
bool IsStarted();

}  // namespace OrvFDTBase
