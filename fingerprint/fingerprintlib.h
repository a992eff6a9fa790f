// Start of the fingerprint library: an extension library of the class library, in the chain
// of resources and run-time classes from the moment it is loaded.
#pragma once

// Adds the library once more to the chain of the module state current at the call.
void Init();

namespace fingerprint {
// Whether the library's extension module started when the library was loaded.
bool IsStarted();
}  // namespace fingerprint
