/*
 * Turns year, month and day into text and back, in the order and with the separator of the user's
 * locale. Both directions ask for the format anew on each call, so text written under one setting
 * may not parse after the setting changes. Parsing stores its results only after the whole date
 * has passed the validity check.
 */
#include "framework/document/localedate.h"

#include <cctype>
#include <climits>

#include "framework/model/devvalue.h"
#include "platform/win32/locale.h"

namespace OrvFDT {

namespace {

bool ReadNumber(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Tested after each digit, so v stays at or below 999999 and cannot overflow a long.
        if (v > 99999)
            return false;
    }
    out = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace

LocaleDateFormat GetLocaleDateFormat()
{
    LocaleDateFormat f;
    char order[2] = {};
    char separator[2] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, 2) == 0 ||
        GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, 2) == 0 || !order[0] || !separator[0])
        return f;
    f.order = order[0];
    f.separator = separator[0];
    return f;
}

CString FormatLocaleDate(int year, int month, int day)
{
    const LocaleDateFormat f = GetLocaleDateFormat();
    CString out;
    if (f.order == '1')
        out.Format("%02d%c%02d%c%04d", day, f.separator, month, f.separator, year);
    else if (f.order == '2')
        out.Format("%04d%c%02d%c%02d", year, f.separator, month, f.separator, day);
    else
        out.Format("%02d%c%02d%c%04d", month, f.separator, day, f.separator, year);
    return out;
}

bool ParseLocaleDate(const char* text, int& year, int& month, int& day)
{
    if (!text)
        return false;
    const LocaleDateFormat f = GetLocaleDateFormat();
    const char* p = text;
    int n[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The separator must directly follow the digits, while ReadNumber skips blanks before
            // a number: with "/", "3/ 4/2024" parses and "3 /4/2024" does not.
            if (*p != f.separator)
                return false;
            ++p;
        }
        if (!ReadNumber(p, n[i]))
            return false;
    }
    int y = 0, m = 0, d = 0;
    if (f.order == '1') {
        d = n[0];
        m = n[1];
        y = n[2];
    } else if (f.order == '2') {
        y = n[0];
        m = n[1];
        d = n[2];
    } else {
        m = n[0];
        d = n[1];
        y = n[2];
    }
    // 85 becomes 2085 and 86 becomes 1986; negative years and those from 100 up reach the check
    // unchanged.
    if (y >= 0 && y < 86)
        y += 2000;
    else if (y >= 86 && y <= 99)
        y += 1900;
    if (!IsValidYmd(y, m, d))
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

}  // namespace OrvFDT
