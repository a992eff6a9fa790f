/*
 * Implements a string that stores UTF-8 bytes but is indexed by code point, together with a
 * printf-style formatter and a replaceable source of resource strings. Methods that take a
 * position turn it into a byte offset with Utf8Offset and cut or edit the bytes there, while
 * methods that rewrite single characters decode to UTF-32, edit, and encode back. The Format
 * family funnels into FormatString, which parses each specifier itself and hands numbers to
 * snprintf. LoadString goes through LoadResourceString to one process-wide loader guarded by a
 * mutex, so lookups by ID fail until SetStringLoader has installed one.
 */
#include "platform/mfc/cstring.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/com/oleauto.h"
#include "platform/win32/text.h"

using orvplat::AppendUtf8;
using orvplat::DecodeUtf8;

namespace {

// DecodeUtf8 moves pos past the character it reads, and that is what ends the loop.
std::u32string Decode(std::string_view s)
{
    std::u32string out;
    // A character takes at least one byte, so the byte count is an upper bound for the number of
    // code points.
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();)
        out.push_back(DecodeUtf8(s, pos));
    return out;
}

std::string Encode(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        AppendUtf8(out, cp);
    return out;
}

// Character index of a byte offset.
int CharIndex(std::string_view s, size_t byteOffset)
{
    // The offset must lie on a character boundary, or the prefix ends in a partial character and
    // the count is unreliable.
    return static_cast<int>(orvplat::Utf8Length(s.substr(0, byteOffset)));
}

// Covers the space and the range 0x09 to 0x0D; a no-break space (0xA0) does not count, so the
// default Trim leaves it in place.
bool IsSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Folds ASCII and the Latin-1 capitals, which sit 0x20 below their small forms: 0xC4 becomes 0xE4.
// 0xD7 is the multiplication sign and has no case. Letters beyond Latin-1 come back unchanged, so
// they stay case-sensitive in CompareNoCase.
char32_t ToLower(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

// Mirror of ToLower, skipping the division sign 0xF7. 0xDF and 0xFF stay as they are because
// neither has a capital 0x20 below it.
char32_t ToUpper(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    return c;
}

template <typename Pred>
std::string TrimLeftIf(const std::string& s, Pred pred)
{
    size_t pos = 0;
    while (pos < s.size()) {
        // Decoding moves a copy of the position, so the first character that fails the test is
        // still part of the result.
        size_t next = pos;
        if (!pred(DecodeUtf8(s, next)))
            break;
        pos = next;
    }
    return s.substr(pos);
}

// Scans forward and moves keep to the end of every character that must stay. For "a b  " keep goes
// 1, stays 1 on the inner space, becomes 3 after b, and the two trailing spaces leave it at 3. If
// every character matches, keep stays 0 and the result is empty.
template <typename Pred>
std::string TrimRightIf(const std::string& s, Pred pred)
{
    // Find the end of the last character that does not match.
    size_t keep = 0;
    for (size_t pos = 0; pos < s.size();) {
        const char32_t c = DecodeUtf8(s, pos);
        if (!pred(c))
            keep = pos;
    }
    return s.substr(0, keep);
}

// A null set contains nothing. The set is read as UTF-8, so a multi-byte character in it counts as
// one member and not as separate bytes.
bool InSet(char32_t c, const char* set)
{
    if (!set)
        return false;
    const std::string_view v(set);
    for (size_t pos = 0; pos < v.size();) {
        if (DecodeUtf8(v, pos) == c)
            return true;
    }
    return false;
}

// Pads by character count, which snprintf would do by bytes. A two-byte "é" with width 3 gets two
// spaces. A width of -1 means none was given and falls through both tests; text longer than the
// width is not cut.
void PadTo(std::string& out, const std::string& text, int width, bool left)
{
    const int len = static_cast<int>(orvplat::Utf8Length(text));
    if (width > len && !left)
        out.append(width - len, ' ');
    out += text;
    if (width > len && left)
        out.append(width - len, ' ');
}

// The spec must match T exactly, since snprintf reads the value by what the spec says.
template <typename T>
void AppendNumber(std::string& out, const std::string& spec, T value)
{
    char small[64];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    // snprintf returns the length without the terminator, so 63 characters still fit in the
    // 64-byte buffer. From 64 on the output was cut, and the number is formatted again into a
    // buffer of n + 1 bytes.
    if (n < static_cast<int>(sizeof small)) {
        out.append(small, n);
        return;
    }
    std::vector<char> big(n + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), n);
}

