/*
 * Reads and edits sectioned key=value text. Lookup and editing work on whole texts in memory: the
 * text is split into lines, each line is classified, and names are matched without regard to case.
 * Reading a file decodes its bytes first and then looks up one entry. Writing checks the entry,
 * then reads, edits and replaces the file under one process-wide lock. Nothing is cached, so each
 * call sees the file as it is on disk at that moment.
 */
#include "platform/win32/profile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/win32/fileio.h"
#include "platform/win32/text.h"

namespace orvplat {

namespace {

constexpr size_t kMaxProfileBytes = 16u << 20;

// The '\r' counts as a blank because SplitLines leaves it on the lines of CR LF files; without it,
// values would end in a stray '\r'.
std::string_view Trim(std::string_view s)
{
    const char* blanks = " \t\r";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool IsAscii(std::string_view s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Two ASCII names are compared here byte by byte, folding only A to Z. If either holds a byte of
// 0x80 or above, CString compares them, since case pairs outside ASCII cannot be folded one byte
// at a time.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z')
                x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = static_cast<char>(y - 'A' + 'a');
            if (x != y)
                return false;
        }
        return true;
    }
    return CString(a).CompareNoCase(std::string(b).c_str()) == 0;
}

struct Line {
    enum Kind { Blank, Comment, Section, Entry, Other } kind = Blank;
    std::string_view name;   // section or key, trimmed
    std::string_view value;  // trimmed
};

// The first character decides before '=' is looked for, so ";a=b" is a comment and "[a=b]" a
// section. The first '=' splits an entry: "a=b=c" gives key "a" and value "b=c". A header without
// ']' takes the rest of the line as its name. The names and values are views into raw and live no
// longer than its text.
Line ParseLine(std::string_view raw)
{
    Line line;
    const std::string_view s = Trim(raw);
    if (s.empty())
        return line;
    if (s[0] == ';') {
        line.kind = Line::Comment;
    } else if (s[0] == '[') {
        line.kind = Line::Section;
        const size_t close = s.find(']');
        line.name = Trim(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (const size_t eq = s.find('='); eq != std::string_view::npos) {
        line.kind = Line::Entry;
        line.name = Trim(s.substr(0, eq));
        line.value = Trim(s.substr(eq + 1));
    } else {
        line.kind = Line::Other;
    }
    return line;
}

// Only one matching outer pair goes: "'x'" in double quotes keeps its single quotes. A lone quote
// character stays, because the size test stops it from serving as both ends.
std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Lines without their '\n' (a '\r' before it stays in the line, so CR LF files keep it).
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            // The remainder is added even when empty, so the result always has at least one
            // element. ProfileWithValue relies on this when it calls back() on it.
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// The value as written: quoted when reading would otherwise drop its blanks or quotes.
std::string StoredValue(std::string_view value)
{
    if (value != Trim(value) || Unquote(value).size() != value.size())
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

int64_t ParseProfileNumber(std::string_view s)
{
    s = Trim(s);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    const int base = NumberBase(s, i);
    int64_t n = 0;
    for (; i < s.size(); ++i) {
        const int digit = DigitValue(s[i], base);
        if (digit < 0)
            break;
        n = n * base + digit;
        // Capping at each step also keeps n small enough that the next multiplication by 10 or 16
        // cannot overflow 64 bits, however many digits follow.
        if (n > 0xFFFFFFFFLL)
            n = 0xFFFFFFFFLL;  // saturate; the answer is 32 bits wide anyway
    }
    return negative ? -n : n;
}

std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

// Entries above the first header never match, because inSection starts out false. The answer is a
// copy, so it does not depend on text staying alive.
std::optional<std::string> ProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    for (const std::string_view raw : SplitLines(text)) {
        const Line line = ParseLine(raw);
        if (line.kind == Line::Section)
            inSection = EqualNoCase(line.name, section);
        else if (inSection && line.kind == Line::Entry && EqualNoCase(line.name, key))
            return std::string(Unquote(line.value));
    }
    return std::nullopt;
}

// Rebuilds the text line by line, dropping, replacing or keeping each one, and adds the entry
// afterwards if no line took it. For example, setting y to 2 in section a of "[a]\nx=1\n\n[b]\n"
// leaves insertAt at 2, after "x=1", so "y=2" lands before the blank line that separates the
// sections.
std::string ProfileWithValue(std::string_view text, std::string_view section, const char* key, const char* value)
{
    section = Trim(section);
    const std::string_view keyName = key ? Trim(key) : std::string_view();
    // One CR LF anywhere in the text makes the added lines end in CR LF. Kept lines carry their
    // own '\r', so mixed files stay mixed.
    const std::string cr = text.find("\r\n") != std::string_view::npos ? "\r" : "";
    const std::string entry = key && value ? std::string(keyName) + "=" + StoredValue(value) + cr : std::string();

    std::vector<std::string> out;
    bool inSection = false;
    bool firstOccurrence = false;  // inside the section's first occurrence
    bool sectionSeen = false;
    bool done = false;             // the entry is in place
    size_t insertAt = 0;           // after the last non-blank line of the first occurrence
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.back().empty())
        lines.pop_back();  // what follows the last line break; every line gets one below
    for (const std::string_view raw : lines) {
        const Line line = ParseLine(raw);
        if (line.kind == Line::Section) {
            inSection = EqualNoCase(line.name, section);
            firstOccurrence = inSection && !sectionSeen;
            sectionSeen = sectionSeen || inSection;
            if (inSection && !key)
                continue;  // the whole section goes
            out.emplace_back(raw);
            if (firstOccurrence)
                insertAt = out.size();
            continue;
        }
        if (inSection && !key)
            continue;
        if (inSection && line.kind == Line::Entry && EqualNoCase(line.name, keyName)) {
            // With a null value, done stays false and every matching entry in every occurrence of
            // the section is dropped.
            if (value && !done) {
                out.push_back(entry);
                done = true;
            }
            continue;  // removed, or a later duplicate that could never be read
        }
        out.emplace_back(raw);
        if (firstOccurrence && line.kind != Line::Blank)
            insertAt = out.size();
    }
    if (key && value && !done && sectionSeen) {
        out.insert(out.begin() + static_cast<ptrdiff_t>(insertAt), entry);
        done = true;
    }

    std::string result;
    for (const std::string& line : out) {
        result += line;
        result += '\n';
    }
    // Reached when the section does not exist yet. A blank line sets it off from earlier text; an
    // empty text starts directly with the header.
    if (key && value && !done) {
        if (!result.empty())
            result += cr + "\n";
        result += "[" + std::string(section) + "]" + cr + "\n" + entry + "\n";
    }
    return result;
}

// Refuses what ParseLine would read back as something else: a ']' ends a section name early, an
// '=' moves the split, and a key starting with '[' or ';' turns the line into a header or a
// comment.
bool IsWritableProfileEntry(std::string_view section, const char* key, const char* value)
{
    const auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (hasBreak(section) || section.find(']') != std::string_view::npos)
        return false;
    if (key) {
        const std::string_view k = Trim(key);
        // Line breaks are looked for in the untrimmed key, since Trim would hide a '\r' at its
        // ends.
        if (k.empty() || hasBreak(key) || k.find('=') != std::string_view::npos || k[0] == '[' || k[0] == ';')
            return false;
    }
    return !value || !hasBreak(value);
}

std::string ProfileTextFromBytes(std::string_view bytes)
{
    const auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    if (starts("\xEF\xBB\xBF"))
        return TextFromBytes(bytes.substr(3));
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        std::u16string units;
        units.reserve(bytes.size() / 2);
        // Starts after the two mark bytes and takes whole pairs, so an odd last byte is ignored.
        // The bytes FF FE 41 00 give lo 0x41 and hi 0, which is "A".
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            units += static_cast<char16_t>(lo | (hi << 8));
        }
        return Utf16ToUtf8(units);
    }
    return TextFromBytes(bytes);
}

