// Resource files come from the installation; a damaged one must give an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32/menu.h"
#include "platform/win32/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    HINSTANCE h = orvplat::LoadResourceText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml",
                                            &error);
    if (h) {
        char buf[64];
        LoadString(h, 1, buf, sizeof buf);
        if (HRSRC r = FindResource(h, MAKEINTRESOURCE(1), RT_STRING))
            SizeofResource(h, r);
        if (HMENU m = LoadMenu(h, MAKEINTRESOURCE(1)))
            DestroyMenu(m);
        orvplat::FindDialogTemplate(h, MAKEINTRESOURCE(1));
        orvplat::FreeResourceFile(h);
    }
    return 0;
}