// A function-local static is built on first use, so a loader can be installed even during static
// initialisation of another source file.
orvplat::StringLoader& Loader()
{
    static orvplat::StringLoader loader;
    return loader;
}

std::mutex& LoaderMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

namespace orvplat {

// Walks the format once, reading flags, width, precision, length and conversion in that order.
// Every recognised conversion has to take exactly one argument of the right type from args,
// otherwise all later ones are read from the wrong place. A null format gives an empty string.
std::string FormatString(const char* fmt, va_list args)
{
    std::string out;
    if (!fmt)
        return out;
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* spec = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string flags;
        // The test of *p comes first because strchr also finds the terminating zero, and the loop
        // would then run past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            flags += *p++;
        int width = -1;
        if (*p == '*') {
            width = va_arg(args, int);
            ++p;
            // As in C, a negative width argument means left alignment with the absolute value: -5
            // becomes flag '-' and width 5.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else {
            while (*p >= '0' && *p <= '9') {
                width = (width < 0 ? 0 : width) * 10 + (*p - '0');
                ++p;
            }
        }
        int precision = -1;
        // A dot without digits means precision 0, while -1 stands for no precision. A negative '*'
        // argument counts as not given.
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
                if (precision < 0)
                    precision = -1;
            } else {
                while (*p >= '0' && *p <= '9')
                    precision = precision * 10 + (*p++ - '0');
            }
        }
        // Length modifiers, including the I64/I32 forms of the Windows runtime.
        std::string length;
        // "%I64d" is rebuilt as "%lld" because the C library's snprintf is not expected to know
        // the I64 form. I32 leaves length empty and so takes the plain int path.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            length = "ll";
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else {
            while (*p && std::strchr("hlLqjzt", *p))
                length += *p++;
        }
        const char conv = *p;
        // The format ended inside a specifier. The unfinished text is copied as it stands, and the
        // loop must stop here because the ++p below would step over the terminator.
        if (!conv) {
            out.append(spec);
            break;
        }
        ++p;
        // Rebuilds the specifier with any '*' already replaced by its number, so AppendNumber has
        // a single value to pass. "%-*.2f" with width 8 becomes "%-8.2f".
        std::string num = "%" + flags;
        if (width >= 0)
            num += std::to_string(width);
        if (precision >= 0)
            num += "." + std::to_string(precision);
        const bool leftAlign = flags.find('-') != std::string::npos;

        switch (conv) {
        case 'd':
        case 'i':
            // Arguments of h and hh are fetched as int because smaller integers are promoted when
            // passed through "..."; the h in the rebuilt spec makes snprintf narrow them again.
            if (length == "ll" || length == "q" || length == "j")
                AppendNumber(out, num + "lld", va_arg(args, long long));
            else if (length == "l" || length == "z" || length == "t")
                AppendNumber(out, num + "ld", va_arg(args, long));
            else if (length == "h")
                AppendNumber(out, num + "hd", va_arg(args, int));
            else if (length == "hh")
                AppendNumber(out, num + "hhd", va_arg(args, int));
            else
                AppendNumber(out, num + "d", va_arg(args, int));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            const std::string c(1, conv);
            if (length == "ll" || length == "q" || length == "j")
                AppendNumber(out, num + "ll" + c, va_arg(args, unsigned long long));
            else if (length == "l" || length == "z" || length == "t")
                AppendNumber(out, num + "l" + c, va_arg(args, unsigned long));
            else if (length == "h")
                AppendNumber(out, num + "h" + c, va_arg(args, unsigned int));
            else if (length == "hh")
                AppendNumber(out, num + "hh" + c, va_arg(args, unsigned int));
            else
                AppendNumber(out, num + c, va_arg(args, unsigned int));
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L")
                AppendNumber(out, num + "L" + conv, va_arg(args, long double));
            else
                AppendNumber(out, num + conv, va_arg(args, double));
            break;
        case 'p':
            AppendNumber(out, num + "p", va_arg(args, void*));
            break;
        case 'c':
        case 'C': {
            // The argument is a code point, so 0xE9 is written as the two bytes of "é" and padded
            // as one character.
            std::string ch;
            AppendUtf8(ch, static_cast<char32_t>(va_arg(args, int)));
            PadTo(out, ch, width, leftAlign);
            break;
        }
        case 's':
        case 'S': {
            std::string text;
            // Only 'S' and "ls" take UTF-16; "hs" and plain 's' read a char pointer. A null
            // pointer of either kind prints "(null)".
            if (conv == 'S' || length == "l") {
                const char16_t* w = va_arg(args, const char16_t*);
                text = w ? Utf16ToUtf8(w) : "(null)";
            } else {
                const char* s = va_arg(args, const char*);
                text = s ? s : "(null)";
            }
            // The precision is turned into a byte offset before cutting. "%.2s" of "héllo" keeps
            // the three bytes of "hé".
            if (precision >= 0)
                text.resize(Utf8Offset(text, precision));
            PadTo(out, text, width, leftAlign);
            break;
        }
        // The pointer is still taken from args so that the conversions after it stay in step.
        case 'n':
            (void)va_arg(args, void*);  // never written through
            break;
        default:
            // An unknown conversion is copied literally, from its '%' through the conversion
            // character, and takes no argument of its own.
            out.append(spec, p - spec);
            break;
        }
    }
    return out;
}