bool ReadProfileFile(const std::string& path, std::string& text, std::string* error)
{
    std::string bytes;
    if (!ReadFile(path, bytes, error, kMaxProfileBytes))
        return false;
    text = ProfileTextFromBytes(bytes);
    return true;
}

std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              std::string_view defaultValue, size_t maxChars)
{
    std::string text;
    std::optional<std::string> value;
    if (ReadProfileFile(fileName, text))
        value = ProfileValue(text, section, key);
    // A key that is present but empty answers the empty string; the default stands in only for a
    // missing key or an unreadable file.
    std::string s = value ? std::move(*value) : std::string(defaultValue);
    s.resize(Utf8Offset(s, maxChars));
    return s;
}

std::string ApplicationProfileFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("ORVPLAT_PROFILE_DIR"); dir && *dir)
        return dir;
    return UserConfigDir() + "/orvplat/profile";
}

std::string ApplicationProfilePath(std::string_view profileName)
{
    if (profileName.find_first_of("/\\") != std::string_view::npos)
        return MapPath(profileName);
    std::string path = ApplicationProfileFolder() + "/" + std::string(profileName);
    // The length test comes first so that the subtraction cannot wrap. "Setup.INI" stays as it is,
    // while "setup" becomes "setup.ini".
    if (profileName.size() < 4 || !EqualNoCase(profileName.substr(profileName.size() - 4), ".ini"))
        path += ".ini";
    return path;
}

