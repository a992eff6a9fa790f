// Small text helpers of the framework: numbers with significant digits, a control's text,
// byte order of a 16-bit value and today's date as the user's locale writes it.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

namespace OrvFDT {

// The callers' text buffers hold 128 characters.
inline constexpr int kSignificantTextSize = 128;

// The value with 'digits' significant digits (1 to 17; fewer count as 1), rounded as
// printf rounds and without trailing zeros: 98.0665 with 4 digits is "98.07", 1234567 with
// 3 is "1230000", 0.000125 with 6 is "0.000125". Written without an exponent whenever that
// text fits the buffer, else in exponent form ("1.5e+300"). Infinities and NaN are written
// as printf writes them, -0 as "0". Answers the characters written; with a buffer too small
// for any form the text is "" and the answer 0. Nothing is written past 'capacity'.
int FormatFloatSignificant(float value, int digits, char* text, int capacity = kSignificantTextSize);
int FormatDoubleSignificant(double value, int digits, char* text, int capacity = kSignificantTextSize);

// A finite number written in C notation, blanks around it allowed ("12.5", " -1e3 "); false
// for anything else (other characters, infinities, NaN, an empty text).
bool ParseNumberText(const CString& text, double& value);

// Sets a control's text unless it already holds exactly that text. A changed text goes
// through SetWindowText, so an edit's parent hears EN_CHANGE before this returns; an
// unchanged one sends nothing (no EN_CHANGE, the edit's modify flag and selection stay).
void MfxSetWindowText(HWND hwnd, const char* text);

// Swaps the two bytes in place (values the device sends least significant byte first).
void SwapWordBytes(WORD& value);

// Today (local time of the platform clock) in the user's short-date order and separator,
// two-digit day and month and four-digit year: the form the pages' date exchange accepts.
CString FormatCurrentDate();

}  // namespace OrvFDT
