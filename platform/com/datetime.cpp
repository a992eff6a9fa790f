/*
 * Converts between calendar fields, DATE day counts and Unix seconds, and builds the date, span
 * and time classes on those conversions. Fields are checked by FieldsValid and become a DATE in
 * DateFromFields; the way back is DateToSystemTime, which also decides whether a DATE is valid.
 * Text is cut into tokens, split into time and date by ParseEnglish and range-checked by
 * SetDateTime. COleDateTime calculates and compares with a linear day count, as raw DATEs before
 * day zero don't run in time order. CTime keeps UTC seconds and asks the process clock for the
 * offset when local fields are needed.
 */
#include "platform/com/datetime.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/win32/clock.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixDayOfDateZero = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr double kFirstDay = -657434.0;          // 0100-01-01
constexpr double kLastDay = 2958465.0;           // 9999-12-31

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int DayOfYear(int y, int m, int d)
{
    int n = d;
    for (int k = 1; k < m; ++k)
        n += DaysInMonth(y, k);
    return n;
}

// Whole days since 1970-01-01 of a calendar date (any day number runs on linearly).
int64_t UnixDay(int y, int m, int d)
{
    // Only the first of the month is converted and the day added afterwards, so 31 February 2023
    // becomes 3 March. Midnight is a multiple of kMsPerDay, which keeps the truncating division
    // exact before 1970 too.
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = 1;
    return orvplat::UnixMsFromSystemTime(st) / kMsPerDay + (d - 1);
}

bool DateToSystemTime(DATE d, SYSTEMTIME& out)
{
    // A NaN would pass both range comparisons below, and its conversion to an integer is
    // undefined.
    if (!std::isfinite(d))
        return false;
    const double whole = std::trunc(d);
    if (whole < kFirstDay || whole > kLastDay)
        return false;
    // The fraction's sign is dropped because it counts forwards on either side of zero: -1.25
    // gives whole -1 and 21600000 ms, which is 06:00. A fraction that rounds to 86400000 ms
    // carries into the next day through the addition below.
    const int64_t msOfDay = std::llround(std::fabs(d - whole) * static_cast<double>(kMsPerDay));
    const int64_t unixMs = (static_cast<int64_t>(whole) + kUnixDayOfDateZero) * kMsPerDay + msOfDay;
    const SYSTEMTIME st = orvplat::SystemTimeFromUnixMs(unixMs);
    if (st.wYear > 9999)  // rounded up past the last day
        return false;
    out = st;
    return true;
}

bool FieldsValid(int y, int mo, int d, int h, int mi, int s, int ms)
{
    // The month check comes before DaysInMonth, which would otherwise read outside its table.
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 &&
           h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59 && ms >= 0 && ms <= 999;
}

DATE DateFromFields(int y, int mo, int d, int h, int mi, int s, int ms)
{
    const double day = static_cast<double>(UnixDay(y, mo, d) - kUnixDayOfDateZero);
    const double time = (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / static_cast<double>(kMsPerDay);
    // Before day zero the time is subtracted, so that its size still counts forwards: day -1 at
    // 06:00 is -1 - 0.25 = -1.25.
    return day >= 0 ? day + time : day - time;
}

struct tm TmFromSystemTime(const SYSTEMTIME& st, int32_t offsetSeconds)
{
    struct tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_wday = st.wDayOfWeek;
    t.tm_yday = DayOfYear(st.wYear, st.wMonth, st.wDay) - 1;
    t.tm_isdst = 0;
    t.tm_gmtoff = offsetSeconds;
    t.tm_zone = "";
    return t;
}

// ---- English date parsing

struct Token {
    enum Kind { Number, Word, Colon, Separator };
    explicit Token(Kind k) : kind(k) {}
    Kind kind;
    long value = 0;
    int digits = 0;
    std::string word;  // lower case
};

bool Tokenize(std::string_view s, std::vector<Token>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c) || c == ',') {
            ++i;
        } else if (std::isdigit(c)) {
            Token t(Token::Number);
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                // Nine digits at most keep the value within a 32-bit long.
                if (++t.digits > 9)
                    return false;
                t.value = t.value * 10 + (s[i] - '0');
                ++i;
            }
            out.push_back(t);
        } else if (std::isalpha(c)) {
            // Letters and digits end each other's tokens, so 16T10 yields 16, "t" and 10 without
            // blanks.
            Token t(Token::Word);
            while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
                t.word += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
                ++i;
            }
            out.push_back(t);
        } else if (c == ':') {
            out.emplace_back(Token::Colon);
            ++i;
        } else if (c == '/' || c == '-' || c == '.') {
            out.emplace_back(Token::Separator);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// 1-based index of a name the word abbreviates (three letters or more), else 0.
int NameIndex(const std::string& word, const char* const* names, int count)
{
    if (word.size() < 3)
        return 0;
    for (int k = 0; k < count; ++k) {
        // The first match wins, which is unambiguous because three letters already tell the months
        // apart, and likewise the weekdays.
        if (std::strncmp(names[k], word.c_str(), word.size()) == 0 && std::strlen(names[k]) >= word.size())
            return k + 1;
    }
    return 0;
}

int MonthFromWord(const std::string& word)
{
    static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                          "july",    "august",   "september", "october", "november", "december"};
    return NameIndex(word, kMonths, 12);
}

