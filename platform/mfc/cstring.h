// CString: the class library's string, holding UTF-8. Lengths, positions and counts are
// in characters (code points), so a cut never splits a character; printf widths and
// precisions of %s and %c count characters too.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

// Owns its text in a single std::string, so the default copy and move are enough. Lengths from
// GetLength are characters, while GetByteLength and the buffer methods work in bytes; mixing the
// two goes wrong as soon as the text is not plain ASCII. Null char pointers are taken as empty
// text by the constructors, assignments and comparisons.
class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    // Copies exactly nBytes bytes, embedded zeros included, so the caller must have that many
    // readable.
    CString(const char* s, int nBytes) : m_s(s ? std::string(s, nBytes > 0 ? nBytes : 0) : std::string()) {}
    // The char is one raw byte, so CString('-', 3) is "---" but a character outside ASCII cannot
    // be built this way. The parentheses matter: braces would make a two-character string from the
    // count and the char.
    CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? nRepeat : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}
    CString(const char16_t* w);  // UTF-16 (also a BSTR); null gives ""
    CString(const char16_t* w, int nUnits);
    CString(const std::u16string& w);

    static CString FromCp1252(std::string_view bytes);
    std::string ToCp1252(bool* lossless = nullptr) const;
    std::u16string ToUtf16() const;
    // A new BSTR with the text as UTF-16; the caller frees it with SysFreeString.
    OLECHAR* AllocSysString() const;

    // Applies where a const char* parameter is expected, but not for arguments passed through
    // "...", so Format calls need GetString() for a CString. The pointer becomes invalid when the
    // string changes or is destroyed.
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& Str() const { return m_s; }
    std::string_view View() const { return m_s; }
    // "né" has three bytes but a GetLength of 2.
    int GetByteLength() const { return static_cast<int>(m_s.size()); }

    int GetLength() const;
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    char32_t GetAt(int i) const;
    char32_t operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char32_t ch);

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(const char16_t* w) { return *this = CString(w); }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    // Appending null leaves the text unchanged.
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    // Adds a single byte; a character outside ASCII has to go through the char32_t overload, which
    // encodes it.
    CString& operator+=(char ch) { m_s += ch; return *this; }
    CString& operator+=(char32_t ch);
    void Append(const char* s) { *this += s; }
    void AppendChar(char ch) { m_s += ch; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    // Takes no account of the locale, so accented letters sort after 'z'.
    int Collate(const char* s) const { return Compare(s); }

    CString Left(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString Right(int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    int Find(char32_t ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char32_t ch) const;
    int FindOneOf(const char* set) const;

    CString& Trim();
    CString& Trim(char32_t ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char32_t ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char32_t ch);
    CString& TrimRight(const char* set);

    int Replace(char32_t from, char32_t to);
    int Replace(const char* from, const char* to);
    int Remove(char32_t ch);
    int Insert(int index, char32_t ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Start with 0 and repeat until start is negative; an empty token is returned only then.
    CString Tokenize(const char* tokens, int& start) const;

    // The attribute counts the implicit object as argument 1, hence 2 and 3 here against 1 and 2
    // for the free FormatString.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The text is only known at run time, so the compiler cannot check these arguments against it.
    void Format(UINT formatId, ...);
    void FormatV(const char* fmt, va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Loads string 'id' through the resource chain; the text is unchanged when it is missing.
    BOOL LoadString(UINT id);

    // Raw byte buffer, as the class library's GetBuffer/ReleaseBuffer.
    char* GetBuffer(int minBytes = 0);
    // Sets the size exactly, cutting longer text, where GetBuffer only grows it.
    char* GetBufferSetLength(int nBytes);
    void ReleaseBuffer(int newBytes = -1);

    // Compares all bytes, including any after an embedded zero, whereas the const char* form sees
    // its argument only up to the first zero.
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // Byte order, in agreement with Compare; the other CString orderings are derived from this
    // one, so they stay consistent.
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    // Works on a copy through +=, so a null operand adds nothing.
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

private:
    // Expected to be UTF-8, but the constructors do not check it. May hold zero bytes, which
    // GetString callers will take as the end.
    std::string m_s;
};

// The same type under a second name, so a function cannot be overloaded on the two.
typedef CString CStringA;

// Hashes the same bytes that operator== compares, as unordered containers require: equal strings
// must have equal hashes.
template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.Str()); }
};

namespace orvplat {

// printf into a std::string; %s/%c widths and precisions count characters; %S and %ls take
// UTF-16 text; %n is refused.
std::string FormatString(const char* fmt, va_list args);
std::string FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Hook the resource chain installs to answer CString::LoadString.
using StringLoader = std::function<bool(UINT id, CString& out)>;
// Replaces the previous loader; an empty function removes it, after which loads return false.
void SetStringLoader(StringLoader loader);
bool LoadResourceString(UINT id, CString& out);

}  // namespace orvplat

// %1..%9 replacements of the class library.
void AfxFormatStrings(CString& out, const char* format, const char* const* strings, int count);
// Loads the format by ID first; out becomes empty if that fails.
void AfxFormatStrings(CString& out, UINT formatId, const char* const* strings, int count);
void AfxFormatString1(CString& out, UINT formatId, const char* s1);
void AfxFormatString2(CString& out, UINT formatId, const char* s1, const char* s2);
