/*
 * Keeps one process-wide set of locale settings and answers the Win32 locale calls from it instead
 * of asking the operating system. Readers get a snapshot taken under a mutex. GetLocaleInfo turns
 * a snapshot into text, and the short-date functions call GetLocaleInfo in turn, so they see
 * settings exactly as other callers do. The LCID arguments are ignored: whatever locale is passed,
 * the shared settings answer.
 */
#include "platform/win32/locale.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace orvplat {

namespace {

std::mutex& LocaleMutex()
{
    static std::mutex m;
    return m;
}

LocaleSettings& Settings()
{
    static LocaleSettings s;
    return s;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Lower-cases ASCII and the Latin-1 capitals by adding 32, so 0xC4 becomes 0xE4. 0xD7 is the
// multiplication sign, which sits among the capitals but has no lower case. Other code points stay
// as they are.
char32_t Fold(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    return c;
}

}  // namespace

const LocaleSettings& GetLocaleSettings()
{
    std::lock_guard<std::mutex> lock(LocaleMutex());
    // The caller gets a reference that outlives the lock, so it must not point at the shared
    // object. Each thread has its own copy, which its next call overwrites; copy the result by
    // value to keep it longer.
    static thread_local LocaleSettings copy;
    copy = Settings();
    return copy;
}

void SetLocaleSettings(const LocaleSettings& settings)
{
    std::lock_guard<std::mutex> lock(LocaleMutex());
    Settings() = settings;
}

ShortDateFormat GetShortDateFormat()
{
    ShortDateFormat f;
    char order[8] = {};
    char separator[8] = {};
    // The count includes the terminator: 0 is a failure and 1 an empty value, so only a count
    // above 1 brings a character. Otherwise the default in f stands.
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, sizeof order) > 1)
        f.order = order[0];
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator) > 1)
        f.separator = separator[0];
    return f;
}

std::string FormatShortDate(WORD year, WORD month, WORD day)
{
    const ShortDateFormat f = GetShortDateFormat();
    char buf[64];
    const char sep = f.separator;
    if (f.order == '0')
        std::snprintf(buf, sizeof buf, "%02u%c%02u%c%04u", month, sep, day, sep, year);
    else if (f.order == '1')
        std::snprintf(buf, sizeof buf, "%02u%c%02u%c%04u", day, sep, month, sep, year);
    else if (f.order == '2')
        std::snprintf(buf, sizeof buf, "%04u%c%02u%c%02u", year, sep, month, sep, day);
    else
        return {};
    return buf;
}

bool ParseShortDate(std::string_view text, WORD& year, WORD& month, WORD& day)
{
    const ShortDateFormat f = GetShortDateFormat();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t pos = 0;
    int n[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // A blank separator stands for any run of blanks, as in a scanf format.
            if (blank(f.separator)) {
                while (pos < text.size() && blank(text[pos]))
                    ++pos;
            } else if (pos < text.size() && text[pos] == f.separator) {
                ++pos;
            } else {
                return false;
            }
        }
        while (pos < text.size() && blank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '+')
            ++pos;
        const size_t start = pos;
        long v = 0;
        // The bound stops the loop before v can overflow: "1234567" is read up to 123456, which
        // exceeds 99999 and is rejected below.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && v <= 99999)
            v = v * 10 + (text[pos++] - '0');
        if (pos == start || v > 99999)
            return false;
        n[i] = static_cast<int>(v);
    }
    int y, m, d;
    if (f.order == '1') {
        d = n[0]; m = n[1]; y = n[2];
    } else if (f.order == '2') {
        y = n[0]; m = n[1]; d = n[2];
    } else {
        m = n[0]; d = n[1]; y = n[2];
    }
    // The century is chosen before the range check: 35 becomes 2035 and passes, 86 becomes 1986
    // and passes, but 36 becomes 2036 and is refused.
    if (y < 86)
        y += 2000;
    else if (y <= 99)
        y += 1900;
    // The month must be tested before DaysIn runs, because DaysIn uses it as an array index.
    if (y < 1986 || y > 2035 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m))
        return false;
    // The outputs are written only here, so a failed parse leaves the caller's values untouched.
    year = static_cast<WORD>(y);
    month = static_cast<WORD>(m);
    day = static_cast<WORD>(d);
    return true;
}

}  // namespace orvplat

int GetLocaleInfo(LCID, LCTYPE type, LPSTR buffer, int size)
{
    const orvplat::LocaleSettings s = orvplat::GetLocaleSettings();
    if (!s.available) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string value;
    char buf[32];
    switch (type) {
    case LOCALE_IDATE:
        value.assign(1, s.dateOrder);
        break;
    case LOCALE_SDATE:
        value = s.dateSeparator;
        break;
    case LOCALE_STIME:
        value = s.timeSeparator;
        break;
    case LOCALE_SDECIMAL:
        value = s.decimal;
        break;
    case LOCALE_STHOUSAND:
        value = s.thousand;
        break;
    case LOCALE_ILANGUAGE:
        std::snprintf(buf, sizeof buf, "%04x", s.language);
        value = buf;
        break;
    case LOCALE_SSHORTDATE: {
        const char* sep = s.dateSeparator.c_str();
        // With order '1' and separator "." this gives "dd.MM.yyyy"; an order other than '1' and
        // '2' gives the month-first pattern.
        std::snprintf(buf, sizeof buf, s.dateOrder == '1' ? "dd%sMM%syyyy" : s.dateOrder == '2' ? "yyyy%sMM%sdd" : "MM%sdd%syyyy", sep, sep);
        value = buf;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(value.size()) + 1;
    // The size query comes before the buffer check, so a null buffer is allowed with size 0.
    if (size == 0)
        return needed;
    if (!buffer || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return needed;
}

int CompareString(LCID, DWORD flags, LPCSTR a, int lengthA, LPCSTR b, int lengthB)
{
    if (!a || !b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view sa(a, lengthA < 0 ? std::strlen(a) : static_cast<size_t>(lengthA));
    const std::string_view sb(b, lengthB < 0 ? std::strlen(b) : static_cast<size_t>(lengthB));
    size_t i = 0, j = 0;
    // Both texts are compared by code point rather than byte; DecodeUtf8 moves i and j past what
    // it read. The first difference decides.
    while (i < sa.size() && j < sb.size()) {
        char32_t ca = orvplat::DecodeUtf8(sa, i);
        char32_t cb = orvplat::DecodeUtf8(sb, j);
        if (flags & NORM_IGNORECASE) {
            ca = orvplat::Fold(ca);
            cb = orvplat::Fold(cb);
        }
        if (ca != cb)
            return ca < cb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    // One text is a prefix of the other here, and the longer one sorts later: "ab" against "abc"
    // gives CSTR_LESS_THAN.
    if (i < sa.size())
        return CSTR_GREATER_THAN;
    if (j < sb.size())
        return CSTR_LESS_THAN;
    return CSTR_EQUAL;
}

LANGID GetUserDefaultLangID() { return orvplat::GetLocaleSettings().language; }
LANGID GetSystemDefaultLangID() { return orvplat::GetLocaleSettings().language; }
LANGID GetUserDefaultUILanguage() { return orvplat::GetLocaleSettings().language; }
// SORT_DEFAULT is 0, so the LCID equals the language id: US English is (1 << 10) | 9 = 0x0409 in
// both.
LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
