// OLE automation dates and the class library's date and time classes. "Now" always comes
// from the process clock (platform/win32/clock.h): UTC from its wall clock, local time
// through its UTC offset, so tests can set both.
//
// DATE counts days since 1899-12-30 00:00. Below zero the integer part still counts days
// (backwards) while the fraction counts the time of day forwards: -1.25 is 1899-12-29
// 06:00. Conversions round to the nearest millisecond, so 12:00:00 stored as a double
// comes back as 12:00:00 and never as 11:59:59.999. Valid dates run from 0100-01-01 to
// 9999-12-31.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/mfc/cstring.h"
#include "platform/win32/locale.h"
#include "platform/win32/types.h"

typedef double DATE;  // days since 1899-12-30

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif

// Both answer FALSE (and leave the output alone) for a value outside the valid range.
// Milliseconds are kept in both directions.
INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME st);
INT SystemTimeToVariantTime(LPSYSTEMTIME st, DATE* vtime);

namespace orvplat {

// DATE as a plain day count (continuous below zero, for arithmetic and comparison) and back.
double LinearFromDate(DATE d);
DATE DateFromLinear(double days);
// The current UTC time of the process clock as a DATE.
DATE UtcNowDate();
// strftime into a string; the other platform's "%#x" (no leading zeros) is taken as "%-x".
std::string FormatTm(const char* format, const struct tm& t);

}  // namespace orvplat

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) { SetDateTimeSpan(days, hours, minutes, seconds); }

    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24.0; }
    double GetTotalMinutes() const { return m_span * 1440.0; }
    double GetTotalSeconds() const { return m_span * 86400.0; }
    // Components of the span rounded to the second; all carry the span's sign.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    operator double() const { return m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& o) const { return Combine(m_span + o.m_span, o); }
    COleDateTimeSpan operator-(const COleDateTimeSpan& o) const { return Combine(m_span - o.m_span, o); }
    COleDateTimeSpan operator-() const { return Combine(-m_span, *this); }
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& o) { return *this = *this + o; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& o) { return *this = *this - o; }

    bool operator==(const COleDateTimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }
    bool operator!=(const COleDateTimeSpan& o) const { return !(*this == o); }
    bool operator<(const COleDateTimeSpan& o) const { return m_span < o.m_span; }
    bool operator>(const COleDateTimeSpan& o) const { return m_span > o.m_span; }
    bool operator<=(const COleDateTimeSpan& o) const { return m_span <= o.m_span; }
    bool operator>=(const COleDateTimeSpan& o) const { return m_span >= o.m_span; }

    double m_span = 0.0;
    DateTimeSpanStatus m_status = valid;

private:
    COleDateTimeSpan Combine(double span, const COleDateTimeSpan& other) const
    {
        COleDateTimeSpan r(span);
        if (m_status != valid || other.m_status != valid)
            r.m_status = (m_status == null || other.m_status == null) ? null : invalid;
        return r;
    }
};

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // The current local time (the class library's convention); see orvplat::UtcNowDate for UTC.
    static COleDateTime GetCurrentTime();

    COleDateTime() = default;
    COleDateTime(DATE dt) { *this = dt; }
    COleDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        SetDateTime(year, month, day, hour, minute, second);
    }
    COleDateTime(const SYSTEMTIME& st) { *this = st; }

    // A value outside the valid range (or not a number) gives an invalid status.
    COleDateTime& operator=(DATE dt);
    COleDateTime& operator=(const SYSTEMTIME& st);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    // Impossible fields (month 13, 30 February, hour 24, year outside 100..9999) give
    // an invalid status and a zero value; the answer is the new status.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // The time on day zero (1899-12-30).
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    bool GetAsSystemTime(SYSTEMTIME& st) const;
    // Calendar fields; -1 each when the value is not a valid date.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const;  // 1 = 1 January

    // English dates in any of the forms "May 16 2018", "May 16, 2018", "16 May 2018",
    // "2018-05-16", "05/16/2018" (month first; two-digit years: 00-29 -> 20xx, else 19xx),
    // with an optional weekday name and an optional time "hh:mm[:ss]" with or without
    // AM/PM (also after "T"); a time alone lies on day zero. Month and weekday names may
    // be shortened to three letters or more. VAR_DATEVALUEONLY drops the time,
    // VAR_TIMEVALUEONLY the date. The language id is accepted for every language and the
    // text read as English. Failure: false, zero value, invalid status.
    bool ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID lcid = LANG_USER_DEFAULT);

    // strftime conventions; "" for a null and "Invalid DateTime" for an invalid value.
    CString Format(LPCTSTR format) const;

    bool operator==(const COleDateTime& o) const;
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& o) const;

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

// Seconds since 1970-01-01 00:00 UTC, shown in the local time of the process clock.
class CTime {
public:
    static CTime GetCurrentTime();

    CTime() = default;
    CTime(time_t t) : m_time(static_cast<int64_t>(t)) {}
    // Local time fields. Fields out of range (year before 1900 or after 3000, month
    // outside 1..12, day outside 1..31, hour, minute or second out of range) give the zero
    // time; a day past the month's end runs on into the next month. The daylight-saving
    // hint is accepted and not needed: the clock knows the offset.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    CTime(const SYSTEMTIME& st, int dst = -1);

    time_t GetTime() const { return static_cast<time_t>(m_time); }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday

    struct tm* GetLocalTm(struct tm* out) const;
    struct tm* GetGmtTm(struct tm* out) const;
    bool GetAsSystemTime(SYSTEMTIME& st) const;  // local

    CString Format(LPCTSTR format) const;     // local time
    CString FormatGmt(LPCTSTR format) const;  // UTC

    bool operator==(const CTime& o) const { return m_time == o.m_time; }
    bool operator!=(const CTime& o) const { return m_time != o.m_time; }
    bool operator<(const CTime& o) const { return m_time < o.m_time; }
    bool operator>(const CTime& o) const { return m_time > o.m_time; }
    bool operator<=(const CTime& o) const { return m_time <= o.m_time; }
    bool operator>=(const CTime& o) const { return m_time >= o.m_time; }

private:
    SYSTEMTIME Local() const;
    int64_t m_time = 0;
};
