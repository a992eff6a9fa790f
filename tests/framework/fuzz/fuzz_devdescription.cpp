// Device descriptions from outside files: any bytes are refused with an error or loaded
// into a model whose values keep their text round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/model/devcmdset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    OrvFDT::DevCmdSet set;
    CString error;
    if (!set.LoadDescriptionText(text, "fuzz.xml", &error)) {
        if (error.Find("fuzz.xml:") != 0)
            std::abort();  // every refusal names the file
        return 0;
    }
    for (int i = 0; i < set.GetParameterCount(); ++i) {
        OrvFDT::DevParam* p = set.GetParameterAt(i);
        if (set.GetParameter(p->name()) != p)
            std::abort();
        const CString shown = p->FormatValue(p->variantvalue());
        CComVariant back;
        if (p->hasvalue() && (!p->ParseValue(shown, back) || !OrvFDT::SameValue(back, p->variantvalue())))
            std::abort();
    }
    DWORD bits = 0;
    const CString modes = set.FormatModes(0xFFFFFFFF);
    if (!modes.IsEmpty() && !set.ParseModes(modes, bits))
        std::abort();
    return 0;
}
