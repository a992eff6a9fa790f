/*
 * Converts text between UTF-8, UTF-16 and code page 1252 one code point at a time. SequenceLength
 * is the strict test of a UTF-8 sequence; IsValidUtf8 reports its verdict, while DecodeUtf8 turns
 * a byte that fails it into one code page 1252 character. The functions that measure or convert
 * UTF-8 step through it with DecodeUtf8, so they agree on where characters begin, and their loops
 * end because it moves on by at least one byte. The functions share no state beyond a constant
 * table.
 */
#include "platform/win32/text.h"

namespace orvplat {

namespace {

// Code points of the bytes 0x80..0x9F of code page 1252. The five bytes the code page
// leaves undefined map to the C1 controls of the same value, so every byte round-trips.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at s[pos], or 0.
size_t SequenceLength(std::string_view s, size_t pos, char32_t* cp)
{
    // The caller must keep pos below s.size(). *cp is written only when the result is not 0.
    const unsigned char b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    size_t n;
    char32_t v;
    // The smallest code point that needs n bytes. It rejects overlong forms: C0 80 would decode to
    // 0, which is below 0x80.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2; v = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3; v = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4; v = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop, so a sequence cut off by the end of the text is not read past it.
    if (pos + n > s.size())
        return 0;
    for (size_t i = 1; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(s[pos + i]);
        if (!IsContinuation(b))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        v = (v << 6) | (b & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *cp = v;
    return n;
}

}  // namespace

char32_t CodePointFromCp1252(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kCp1252High[b - 0x80];
    return b;
}

int Cp1252FromCodePoint(char32_t cp)
{
    // U+0080 to U+009F are left to the table, because most of these bytes stand for other
    // characters. U+0081 is found there, while U+0080 is not and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

char32_t DecodeUtf8(std::string_view s, size_t& pos)
{
    char32_t cp = 0;
    const size_t n = SequenceLength(s, pos, &cp);
    if (n == 0) {
        // Only the one byte is consumed, so the bytes after it are tried afresh: E9 74 reads as
        // U+00E9 and then 't'.
        cp = CodePointFromCp1252(static_cast<unsigned char>(s[pos]));
        ++pos;
        return cp;
    }
    pos += n;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Surrogates and values above U+10FFFF have no UTF-8 form, so the output stays well-formed
    // whatever is passed in.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // The lead byte takes the bits above the low six: U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view s)
{
    char32_t cp;
    for (size_t pos = 0; pos < s.size();) {
        const size_t n = SequenceLength(s, pos, &cp);
        if (n == 0)
            return false;
        pos += n;
    }
    return true;
}

size_t Utf8Length(std::string_view s)
{
    size_t count = 0;
    for (size_t pos = 0; pos < s.size(); ++count)
        DecodeUtf8(s, pos);
    return count;
}

size_t Utf8Offset(std::string_view s, size_t index)
{
    size_t pos = 0;
    for (size_t i = 0; i < index && pos < s.size(); ++i)
        DecodeUtf8(s, pos);
    return pos;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // One reservation is enough: no sequence yields more UTF-16 units than it has bytes, as four
    // bytes give two units.
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const char32_t cp = DecodeUtf8(s, pos);
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split in two: U+1F600 leaves 0xF600 and
            // becomes D83D DE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        AppendUtf8(out, CodePointFromCp1252(b));
    return out;
}

std::string Utf8ToCp1252(std::string_view s, bool* lossless)
{
    std::string out;
    out.reserve(s.size());
    // Set before the loop, so empty text counts as lossless.
    if (lossless)
        *lossless = true;
    for (size_t pos = 0; pos < s.size();) {
        const int b = Cp1252FromCodePoint(DecodeUtf8(s, pos));
        if (b < 0) {
            out.push_back('?');
            if (lossless)
                *lossless = false;
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

bool IsCp1252Representable(std::string_view s)
{
    for (size_t pos = 0; pos < s.size();) {
        if (Cp1252FromCodePoint(DecodeUtf8(s, pos)) < 0)
            return false;
    }
    return true;
}

std::string TextFromBytes(std::string_view bytes)
{
    // The text is judged as a whole: one malformed byte makes all of it code page 1252, including
    // stretches that would be valid UTF-8. Pure ASCII comes out the same either way.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

}  // namespace orvplat
