// Language and locale settings of the user (language id, date order and separators) and
// the locale-aware comparisons of the platform. Tests set the locale through
// orvplat::SetLocaleSettings.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

typedef WORD LANGID;
typedef DWORD LCID;
typedef DWORD LCTYPE;

#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define SORT_DEFAULT 0x0

#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_CZECH 0x05
#define LANG_DANISH 0x06
#define LANG_GERMAN 0x07
#define LANG_GREEK 0x08
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0a
#define LANG_FINNISH 0x0b
#define LANG_FRENCH 0x0c
#define LANG_HUNGARIAN 0x0e
#define LANG_ITALIAN 0x10
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define LANG_DUTCH 0x13
#define LANG_NORWEGIAN 0x14
#define LANG_POLISH 0x15
#define LANG_PORTUGUESE 0x16
#define LANG_RUSSIAN 0x19
#define LANG_SWEDISH 0x1d
#define LANG_TURKISH 0x1f
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_GERMAN 0x01

#define LANG_USER_DEFAULT 0x0400

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SDATE 0x001D
#define LOCALE_STIME 0x001E
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_IDATE 0x0021
#define LOCALE_SISO639LANGNAME 0x0059

#define NORM_IGNORECASE 0x00000001
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// Copies the locale value with its terminator; answers the characters written including
// the terminator, or 0 (buffer too small, unknown type, locale unavailable). A size of 0
// answers the size needed.
int GetLocaleInfo(LCID locale, LCTYPE type, LPSTR buffer, int size);
// Compares two texts (length -1: up to the terminator); NORM_IGNORECASE folds case.
int CompareString(LCID locale, DWORD flags, LPCSTR a, int lengthA, LPCSTR b, int lengthB);
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();

namespace orvplat {

struct LocaleSettings {
    LANGID language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    char dateOrder = '0';  // LOCALE_IDATE: '0' month-day-year, '1' day-month-year, '2' year-month-day
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string decimal = ".";
    std::string thousand = ",";
    bool available = true;  // false: every GetLocaleInfo call fails
};

const LocaleSettings& GetLocaleSettings();
void SetLocaleSettings(const LocaleSettings& settings);

// The one short date of the system: the date-and-time picker, the framework's dates and the
// pages' date exchange all write and read dates so.
//
// The order is the first character of LOCALE_IDATE ('0' month-day-year, '1' day-month-year,
// '2' year-month-day), the separator the first character of LOCALE_SDATE; when the locale gives
// none, '0' and '/'.
struct ShortDateFormat {
    char order = '0';
    char separator = '/';
};
ShortDateFormat GetShortDateFormat();

// Two-digit day and month and four-digit year, joined with the separator in the locale's
// order; "" for an order other than '0', '1' and '2'.
std::string FormatShortDate(WORD year, WORD month, WORD day);
// Three numbers in the locale's order, each after optional blanks, joined with the separator
// (what follows the third is ignored; any other order reads month-day-year). A two-digit year
// below 86 is 20xx, 86 to 99 is 19xx. False for fewer than three numbers, a negative one, or a
// date outside 1986 to 2035 or that does not exist (29 February only in leap years).
bool ParseShortDate(std::string_view text, WORD& year, WORD& month, WORD& day);

}  // namespace orvplat