bool WriteProfileEntry(const std::string& path, std::string_view section, const char* key, const char* value,
                       std::string* error)
{
    if (!IsWritableProfileEntry(section, key, value)) {
        if (error)
            *error = "profile entry cannot be stored: line break, ']' in the section or '=' in the key";
        return false;
    }
    // Held from the read to the write; otherwise two threads could start from the same text and
    // the later write would lose the earlier change.
    std::lock_guard<std::mutex> lock(WriteMutex());
    const std::string file = MapPath(path);
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    std::string text;
    if (exists && !ReadProfileFile(file, text, error))
        return false;  // never replace a profile that could not be read
    const std::string updated = ProfileWithValue(text, section, key, value);
    // Nothing is written when the edit changes nothing, so removing an entry from a file that does
    // not exist creates neither the file nor its folder.
    if (exists ? updated == text : updated.empty())
        return true;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty() && !CreateFolders(parent.string())) {
        if (error)
            *error = "cannot create the folder " + parent.string();
        return false;
    }
    return WriteFileAtomic(file, updated, error);
}

}  // namespace orvplat

DWORD GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPTSTR buffer, DWORD size,
                              LPCTSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    // Done before the remaining checks, so that every later return leaves a terminated string in
    // the buffer.
    buffer[0] = '\0';
    if (!section || !key)
        return 0;
    std::string text;
    std::optional<std::string> value;
    if (fileName && orvplat::ReadProfileFile(fileName, text))
        value = orvplat::ProfileValue(text, section, key);
    std::string s;
    if (value) {
        s = std::move(*value);
    } else if (defaultValue) {
        s = defaultValue;
        // For a default of blanks only, the search answers npos, and npos + 1 wraps to 0, which
        // erases the whole string.
        s.erase(s.find_last_not_of(" \t") + 1);
    }
    size_t n = std::strlen(s.c_str());  // a zero byte in the file ends the value
    if (n > size - 1) {
        n = size - 1;
        // s[n] is the first byte left out; while it continues a character, the cut moves back to
        // that character's start. With size 3 and "a" followed by a two-byte character, n goes
        // from 2 to 1 and only "a" is copied.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;  // do not split a character
    }
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, INT defaultValue, LPCTSTR fileName)
{
    std::string text;
    if (!section || !key || !fileName || !orvplat::ReadProfileFile(fileName, text))
        return static_cast<UINT>(defaultValue);
    const std::optional<std::string> value = orvplat::ProfileValue(text, section, key);
    if (!value)
        return static_cast<UINT>(defaultValue);
    // Negative numbers wrap to 32 bits: "-1" answers 4294967295, which a caller converting to INT
    // sees as -1 again.
    return static_cast<UINT>(static_cast<uint32_t>(orvplat::ParseProfileNumber(*value)));
}
