/*
 * Turns a text into one double-quoted token and reads such a token back. ReadQuoted decodes what
 * AppendQuoted writes to the same bytes, so a value holding line breaks or NULs still fits on one
 * line of a file. Both append to the caller's string, and ReadQuoted moves the caller's position
 * along so that parsing can go on behind the token.
 */
#include "platform/com/quotedtext.h"

#include <cstdio>

#include "platform/win32/text.h"

namespace orvplat {

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it
            // would count as below 0x20 and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool ReadQuoted(std::string_view s, size_t& pos, std::string& out, std::string& why)
{
    if (pos >= s.size() || s[pos] != '"') {
        why = "expected a quoted text";
        return false;
    }
    ++pos;
    while (pos < s.size() && s[pos] != '"') {
        char c = s[pos++];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end leaves the loop, and the check below reports the text as
        // unterminated.
        if (pos >= s.size())
            break;
        char e = s[pos++];
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both digits are required: a damaged escape must not turn into a different byte.
            const int hi = pos + 2 <= s.size() ? HexDigitValue(s[pos]) : -1;
            // Read only after a valid first digit, so the bounds check above covers both. For \x1f
            // this gives 1 * 16 + 15 = 31.
            const int lo = hi >= 0 ? HexDigitValue(s[pos + 1]) : -1;
            if (lo < 0) {
                why = "bad \\x escape";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: why = std::string("unknown escape \\") + e; return false;
        }
    }
    if (pos >= s.size()) {
        why = "unterminated quoted text";
        return false;
    }
    ++pos;
    return true;
}

}  // namespace orvplat
