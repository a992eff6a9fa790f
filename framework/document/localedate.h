// Dates as the user's locale writes them: the short-date order and separator that the
// date exchange of the pages reads back.
//
// The platform does not answer the locale yet, so the order is month-day-year with "/"
// (what the pages fall back to when the locale cannot be read) unless a test or the frame
// sets another with SetLocaleDateFormat.
#pragma once

#include "platform/mfc/cstring.h"

namespace OrvFDT {

struct LocaleDateFormat {
    char order = '0';  // '0' month-day-year, '1' day-month-year, '2' year-month-day
    char separator = '/';
};

LocaleDateFormat GetLocaleDateFormat();
// Null restores month-day-year with "/".
void SetLocaleDateFormat(const LocaleDateFormat* format);

// Two-digit day and month, four-digit year, in the locale's order.
CString FormatLocaleDate(int year, int month, int day);
// Three numbers in the locale's order joined by its separator (anything after them is
// ignored); two-digit years below 86 are 20xx, 86 to 99 are 19xx. False for fewer than
// three numbers or a day that does not exist.
bool ParseLocaleDate(const char* text, int& year, int& month, int& day);

}  // namespace OrvFDT
