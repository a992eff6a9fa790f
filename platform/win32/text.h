// Text encodings at the platform's boundaries: narrow text is UTF-8, wide text is
// UTF-16, single-byte files and device strings use Windows code page 1252.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace orvplat {

// Decodes one code point at s[pos] and advances pos. A byte that does not start a
// well-formed UTF-8 sequence is taken as a code-page 1252 character, so no input is lost.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view s);
size_t Utf8Length(std::string_view s);  // in code points
// Byte offset of code point index 'index' (clamped to the end).
size_t Utf8Offset(std::string_view s, size_t index);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

std::string Cp1252ToUtf8(std::string_view bytes);
// Code points without a code-page 1252 byte become '?' and clear *lossless.
std::string Utf8ToCp1252(std::string_view s, bool* lossless = nullptr);
bool IsCp1252Representable(std::string_view s);
// Code-page 1252 byte for a code point, or -1.
int Cp1252FromCodePoint(char32_t cp);
char32_t CodePointFromCp1252(unsigned char b);

// Text read from a file of unknown encoding: kept when it is UTF-8, else taken as 1252.
std::string TextFromBytes(std::string_view bytes);

// 0-15 for a hexadecimal digit of either case, else -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of a digit in base 10 or 16 (hexadecimal digits of either case), else -1.
constexpr int DigitValue(char c, int base)
{
    const int d = HexDigitValue(c);
    return d < base ? d : -1;
}

// 16 when t has "0x" or "0X" and a digit place after it at pos (pos then moves past the
// prefix), else 10.
constexpr int NumberBase(std::string_view t, size_t& pos)
{
    if (t.size() > pos + 2 && t[pos] == '0' && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
        pos += 2;
        return 16;
    }
    return 10;
}

}  // namespace orvplat

// Owners for narrow/wide conversions at call sites (the A2W/W2A idiom).
class CA2W {
public:
    explicit CA2W(const char* s) : m_w(orvplat::Utf8ToUtf16(s ? s : "")) {}
    operator LPCWSTR() const { return m_w.c_str(); }
    const std::u16string& str() const { return m_w; }

private:
    std::u16string m_w;
};

class CW2A {
public:
    explicit CW2A(const char16_t* s) : m_a(s ? orvplat::Utf16ToUtf8(s) : std::string()) {}
    operator LPCSTR() const { return m_a.c_str(); }
    const std::string& str() const { return m_a; }

private:
    std::string m_a;
};
