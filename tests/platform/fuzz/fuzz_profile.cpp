// Profile text and date text from outside files: reading, editing and parsing any bytes
// must neither crash nor lose the round trip of what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/com/datetime.h"
#include "platform/win32/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = orvplat::ProfileTextFromBytes(bytes);

    // Names and a value taken from the input itself, so that they meet its sections.
    const size_t cut = text.size() / 3;
    // (as C strings, the form the callers hand over)
    const std::string section = text.substr(0, cut % 16).c_str();
    const std::string key = text.substr(cut, cut % 8 + 1).c_str();
    const std::string value = text.substr(2 * cut, 24).c_str();
    (void)orvplat::ProfileValue(text, section, key);
    (void)orvplat::ProfileValue(text, "COMMON", "3");

    if (orvplat::IsWritableProfileEntry(section, key.c_str(), value.c_str())) {
        const std::string edited = orvplat::ProfileWithValue(text, section, key.c_str(), value.c_str());
        const auto back = orvplat::ProfileValue(edited, section, key);
        if (!back || *back != value)
            std::abort();
        const std::string removed = orvplat::ProfileWithValue(edited, section, key.c_str(), nullptr);
        if (orvplat::ProfileValue(removed, section, key))
            std::abort();
        (void)orvplat::ProfileWithValue(edited, section, nullptr, nullptr);
    }

    COleDateTime t;
    const std::string line = text.substr(0, 64);
    if (t.ParseDateTime(line.c_str(), 0, LANG_ENGLISH) && t.GetYear() == -1)
        std::abort();
    (void)t.Format("%Y-%m-%d %H:%M:%S");
    return 0;
}