std::string FormatString(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = FormatString(fmt, args);
    va_end(args);
    return s;
}

void SetStringLoader(StringLoader loader)
{
    std::lock_guard<std::mutex> lock(LoaderMutex());
    Loader() = std::move(loader);
}

// The loader is copied under the lock and called after the lock is released. The mutex is not
// recursive, so a loader that itself loads a string or calls SetStringLoader would otherwise
// deadlock. Returns false when no loader is set.
bool LoadResourceString(UINT id, CString& out)
{
    StringLoader loader;
    {
        std::lock_guard<std::mutex> lock(LoaderMutex());
        loader = Loader();
    }
    return loader && loader(id, out);
}

}  // namespace orvplat

CString::CString(const char16_t* w) : m_s(w ? orvplat::Utf16ToUtf8(w) : std::string()) {}

// A null pointer or a count of zero or less gives an empty string. Otherwise exactly nUnits units
// are read, with no search for a terminator.
CString::CString(const char16_t* w, int nUnits)
    : m_s(w && nUnits > 0 ? orvplat::Utf16ToUtf8(std::u16string_view(w, nUnits)) : std::string())
{
}

CString::CString(const std::u16string& w) : m_s(orvplat::Utf16ToUtf8(w)) {}

CString CString::FromCp1252(std::string_view bytes) { return CString(orvplat::Cp1252ToUtf8(bytes)); }

std::string CString::ToCp1252(bool* lossless) const { return orvplat::Utf8ToCp1252(m_s, lossless); }

std::u16string CString::ToUtf16() const { return orvplat::Utf8ToUtf16(m_s); }

OLECHAR* CString::AllocSysString() const { return orvplat::BstrFromUtf8(m_s); }

int CString::GetLength() const { return static_cast<int>(orvplat::Utf8Length(m_s)); }

// An index outside the text gives 0 instead of failing, so a caller can walk until 0 if the text
// holds no embedded zero.
char32_t CString::GetAt(int i) const
{
    if (i < 0)
        return 0;
    size_t pos = orvplat::Utf8Offset(m_s, i);
    if (pos >= m_s.size())
        return 0;
    return DecodeUtf8(m_s, pos);
}