bool IsWeekday(const std::string& word)
{
    static const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    return NameIndex(word, kDays, 7) != 0;
}

int FullYear(const Token& t)
{
    // The width as typed decides, not the value alone: 18 is 2018 and 30 is 1930, while 018 is the
    // year 18, which later fails the range check.
    if (t.digits <= 2)
        return static_cast<int>(t.value < 30 ? 2000 + t.value : 1900 + t.value);
    return static_cast<int>(t.value);
}

bool LooksLikeYear(const Token& t) { return t.digits >= 3 || t.value > 31; }

struct Parsed {
    bool hasDate = false;
    bool hasTime = false;
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

bool ParseEnglish(std::string_view text, Parsed& p)
{
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens) || tokens.empty())
        return false;

    // The time: n ':' n [':' n] [am|pm], optionally after the word "t".
    std::vector<bool> used(tokens.size(), false);
    // Times are taken out first and marked used, so that their numbers don't mix with those of the
    // date. A second time makes the text invalid.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Number || tokens[i + 1].kind != Token::Colon ||
            tokens[i + 2].kind != Token::Number)
            continue;
        if (p.hasTime)
            return false;
        p.hasTime = true;
        long h = tokens[i].value;
        const long m = tokens[i + 2].value;
        long s = 0;
        size_t end = i + 3;
        if (end + 1 < tokens.size() && tokens[end].kind == Token::Colon && tokens[end + 1].kind == Token::Number) {
            s = tokens[end + 1].value;
            end += 2;
        }
        if (end < tokens.size() && tokens[end].kind == Token::Word &&
            (tokens[end].word == "am" || tokens[end].word == "pm")) {
            if (h < 1 || h > 12)
                return false;
            // The remainder maps 12 to 0 first: 12 am is 0, 12 pm is 12 and 10 pm is 22.
            h = (h % 12) + (tokens[end].word == "pm" ? 12 : 0);
            ++end;
        }
        if (h > 23 || m > 59 || s > 59)
            return false;
        p.hour = static_cast<int>(h);
        p.minute = static_cast<int>(m);
        p.second = static_cast<int>(s);
        for (size_t k = i; k < end; ++k)
            used[k] = true;
        if (i > 0 && tokens[i - 1].kind == Token::Word && tokens[i - 1].word == "t")
            used[i - 1] = true;
        // Resumes after the time; otherwise the 30:15 inside 10:30:15 would count as a second
        // time.
        i = end - 1;
    }

    std::vector<Token> numbers;
    int month = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (used[i])
            continue;
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Number:
            numbers.push_back(t);
            break;
        case Token::Word:
            // A weekday name is accepted but not compared with the date; any other unknown word
            // fails the text.
            if (const int m = MonthFromWord(t.word)) {
                if (month)
                    return false;
                month = m;
            } else if (!IsWeekday(t.word)) {
                return false;
            }
            break;
        // Colons of a complete time are marked used, so one seen here belongs to none.
        case Token::Colon:
            return false;
        case Token::Separator:
            break;
        }
    }

    if (month) {
        if (numbers.size() == 2) {
            // 16 May 2018 takes 16 as the day, while 2018 May 16 has the year first. With two
            // small numbers, as in 5 May 18, the first is the day.
            const bool yearFirst = LooksLikeYear(numbers[0]);
            const Token& day = yearFirst ? numbers[1] : numbers[0];
            const Token& year = yearFirst ? numbers[0] : numbers[1];
            if (day.digits > 2)
                return false;
            p.year = FullYear(year);
            p.day = static_cast<int>(day.value);
        } else if (numbers.size() == 1 && LooksLikeYear(numbers[0])) {
            // A lone number has to look like a year: May 2018 means 1 May 2018, while May 16 is
            // refused.
            p.year = FullYear(numbers[0]);
            p.day = 1;
        } else {
            return false;
        }
        p.month = month;
        p.hasDate = true;
    } else if (numbers.size() == 3) {
        // Three digits or more in front mean year, month, day; otherwise the order is month, day,
        // year. Ranges aren't checked here: 13/01/2018 is parsed as month 13 and refused by
        // SetDateTime.
        const bool yearFirst = numbers[0].digits >= 3;
        const Token& y = yearFirst ? numbers[0] : numbers[2];
        const Token& m = yearFirst ? numbers[1] : numbers[0];
        const Token& d = yearFirst ? numbers[2] : numbers[1];
        if (m.digits > 2 || d.digits > 2)
            return false;
        p.year = FullYear(y);
        p.month = static_cast<int>(m.value);
        p.day = static_cast<int>(d.value);
        p.hasDate = true;
    } else if (!numbers.empty() || !p.hasTime) {
        // What remains valid without a date is a time alone, which keeps the day-zero defaults of
        // Parsed.
        return false;
    }
    return true;
}

}  // namespace

INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME st)
{
    SYSTEMTIME out;
    if (!st || !DateToSystemTime(vtime, out))
        return FALSE;
    *st = out;
    return TRUE;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME st, DATE* vtime)
{
    if (!st || !vtime ||
        !FieldsValid(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, st->wMilliseconds))
        return FALSE;
    *vtime = DateFromFields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, st->wMilliseconds);
    return TRUE;
}

namespace orvplat {

double LinearFromDate(DATE d)
{
    // Turns the fraction forwards in time: -1.25 becomes -1 + 0.25 = -0.75, a quarter of a day
    // after -1.
    const double whole = std::trunc(d);
    return whole + std::fabs(d - whole);
}

DATE DateFromLinear(double days)
{
    // floor, unlike trunc, keeps the fraction from going negative below zero: -0.75 splits into -1
    // and 0.25 and gives -1.25.
    const double whole = std::floor(days);
    const double fraction = days - whole;
    return whole >= 0 ? whole + fraction : whole - fraction;
}

DATE UtcNowDate()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return d;
}

std::string FormatTm(const char* format, const struct tm& t)
{
    if (!format || !*format)
        return std::string();
    std::string fmt;
    for (const char* p = format; *p; ++p) {
        fmt += *p;
        // %% is copied as a pair so that its second sign can't start a specifier: %%#x stays as it
        // is, while %#d becomes %-d.
        if (*p == '%' && p[1] == '#') {
            fmt += '-';
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            fmt += *++p;
        }
    }
    // A zero answer means too small a buffer or an empty result; stop growing at 64 KiB.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::string buf(size, '\0');
        const size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &t);
        if (n > 0) {
            buf.resize(n);
            return buf;
        }
    }
    return std::string();
}

}  // namespace orvplat

// ---- COleDateTimeSpan

namespace {

// Rounding to whole seconds comes first, as few spans are exact in days. One day and one hour give
// 90000 s, from which the getters take 1 day, 25 % 24 = 1 hour and 0 minutes.
int64_t SpanSeconds(double days) { return std::llround(days * 86400.0); }

}  // namespace

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    m_span = days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    m_status = valid;
}

LONG COleDateTimeSpan::GetDays() const { return static_cast<LONG>(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return static_cast<LONG>(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return static_cast<LONG>(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return static_cast<LONG>(SpanSeconds(m_span) % 60); }

// ---- COleDateTime

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return COleDateTime(st);
}

COleDateTime& COleDateTime::operator=(DATE dt)
{
    SYSTEMTIME st;
    // The value is kept even when invalid, unlike the overload for SYSTEMTIME, which resets it to
    // 0.
    m_dt = dt;
    m_status = DateToSystemTime(dt, st) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st)
{
    SYSTEMTIME copy = st;
    DATE d = 0;
    if (SystemTimeToVariantTime(&copy, &d)) {
        m_dt = d;
        m_status = valid;
    } else {
        m_dt = 0;
        m_status = invalid;
    }
    return *this;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (FieldsValid(year, month, day, hour, minute, second, 0)) {
        m_dt = DateFromFields(year, month, day, hour, minute, second, 0);
        m_status = valid;
    } else {
        m_dt = 0;
        m_status = invalid;
    }
    return m_status;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    // The status is tested first, so a value marked null or invalid through SetStatus yields no
    // fields even if m_dt holds a good date.
    return m_status == valid && DateToSystemTime(m_dt, st);
}

int COleDateTime::GetYear() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wYear : -1;
}

int COleDateTime::GetMonth() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMonth : -1;
}

int COleDateTime::GetDay() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDay : -1;
}

int COleDateTime::GetHour() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wHour : -1;
}

int COleDateTime::GetMinute() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMinute : -1;
}

int COleDateTime::GetSecond() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wSecond : -1;
}

int COleDateTime::GetDayOfWeek() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDayOfWeek + 1 : -1;
}

int COleDateTime::GetDayOfYear() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? DayOfYear(st.wYear, st.wMonth, st.wDay) : -1;
}

