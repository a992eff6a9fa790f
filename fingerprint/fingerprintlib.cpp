#include "fingerprint/fingerprintlib.h"

#include <new>

#include "platform/mfc/dynlinklibrary.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

AFX_EXTENSION_MODULE s_extension;

// Load joins the chain of the module state current then; unload removes every chain element
// of the library (also those Init made), so no module keeps a holder of an unloaded library.
// A library whose extension module does not start stays out of every chain.
struct LibraryEntry {
    LibraryEntry()
    {
        if (AfxInitExtensionModule(s_extension, ORV_THIS_MODULE()))
            new (std::nothrow) CDynLinkLibrary(s_extension);
    }
    ~LibraryEntry() { AfxTermExtensionModule(s_extension); }
} s_entry;

}  // namespace

void Init()
{
    if (!s_extension.bInitialized)
        return;
    // The element belongs to the chain from here on; AfxTermExtensionModule deletes it.
    new (std::nothrow) CDynLinkLibrary(s_extension);
}

namespace fingerprint {
bool IsStarted() { return s_extension.bInitialized != FALSE; }
}  // namespace fingerprint