// The new character may need a different number of bytes: replacing 'e' by 'é' makes the string
// one byte longer, and pointers from GetString may become invalid. An index outside the text
// changes nothing.
void CString::SetAt(int i, char32_t ch)
{
    if (i < 0)
        return;
    const size_t begin = orvplat::Utf8Offset(m_s, i);
    if (begin >= m_s.size())
        return;
    size_t end = begin;
    DecodeUtf8(m_s, end);
    std::string enc;
    AppendUtf8(enc, ch);
    m_s.replace(begin, end - begin, enc);
}

CString& CString::operator+=(char32_t ch)
{
    AppendUtf8(m_s, ch);
    return *this;
}

// Compares bytes as unsigned values, which for UTF-8 gives the same order as comparing code
// points. The result is reduced to -1, 0 or 1, and null counts as "".
int CString::Compare(const char* s) const
{
    const int r = m_s.compare(s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    const std::u32string a = Decode(m_s);
    const std::u32string b = Decode(s ? s : "");
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const char32_t x = ToLower(a[i]);
        const char32_t y = ToLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One text is a prefix of the other at this point, so the shorter one sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

CString CString::Left(int n) const
{
    if (n <= 0)
        return CString();
    return CString(m_s.substr(0, orvplat::Utf8Offset(m_s, n)));
}

CString CString::Mid(int first) const
{
    if (first < 0)
        first = 0;
    return CString(m_s.substr(orvplat::Utf8Offset(m_s, first)));
}

// The second offset is measured from begin, so it is a byte length and not a position. For "aéb",
// Mid(1, 1) finds begin 1 and length 2 and returns "é".
CString CString::Mid(int first, int n) const
{
    if (first < 0)
        first = 0;
    if (n <= 0)
        return CString();
    const size_t begin = orvplat::Utf8Offset(m_s, first);
    const size_t len = orvplat::Utf8Offset(std::string_view(m_s).substr(begin), n);
    return CString(m_s.substr(begin, len));
}

// Counts from the front: Right(2) of "aéb" has length 3 and becomes Mid(1), which gives "éb".
CString CString::Right(int n) const
{
    const int len = GetLength();
    if (n <= 0)
        return CString();
    if (n >= len)
        return *this;
    return Mid(len - n);
}

// Returns the leading run of characters found in the set; a null set matches nothing and gives an
// empty string.
CString CString::SpanIncluding(const char* set) const
{
    size_t pos = 0;
    while (pos < m_s.size()) {
        size_t next = pos;
        if (!InSet(DecodeUtf8(m_s, next), set))
            break;
        pos = next;
    }
    return CString(m_s.substr(0, pos));
}

// Returns the text before the first character of the set. With a null set nothing stops the scan,
// so the whole string comes back.
CString CString::SpanExcluding(const char* set) const
{
    size_t pos = 0;
    while (pos < m_s.size()) {
        size_t next = pos;
        if (InSet(DecodeUtf8(m_s, next), set))
            break;
        pos = next;
    }
    return CString(m_s.substr(0, pos));
}

// Scans from the first character whatever start is, because the returned index counts characters
// from the beginning. A negative start counts as 0, unlike in the substring overload, which
// returns -1.
int CString::Find(char32_t ch, int start) const
{
    if (start < 0)
        start = 0;
    int index = 0;
    for (size_t pos = 0; pos < m_s.size(); ++index) {
        const char32_t c = DecodeUtf8(m_s, pos);
        if (index >= start && c == ch)
            return index;
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0)
        return -1;
    const size_t from = orvplat::Utf8Offset(m_s, start);
    // A non-empty substring cannot be found at or past the end. An empty one goes on to the
    // search, which finds it right at the offset.
    if (start > 0 && from >= m_s.size() && *sub)
        return -1;
    // The search runs on bytes. In valid UTF-8 a lead byte never looks like a continuation byte,
    // so a match starts on a character boundary and CharIndex can convert it.
    const size_t at = m_s.find(sub, from);
    return at == std::string::npos ? -1 : CharIndex(m_s, at);
}

// Scans forward and overwrites found on each match, so the last one remains.
int CString::ReverseFind(char32_t ch) const
{
    int found = -1;
    int index = 0;
    for (size_t pos = 0; pos < m_s.size(); ++index) {
        if (DecodeUtf8(m_s, pos) == ch)
            found = index;
    }
    return found;
}

int CString::FindOneOf(const char* set) const
{
    int index = 0;
    for (size_t pos = 0; pos < m_s.size(); ++index) {
        if (InSet(DecodeUtf8(m_s, pos), set))
            return index;
    }
    return -1;
}

// Either order gives the same text, as each call works on one end only.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char32_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    m_s = TrimLeftIf(m_s, IsSpace);
    return *this;
}

CString& CString::TrimLeft(char32_t ch)
{
    m_s = TrimLeftIf(m_s, [ch](char32_t c) { return c == ch; });
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    m_s = TrimLeftIf(m_s, [set](char32_t c) { return InSet(c, set); });
    return *this;
}

CString& CString::TrimRight()
{
    m_s = TrimRightIf(m_s, IsSpace);
    return *this;
}

CString& CString::TrimRight(char32_t ch)
{
    m_s = TrimRightIf(m_s, [ch](char32_t c) { return c == ch; });
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    m_s = TrimRightIf(m_s, [set](char32_t c) { return InSet(c, set); });
    return *this;
}

// Goes through UTF-32 because the two characters may differ in encoded length. The bytes are
// rebuilt only if something matched.
int CString::Replace(char32_t from, char32_t to)
{
    std::u32string s = Decode(m_s);
    int count = 0;
    for (char32_t& c : s) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    if (count)
        m_s = Encode(s);
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty search text would match at the same position forever, since pos would not advance.
    if (!from || !*from)
        return 0;
    const std::string f(from);
    const std::string t(to ? to : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t at = m_s.find(f, pos);
        if (at == std::string::npos)
            break;
        out.append(m_s, pos, at - pos);
        out += t;
        // The search resumes after the match in the old text, so inserted text is not searched
        // again. Replacing "aa" by "a" in "aaa" makes one replacement and gives "aa".
        pos = at + f.size();
        ++count;
    }
    if (count) {
        out.append(m_s, pos, std::string::npos);
        m_s = std::move(out);
    }
    return count;
}

int CString::Remove(char32_t ch)
{
    std::u32string s = Decode(m_s);
    const size_t before = s.size();
    std::erase(s, ch);
    const int count = static_cast<int>(before - s.size());
    if (count)
        m_s = Encode(s);
    return count;
}

int CString::Insert(int index, char32_t ch)
{
    std::string enc;
    AppendUtf8(enc, ch);
    return Insert(index, enc.c_str());
}

// The index counts characters but the return value is the new length, not the position. A negative
// index inserts at the front and a null text inserts nothing.
int CString::Insert(int index, const char* s)
{
    if (index < 0)
        index = 0;
    m_s.insert(orvplat::Utf8Offset(m_s, index), s ? s : "");
    return GetLength();
}

// For "aéb", Delete(1, 1) erases two bytes and returns the new length 2. A count of zero or less
// changes nothing but still returns the length.
int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0) {
        const size_t begin = orvplat::Utf8Offset(m_s, index);
        const size_t len = orvplat::Utf8Offset(std::string_view(m_s).substr(begin), count);
        m_s.erase(begin, len);
    }
    return GetLength();
}

