// Bitmap decoding of arbitrary bytes: no crash, no overread, bounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gdi/orvgdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HBITMAP b = orvplat::DecodeBitmap(std::string_view(reinterpret_cast<const char*>(data), size));
    if (b) {
        BITMAP bm{};
        ::GetObject(b, sizeof bm, &bm);
        ::DeleteObject(b);
    }
    return 0;
}
