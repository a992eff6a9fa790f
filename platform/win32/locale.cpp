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
    static thread_local LocaleSettings copy;
    copy = Settings();
    return copy;
}

void SetLocaleSettings(const LocaleSettings& settings)
{
    std::lock_guard<std::mutex> lock(LocaleMutex());
    Settings() = settings;
}

std::string FormatShortDate(WORD year, WORD month, WORD day)
{
    const LocaleSettings s = GetLocaleSettings();
    char buf[64];
    const char* sep = s.dateSeparator.c_str();
    if (s.dateOrder == '1')
        std::snprintf(buf, sizeof buf, "%02u%s%02u%s%04u", day, sep, month, sep, year);
    else if (s.dateOrder == '2')
        std::snprintf(buf, sizeof buf, "%04u%s%02u%s%02u", year, sep, month, sep, day);
    else
        std::snprintf(buf, sizeof buf, "%02u%s%02u%s%04u", month, sep, day, sep, year);
    return buf;
}

bool ParseShortDate(const std::string& text, WORD& year, WORD& month, WORD& day)
{
    const LocaleSettings s = GetLocaleSettings();
    int parts[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (text.compare(pos, s.dateSeparator.size(), s.dateSeparator) != 0 || s.dateSeparator.empty())
                return false;
            pos += s.dateSeparator.size();
        }
        const size_t start = pos;
        int v = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 4)
            v = v * 10 + (text[pos++] - '0');
        if (pos == start)
            return false;
        parts[i] = v;
    }
    if (pos != text.size())
        return false;
    int y, m, d;
    if (s.dateOrder == '1') {
        d = parts[0]; m = parts[1]; y = parts[2];
    } else if (s.dateOrder == '2') {
        y = parts[0]; m = parts[1]; d = parts[2];
    } else {
        m = parts[0]; d = parts[1]; y = parts[2];
    }
    if (y < 1601 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m))
        return false;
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
        std::snprintf(buf, sizeof buf, s.dateOrder == '1' ? "dd%sMM%syyyy" : s.dateOrder == '2' ? "yyyy%sMM%sdd" : "MM%sdd%syyyy", sep, sep);
        value = buf;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(value.size()) + 1;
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
    if (i < sa.size())
        return CSTR_GREATER_THAN;
    if (j < sb.size())
        return CSTR_LESS_THAN;
    return CSTR_EQUAL;
}

LANGID GetUserDefaultLangID() { return orvplat::GetLocaleSettings().language; }
LANGID GetSystemDefaultLangID() { return orvplat::GetLocaleSettings().language; }
LANGID GetUserDefaultUILanguage() { return orvplat::GetLocaleSettings().language; }
LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