CString& CString::MakeUpper()
{
    std::u32string s = Decode(m_s);
    for (char32_t& c : s)
        c = ToUpper(c);
    m_s = Encode(s);
    return *this;
}

CString& CString::MakeLower()
{
    std::u32string s = Decode(m_s);
    for (char32_t& c : s)
        c = ToLower(c);
    m_s = Encode(s);
    return *this;
}

// Reverses code points, since reversing the bytes would break multi-byte characters. A combining
// mark ends up in front of its base letter.
CString& CString::MakeReverse()
{
    std::u32string s = Decode(m_s);
    std::u32string r(s.rbegin(), s.rend());
    m_s = Encode(r);
    return *this;
}

// start is a character index that carries the state between calls. For "a,b" and "," the calls
// return "a" with start 2, "b" with start 3, then "" with start -1. Each call decodes the whole
// string again.
CString CString::Tokenize(const char* tokens, int& start) const
{
    if (start < 0)
        return CString();
    const std::u32string s = Decode(m_s);
    size_t i = static_cast<size_t>(start);
    // Without delimiters the rest of the text is a single token; start moves to the end so that
    // the next call reports -1.
    if (!tokens || !*tokens) {
        if (i < s.size()) {
            start = static_cast<int>(s.size());
            return CString(Encode(std::u32string_view(s).substr(i)));
        }
        start = -1;
        return CString();
    }
    // Skipping leading delimiters means that "a,,b" gives "a" and "b" with no empty token between
    // them.
    while (i < s.size() && InSet(s[i], tokens))
        ++i;
    if (i >= s.size()) {
        start = -1;
        return CString();
    }
    size_t end = i;
    while (end < s.size() && !InSet(s[end], tokens))
        ++end;
    start = static_cast<int>(end < s.size() ? end + 1 : end);
    return CString(Encode(std::u32string_view(s).substr(i, end - i)));
}