bool COleDateTime::ParseDateTime(LPCTSTR text, DWORD flags, LCID lcid)
{
    (void)lcid;
    Parsed p;
    if (!text || !ParseEnglish(text, p)) {
        m_dt = 0;
        m_status = invalid;
        return false;
    }
    if (flags & VAR_DATEVALUEONLY)
        p.hour = p.minute = p.second = 0;
    // Replaces the date by day zero, so that the DATE's whole part is 0.
    if (flags & VAR_TIMEVALUEONLY) {
        p.year = 1899;
        p.month = 12;
        p.day = 30;
    }
    return SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second) == valid;
}

CString COleDateTime::Format(LPCTSTR format) const
{
    if (m_status == null)
        return CString();
    SYSTEMTIME st;
    if (!GetAsSystemTime(st))
        return CString("Invalid DateTime");
    return CString(orvplat::FormatTm(format, TmFromSystemTime(st, 0)));
}

bool COleDateTime::operator==(const COleDateTime& o) const
{
    // The linear form makes 0.25 and -0.25 equal, as both mean 06:00 on day zero.
    return m_status == o.m_status && orvplat::LinearFromDate(m_dt) == orvplat::LinearFromDate(o.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Raw DATEs before day zero are out of order: -1.25 is six hours later than -1.0 though
    // smaller. As linear counts they are -0.75 and -1.
    return orvplat::LinearFromDate(m_dt) < orvplat::LinearFromDate(o.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime r;
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        // Null outranks invalid when both occur.
        r.m_status = (m_status == null || span.m_status == COleDateTimeSpan::null) ? null : invalid;
        return r;
    }
    // Adds in linear form and goes back through the DATE constructor, so a sum beyond the valid
    // range comes out invalid. -1.25 plus half a day is -0.75 + 0.5 = -0.25, stored as -1.75.
    return COleDateTime(orvplat::DateFromLinear(orvplat::LinearFromDate(m_dt) + span.m_span));
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + -span; }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& o) const
{
    COleDateTimeSpan r(orvplat::LinearFromDate(m_dt) - orvplat::LinearFromDate(o.m_dt));
    if (m_status != valid || o.m_status != valid)
        r.m_status = (m_status == null || o.m_status == null) ? COleDateTimeSpan::null : COleDateTimeSpan::invalid;
    return r;
}

// ---- CTime

namespace {

int32_t OffsetAt(int64_t utcSeconds) { return orvplat::GetClock().UtcOffsetSeconds(utcSeconds * 1000); }

}  // namespace

CTime CTime::GetCurrentTime()
{
    const int64_t ms = orvplat::GetClock().UtcMs();
    // Rounds down before 1970 too: -1 ms gives -1 s, where plain division would give 0.
    return CTime(static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)));
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    (void)dst;
    if (year < 1900 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return;
    // The fields are read here as if they were UTC; the offset is taken off afterwards.
    const int64_t local = UnixDay(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // The offset belongs to the UTC instant; one correction settles it except inside a
    // clock change, where the earlier reading wins.
    const int64_t guess = local - OffsetAt(local);
    // With an offset of -5 h before and -4 h after a change at 07:00 UTC, 03:30 local first finds
    // -5 h and a guess of 08:30 UTC. There the offset is -4 h, so the result is 07:30 UTC.
    m_time = local - OffsetAt(guess);
}

CTime::CTime(const SYSTEMTIME& st, int dst) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}

SYSTEMTIME CTime::Local() const
{
    // Adding the offset first makes the UTC conversion deliver local fields.
    return orvplat::SystemTimeFromUnixMs((m_time + OffsetAt(m_time)) * 1000);
}

int CTime::GetYear() const { return Local().wYear; }
int CTime::GetMonth() const { return Local().wMonth; }
int CTime::GetDay() const { return Local().wDay; }
int CTime::GetHour() const { return Local().wHour; }
int CTime::GetMinute() const { return Local().wMinute; }
int CTime::GetSecond() const { return Local().wSecond; }
int CTime::GetDayOfWeek() const { return Local().wDayOfWeek + 1; }

struct tm* CTime::GetLocalTm(struct tm* out) const
{
    if (!out)
        return nullptr;
    *out = TmFromSystemTime(Local(), OffsetAt(m_time));
    return out;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    if (!out)
        return nullptr;
    *out = TmFromSystemTime(orvplat::SystemTimeFromUnixMs(m_time * 1000), 0);
    return out;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    st = Local();
    return true;
}

CString CTime::Format(LPCTSTR format) const
{
    struct tm t;
    return CString(orvplat::FormatTm(format, *GetLocalTm(&t)));
}

CString CTime::FormatGmt(LPCTSTR format) const
{
    struct tm t;
    return CString(orvplat::FormatTm(format, *GetGmtTm(&t)));
}
