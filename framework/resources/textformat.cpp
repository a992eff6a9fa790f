/*
 * Turns numbers into text with a chosen count of significant digits, reads number text back, and
 * adds small helpers for window text, byte order and the date. The float and double entry points
 * share one formatter, which lets printf do the rounding and then only rearranges the digits it
 * produced. Nothing here keeps state between calls.
 */
#include "framework/resources/textformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/window.h"

namespace OrvFDT {

namespace {

// Copies the text with its terminator only if both fit: a size equal to the capacity would leave
// no room for the zero. Otherwise the buffer stays as it was and the answer is 0.
int Put(const std::string& s, char* text, int capacity)
{
    if (static_cast<int>(s.size()) >= capacity)
        return 0;
    std::memcpy(text, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

int FormatSignificant(double value, int digits, char* text, int capacity)
{
    if (!text || capacity <= 0)
        return 0;
    text[0] = '\0';
    // Seventeen digits are enough to tell any two doubles apart, and the limit keeps the printed
    // exponent form well inside buf.
    digits = std::clamp(digits, 1, 17);
    if (!std::isfinite(value)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", value);
        return Put(buf, text, capacity);
    }
    if (value == 0.0)
        return Put("0", text, capacity);

    // The rounded digits and the decimal exponent, as printf rounds them.
    char buf[64];
    // One digit stands before the point, so the precision is digits - 1: 98.0665 with 4 digits
    // prints 9.807e+01, which gives mantissa 9807 and exponent 1.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string mantissa;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            mantissa += *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const int n = static_cast<int>(mantissa.size());

    std::string whole, fraction;
    // The point belongs after exponent + 1 digits. 1234567 with 3 digits has mantissa 123 and
    // exponent 6, so four zeros are appended to reach seven digits.
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        whole = mantissa.substr(0, static_cast<size_t>(std::min(intDigits, n)));
        if (intDigits > n)
            whole.append(static_cast<size_t>(intDigits - n), '0');
        else
            fraction = mantissa.substr(static_cast<size_t>(intDigits));
    } else {
        whole = "0";
        // 0.000125 has exponent -4, so three zeros go between the point and the mantissa.
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string fixed = (negative ? "-" : "") + whole;
    if (!fraction.empty())
        fixed += "." + fraction;
    if (static_cast<int>(fixed.size()) < capacity)
        return Put(fixed, text, capacity);

    // Reached only when the fixed form does not fit, as with 1.5e300 and its 301 digits in a
    // 128-character buffer.
    std::string rest = mantissa.substr(1);
    while (!rest.empty() && rest.back() == '0')
        rest.pop_back();
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = (negative ? "-" : "") + mantissa.substr(0, 1);
    if (!rest.empty())
        scientific += "." + rest;
    scientific += exp;
    return Put(scientific, text, capacity);
}

}  // namespace

int FormatFloatSignificant(float value, int digits, char* text, int capacity)
{
    return FormatSignificant(static_cast<double>(value), digits, text, capacity);
}

int FormatDoubleSignificant(double value, int digits, char* text, int capacity)
{
    return FormatSignificant(value, digits, text, capacity);
}

void MfxSetWindowText(HWND hwnd, const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    // Texts of different length cannot be equal, so the window's text is fetched only when the
    // lengths agree.
    if (GetWindowTextLength(hwnd) == static_cast<int>(length)) {
        std::string current(length + 1, '\0');
        const int got = GetWindowText(hwnd, current.data(), static_cast<int>(current.size()));
        if (got == static_cast<int>(length) && std::memcmp(current.data(), text, length) == 0)
            return;
    }
    SetWindowText(hwnd, text);
}

// The shifts work on int, and the cast drops what moved above bit 15: 0x1234 becomes 0x3412.
void SwapWordBytes(WORD& value) { value = static_cast<WORD>((value >> 8) | (value << 8)); }

CString FormatCurrentDate()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return CString(orvplat::FormatShortDate(now.wYear, now.wMonth, now.wDay).c_str());
}

bool ParseNumberText(const CString& text, double& value)
{
    CString t(text);
    t.Trim();
    if (t.IsEmpty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.GetString(), &end);
    // The whole text must be consumed, so 12abc fails at the a; 1e999 overflows to infinity and
    // fails too. value is written only on success.
    if (!end || *end != '\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

}  // namespace OrvFDT
