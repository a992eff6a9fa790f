/*
 * Cuts tilde-joined text into pieces and looks up pairs of code and text in both directions. A
 * lookup cuts the list afresh on each call and walks it two pieces at a time, so codes sit at even
 * positions and the first match wins.
 */
#include "framework/resources/tildelist.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace OrvFDT {

namespace {

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Stops once start reaches the end, so a final tilde adds no piece: A~~B~ gives A, an empty
    // piece and B.
    while (start < text.size()) {
        const size_t tilde = text.find('~', start);
        if (tilde == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, tilde - start));
        start = tilde + 1;
    }
    return pieces;
}

// A whole decimal number, blanks around it allowed.
bool ReadCode(const std::string& piece, long& code)
{
    const char* p = piece.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // strtol reports overflow through errno, which is why it is cleared before the call. The int
    // limits keep the later cast to int exact even where long is wider.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    code = v;
    return true;
}

CString Trimmed(const std::string& s)
{
    CString t(s.c_str());
    t.Trim();
    return t;
}

}  // namespace

int ParseTildeString(const CString& text, CStringArray& out)
{
    out.RemoveAll();
    for (const std::string& piece : Split(text.Str()))
        out.Add(CString(piece.c_str()));
    return static_cast<int>(out.GetSize());
}

CString ResourceTokenizerWithCode(int code, const CString& list)
{
    const std::vector<std::string> pieces = Split(list.Str());
    // Written as i + 1 < size because size() is unsigned, and size() - 1 would wrap to a huge
    // number for an empty list.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        long c = 0;
        if (ReadCode(pieces[i], c) && c == code)
            return CString(pieces[i + 1].c_str());
    }
    return CString();
}

CString ResourceTokenizer(int code, const CString& list) { return ResourceTokenizerWithCode(code, list); }

int ResourceTokenizerGetCode(const CString& text, const CString& list)
{
    CString wanted(text);
    wanted.Trim();
    const std::vector<std::string> pieces = Split(list.Str());
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        long c = 0;
        if (ReadCode(pieces[i], c) && Trimmed(pieces[i + 1]).CompareNoCase(wanted) == 0)
            return static_cast<int>(c);
    }
    return -1;
}

}  // namespace OrvFDT
