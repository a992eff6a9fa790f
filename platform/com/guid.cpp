/*
 * Writes GUIDs as text, reads them back and orders them for map keys. Both text forms share Format
 * and differ only in the format string. The UTF-16 parser narrows its input for the other
 * overload, which fills out only once the whole text has passed.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/text.h"

namespace orvplat {

// Compares raw memory, so on a little-endian host the order is not numeric: Data1 0x100 sorts
// before 1.
bool GuidLess::operator()(REFGUID a, REFGUID b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

namespace {

std::string Format(REFGUID g, const char* fmt)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, fmt, g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

}  // namespace

std::string GuidToString(REFGUID g)
{
    return Format(g, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}");
}

std::string GuidToLowerString(REFGUID g)
{
    return Format(g, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x");
}

bool ParseGuid(std::string_view text, GUID& out)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return false;
    uint8_t bytes[16];
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != '-')
                return false;
            ++pos;
        }
        const int hi = HexDigitValue(text[pos]);
        const int lo = HexDigitValue(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    // The text has the most significant digits first, so bytes 01 02 03 04 give 0x01020304 on any
    // host.
    out.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    out.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    return true;
}

bool ParseGuid(std::u16string_view text, GUID& out)
{
    std::string narrow;
    for (char16_t c : text) {
        // Checked before the cast, which would otherwise drop the high byte and turn U+0130 into
        // the digit '0' (0x30).
        if (c > 0x7F)
            return false;
        narrow += static_cast<char>(c);
    }
    return ParseGuid(narrow, out);
}

}  // namespace orvplat
