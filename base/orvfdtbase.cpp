#include "base/orvfdtbase.h"

#include <new>

#include "platform/mfc/dynlinklibrary.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

AFX_EXTENSION_MODULE s_extension;

// Load and unload of the library start and end its extension module; ending it removes the
// chain elements Init made, so no module keeps a holder of an unloaded library.
struct LibraryEntry {
    LibraryEntry() { AfxInitExtensionModule(s_extension, ORV_THIS_MODULE()); }
    ~LibraryEntry() { AfxTermExtensionModule(s_extension); }
} s_entry;

}  // namespace

namespace OrvFDTBase {

void Init()
{
    if (!s_extension.bInitialized)
        return;
    // The element belongs to the chain from here on; AfxTermExtensionModule deletes it.
    new (std::nothrow) CDynLinkLibrary(s_extension);
}

bool IsStarted() { return s_extension.bInitialized != FALSE; }

}  // namespace OrvFDTBase
