// Dates as the user's locale writes them: the short-date order and separator that the
// pages' date exchange reads back.
//
// Both come from the platform's locale as the date exchange reads them: one character of
// LOCALE_IDATE and one of LOCALE_SDATE; when either cannot be read, month-day-year and "/".
#pragma once

#include "platform/mfc/cstring.h"

namespace OrvFDT {

struct LocaleDateFormat {
    char order = '0';  // '0' month-day-year, '1' day-month-year, '2' year-month-day
    char separator = '/';
};

LocaleDateFormat GetLocaleDateFormat();

// Two-digit day and month, four-digit year, in the locale's order.
CString FormatLocaleDate(int year, int month, int day);
// Three numbers in the locale's order joined by its separator (anything after them is
// ignored); two-digit years below 86 are 20xx, 86 to 99 are 19xx. False for fewer than
// three numbers or a day that does not exist.
bool ParseLocaleDate(const char* text, int& year, int& month, int& day);

}  // namespace OrvFDT