// The result is complete before it replaces the old text, so arguments may point into this string.
void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    m_s = orvplat::FormatString(fmt, args);
    va_end(args);
}

// If the format string cannot be loaded, the current text stays as it was.
void CString::Format(UINT formatId, ...)
{
    CString fmt;
    if (!fmt.LoadString(formatId))
        return;
    va_list args;
    va_start(args, formatId);
    m_s = orvplat::FormatString(fmt.GetString(), args);
    va_end(args);
}

void CString::FormatV(const char* fmt, va_list args) { m_s = orvplat::FormatString(fmt, args); }

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    m_s += orvplat::FormatString(fmt, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id) { return orvplat::LoadResourceString(id, *this) ? TRUE : FALSE; }

// Grows the string with zero bytes when needed and never shrinks it. The pointer holds until the
// string is next changed, and ReleaseBuffer must follow the writing to set the real length.
char* CString::GetBuffer(int minBytes)
{
    if (minBytes > static_cast<int>(m_s.size()))
        m_s.resize(minBytes);
    return m_s.data();
}

char* CString::GetBufferSetLength(int nBytes)
{
    m_s.resize(nBytes > 0 ? nBytes : 0);
    return m_s.data();
}

// With -1 the text ends at the first zero byte. After GetBuffer(10) on an empty string and a write
// of "abc", the length drops from 10 to 3. A count larger than the current size is ignored.
void CString::ReleaseBuffer(int newBytes)
{
    if (newBytes < 0) {
        const size_t nul = m_s.find('\0');
        if (nul != std::string::npos)
            m_s.resize(nul);
    } else if (newBytes < static_cast<int>(m_s.size())) {
        m_s.resize(newBytes);
    }
}

// Replaces %1 to %9 in one pass, so placeholders inside inserted text are left alone. "%10" is
// read as %1 followed by '0'. The result is built apart from out, which lets the strings point
// into out.
void AfxFormatStrings(CString& out, const char* format, const char* const* strings, int count)
{
    std::string result;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const int n = p[1] - '1';
            // A placeholder without a string, by count or by null, disappears from the result.
            if (n < count && strings && strings[n])
                result += strings[n];
            ++p;
        } else {
            result += *p;
        }
    }
    out = CString(std::move(result));
}

// Unlike Format with an ID, a failed load clears the output instead of keeping its old text.
void AfxFormatStrings(CString& out, UINT formatId, const char* const* strings, int count)
{
    CString fmt;
    if (!fmt.LoadString(formatId)) {
        out.Empty();
        return;
    }
    AfxFormatStrings(out, fmt.GetString(), strings, count);
}

void AfxFormatString1(CString& out, UINT formatId, const char* s1)
{
    const char* strings[] = {s1};
    AfxFormatStrings(out, formatId, strings, 1);
}

void AfxFormatString2(CString& out, UINT formatId, const char* s1, const char* s2)
{
    const char* strings[] = {s1, s2};
    AfxFormatStrings(out, formatId, strings, 2);
}
