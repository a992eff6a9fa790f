/*
 * Checks dates in their various forms: DATE numbers counted in days from 1899-12-30, SYSTEMTIME
 * fields, COleDateTime with its status, and CTime in UTC seconds. Conversions are run in both
 * directions, so an error in either one shows. Tests that depend on the current time or the time
 * zone create a VirtualClock and then a ScopedClock on it, in that order, so the scope ends before
 * the clock is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/com/datetime.h"
#include "platform/win32/clock.h"

namespace {

// Plain ints, so that impossible values such as month 13 can be listed too. Rows are filled by
// position, from year down to millisecond.
struct Fields {
    int y, mo, d, h, mi, s, ms;
};

// The day of the week stays 0 whatever the date is, so conversions fed from here must work without
// it. The casts keep 16 bits, so negative values do not fit.
SYSTEMTIME ToSystemTime(const Fields& f)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(f.y);
    st.wMonth = static_cast<WORD>(f.mo);
    st.wDay = static_cast<WORD>(f.d);
    st.wHour = static_cast<WORD>(f.h);
    st.wMinute = static_cast<WORD>(f.mi);
    st.wSecond = static_cast<WORD>(f.s);
    st.wMilliseconds = static_cast<WORD>(f.ms);
    return st;
}

// Shows whole seconds; milliseconds are lost in this form.
std::string Text(const COleDateTime& t) { return t.Format("%Y-%m-%d %H:%M:%S").Str(); }

TEST(DateTest, DatesAndSystemTimesConvertBothWays)
{
    // The whole part selects the day and the size of the fraction the time: -1.25 is day -1,
    // 1899-12-29, plus a quarter day, 06:00. A day has 86400000 milliseconds, so 1234 of them give
    // 1.234 seconds. The last two rows are the ends of the range, years 100 and 9999.
    const struct {
        DATE date;
        Fields f;
    } cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},
        {0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},  // below zero the fraction still runs forwards
        {-1.75, {1899, 12, 29, 18, 0, 0, 0}},
        {2.25, {1900, 1, 1, 6, 0, 0, 0}},
        {43236.0, {2018, 5, 16, 0, 0, 0, 0}},
        {43236.0 + 1234.0 / 86400000.0, {2018, 5, 16, 0, 0, 1, 234}},
        {-657434.0, {100, 1, 1, 0, 0, 0, 0}},
        {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
        const SYSTEMTIME want = ToSystemTime(c.f);
        EXPECT_EQ(st.wYear, want.wYear);
        EXPECT_EQ(st.wMonth, want.wMonth);
        EXPECT_EQ(st.wDay, want.wDay);
        EXPECT_EQ(st.wHour, want.wHour);
        EXPECT_EQ(st.wMinute, want.wMinute);
        EXPECT_EQ(st.wSecond, want.wSecond);
        EXPECT_EQ(st.wMilliseconds, want.wMilliseconds);

        SYSTEMTIME in = want;
        // A value that matches no case, so a call that succeeds without writing the result is
        // noticed.
        DATE back = 99;
        ASSERT_TRUE(SystemTimeToVariantTime(&in, &back));
        // The tolerance of 1e-9 days is about 0.09 milliseconds, finer than the fields can
        // express.
        EXPECT_NEAR(back, c.date, 1e-9);
    }
    // -0.5 is the same moment as 0.5.
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(-0.5, &st));
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 12);
}

TEST(DateTest, RoundsToTheNearestMillisecond)
{
    SYSTEMTIME st{};
    // Just under noon comes back as noon, not 11:59:59.
    ASSERT_TRUE(VariantTimeToSystemTime(43236.5 - 1e-9, &st));
    // The input lies about 0.09 milliseconds before noon, less than half a millisecond, so it
    // rounds up.
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(st.wMilliseconds, 0);
    // Just under midnight carries into the next day.
    ASSERT_TRUE(VariantTimeToSystemTime(43236.999999999, &st));
    EXPECT_EQ(st.wDay, 17);
    EXPECT_EQ(st.wHour, 0);
    // The same carry below zero: day -1 at 24:00 is day 0 at 00:00.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.999999999, &st));
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 0);

    // Every millisecond of a second survives the trip through DATE, on both sides of zero.
    for (const int year : {2018, 1899, 1850}) {
        for (int ms = 0; ms < 1000; ++ms) {
            SYSTEMTIME in = ToSystemTime({year, 7, 4, 13, 59, 58, ms});
            DATE d;
            ASSERT_TRUE(SystemTimeToVariantTime(&in, &d));
            SYSTEMTIME out{};
            ASSERT_TRUE(VariantTimeToSystemTime(d, &out));
            ASSERT_EQ(out.wMilliseconds, ms) << year;
            ASSERT_EQ(out.wSecond, 58);
        }
    }
}

TEST(DateTest, InvalidDatesGiveMinusOneFields)
{
    // One day past the end, one day before the start, a time on the last day that rounds into year
    // 10000, and two values that are no dates at all.
    const DATE bad[] = {2958466.0, -657435.0, 2958465.999999999, std::nan(""),
                        std::numeric_limits<double>::infinity()};
    for (const DATE d : bad) {
        SCOPED_TRACE(d);
        const COleDateTime t(d);
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(t.GetYear(), -1);
        EXPECT_EQ(t.GetMonth(), -1);
        EXPECT_EQ(t.GetDay(), -1);
        EXPECT_EQ(t.GetHour(), -1);
        EXPECT_EQ(t.GetMinute(), -1);
        EXPECT_EQ(t.GetSecond(), -1);
        EXPECT_EQ(t.GetDayOfWeek(), -1);
        EXPECT_EQ(t.Format("%Y"), "Invalid DateTime");
        SYSTEMTIME st{};
        EXPECT_FALSE(VariantTimeToSystemTime(d, &st));
    }

    // Each row breaks one limit: 29 February in a common year, month 13, hour 24, minute 60, and
    // the years just outside 100 to 9999.
    const Fields impossible[] = {{2018, 2, 29, 0, 0, 0, 0}, {2018, 13, 1, 0, 0, 0, 0}, {2018, 1, 1, 24, 0, 0, 0},
                                 {2018, 1, 1, 0, 60, 0, 0}, {99, 1, 1, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0}};
    for (const Fields& f : impossible) {
        COleDateTime t;
        EXPECT_EQ(t.SetDateTime(f.y, f.mo, f.d, f.h, f.mi, f.s), COleDateTime::invalid);
        EXPECT_EQ(t.GetDay(), -1);
        EXPECT_EQ(t.m_dt, 0.0);
    }
    COleDateTime valid(2016, 2, 29, 0, 0, 0);
    EXPECT_EQ(valid.GetStatus(), COleDateTime::valid);
    // The stored date remains, but the getters go by the status. Null formats as empty text,
    // unlike invalid.
    valid.SetStatus(COleDateTime::null);
    EXPECT_EQ(valid.GetYear(), -1);
    EXPECT_EQ(valid.Format("%Y"), "");
}

TEST(DateTest, ParsesEnglishDates)
{
    // With slashes the month comes first. Two-digit years land in either century: 18 is 2018 and
    // 99 is 1999. 12:00am is hour 0, and a time alone falls on day zero, 1899-12-30.
    const struct {
        const char* text;
        const char* want;
    } good[] = {
        {"May 16 2018", "2018-05-16 00:00:00"},
        {"16 May 2018", "2018-05-16 00:00:00"},
        {"May 16, 2018", "2018-05-16 00:00:00"},
        {"2018-05-16", "2018-05-16 00:00:00"},
        {"05/16/2018", "2018-05-16 00:00:00"},
        {"5/16/18", "2018-05-16 00:00:00"},
        {"12/31/99", "1999-12-31 00:00:00"},
        {"Wed May 16 2018 10:20", "2018-05-16 10:20:00"},
        {"2018-05-16T10:20:30", "2018-05-16 10:20:30"},
        {"september 1 1999 11:59:59 PM", "1999-09-01 23:59:59"},
        {"Sept 1 1999 12:00am", "1999-09-01 00:00:00"},
        {"Feb 29 2016", "2016-02-29 00:00:00"},
        {"10:30", "1899-12-30 10:30:00"},
    };
    for (const auto& c : good) {
        COleDateTime t;
        EXPECT_TRUE(t.ParseDateTime(c.text, 0, LANG_ENGLISH)) << c.text;
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid) << c.text;
        EXPECT_EQ(Text(t), c.want) << c.text;
    }

    // 13/01/2018 is refused, not read with the day first. A time above 12 hours with pm, a second
    // time and trailing characters make the whole text invalid.
    const char* const bad[] = {"",
                               "   ",
                               "May",
                               "Foo 16 2018",
                               "13/01/2018",
                               "16.05.2018",
                               "Feb 30 2018",
                               "May 16 2018 25:00",
                               "2018-05-16 10:61",
                               "May 16 2018 10:20 xm",
                               "May 16 2018 10:20 11:30",
                               "0050-01-01",
                               "2018/05/16/17",
                               "1:2:3:4",
                               "May 16 2018 13:00 pm",
                               "16 May 2018 #"};
    for (const char* text : bad) {
        // Starts with a valid date, so the checks show that a failed parse replaces the old value
        // and status.
        COleDateTime t(2002, 1, 1, 0, 0, 0);
        EXPECT_FALSE(t.ParseDateTime(text, 0, LANG_ENGLISH)) << text;
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid) << text;
        EXPECT_EQ(t.GetYear(), -1) << text;
        EXPECT_EQ(t.m_dt, 0.0) << text;
    }
    COleDateTime t;
    EXPECT_FALSE(t.ParseDateTime(nullptr));

    // The flags choose which half is kept: without the time it becomes midnight, without the date
    // it becomes day zero.
    ASSERT_TRUE(t.ParseDateTime("May 16 2018 10:20", VAR_DATEVALUEONLY));
    EXPECT_EQ(Text(t), "2018-05-16 00:00:00");
    ASSERT_TRUE(t.ParseDateTime("May 16 2018 10:20", VAR_TIMEVALUEONLY));
    EXPECT_EQ(Text(t), "1899-12-30 10:20:00");
}

TEST(DateTest, FieldsFormatAndArithmetic)
{
    const COleDateTime d(2018, 5, 16, 0, 0, 0);
    EXPECT_EQ(d.m_dt, 43236.0);
    // Days count from 1 for Sunday.
    EXPECT_EQ(d.GetDayOfWeek(), 4);  // Wednesday
    // 31 + 28 + 31 + 30 days up to the end of April, plus 16.
    EXPECT_EQ(d.GetDayOfYear(), 136);
    EXPECT_EQ(d.Format("%A, %d %B %Y"), "Wednesday, 16 May 2018");
    // The # drops leading zeros. After %% it is ordinary text.
    EXPECT_EQ(d.Format("%#d.%#m.%Y %%#"), "16.5.2018 %#");

    const COleDateTime noon = d + COleDateTimeSpan(0, 12, 0, 0);
    EXPECT_EQ(noon.GetHour(), 12);
    const COleDateTimeSpan diff = noon - d;
    EXPECT_DOUBLE_EQ(diff.GetTotalSeconds(), 43200.0);
    EXPECT_EQ(diff.GetHours(), 12);
    EXPECT_LT(d, noon);
    EXPECT_EQ(noon - COleDateTimeSpan(0.5), d);

    // Below zero the arithmetic runs along the time line, not along the raw number.
    const COleDateTime early(-1.25);  // 1899-12-29 06:00
    // 06:00 plus twelve hours is 18:00 on the same day, which is -1.75; adding 0.5 to the raw
    // number would give -0.75. One day later is 1899-12-30 06:00, which is 0.25.
    EXPECT_DOUBLE_EQ((early + COleDateTimeSpan(0, 12, 0, 0)).m_dt, -1.75);
    EXPECT_DOUBLE_EQ((early + COleDateTimeSpan(1.0)).m_dt, 0.25);
    // 06:00 comes before 18:00 on that day, although -1.25 is the larger number.
    EXPECT_LT(early, COleDateTime(-1.75));
    EXPECT_EQ(COleDateTime(-0.5), COleDateTime(0.5));
    EXPECT_DOUBLE_EQ((COleDateTime(0.25) - early).GetTotalDays(), 1.0);

    const COleDateTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    const COleDateTimeSpan back = -span;
    EXPECT_EQ(back.GetDays(), -1);
    EXPECT_EQ(back.GetSeconds(), -4);

    // The start lies far beyond the last valid day, and the sum carries the invalid status on.
    EXPECT_EQ((COleDateTime(1e7) + span).GetStatus(), COleDateTime::invalid);
}

TEST(DateTest, CurrentTimeIsLocalAndUtcHelperIsUtc)
{
    // 2026-01-01 23:30 UTC, local zone one hour ahead.
    orvplat::VirtualClock clock(1767310200000LL, 3600);
    orvplat::ScopedClock scoped(clock);

    const COleDateTime local = COleDateTime::GetCurrentTime();
    EXPECT_EQ(Text(local), "2026-01-02 00:30:00");
    const COleDateTime utc(orvplat::UtcNowDate());
    EXPECT_EQ(Text(utc), "2026-01-01 23:30:00");

    const CTime now = CTime::GetCurrentTime();
    // GetTime counts UTC seconds and does not change with the zone; Format applies the offset and
    // FormatGmt leaves it out.
    EXPECT_EQ(now.GetTime(), 1767310200);
    EXPECT_EQ(now.Format("%Y.%m.%d_%H.%M_"), "2026.01.02_00.30_");
    EXPECT_EQ(now.FormatGmt("%Y.%m.%d_%H.%M_"), "2026.01.01_23.30_");
    EXPECT_EQ(now.GetYear(), 2026);
    EXPECT_EQ(now.GetDay(), 2);
    EXPECT_EQ(now.GetHour(), 0);
    EXPECT_EQ(now.Format("%#d/%#m"), "2/1");

    // The new offset applies to the next reading: 23:30 UTC less five hours is 18:30.
    clock.SetUtcOffsetSeconds(-5 * 3600);
    EXPECT_EQ(CTime::GetCurrentTime().Format("%d %H:%M"), "01 18:30");
    EXPECT_EQ(Text(COleDateTime::GetCurrentTime()), "2026-01-01 18:30:00");
    // 61000 milliseconds move the clock by one minute and one second.
    clock.Advance(61000);
    EXPECT_EQ(Text(COleDateTime(orvplat::UtcNowDate())), "2026-01-01 23:31:01");
}

TEST(DateTest, CTimeFromLocalFields)
{
    orvplat::VirtualClock clock(0, 3600);
    orvplat::ScopedClock scoped(clock);

    // The fields are local, so the offset of one hour is taken off: 00:30 becomes 23:30 UTC of the
    // day before.
    EXPECT_EQ(CTime(2026, 1, 2, 0, 30, 0).GetTime(), 1767310200);
    // February 2026 has 28 days, so day 31 runs three days into March.
    const CTime runOn(2026, 2, 31, 12, 0, 0);  // past the month's end: 3 March
    EXPECT_EQ(runOn.GetMonth(), 3);
    EXPECT_EQ(runOn.GetDay(), 3);
    EXPECT_EQ(runOn.GetDayOfWeek(), 3);  // a Tuesday

    // A day up to 31 may run on into the next month, but values outside the range of their field
    // are refused and give time 0.
    const int bad[][6] = {{1899, 12, 31, 0, 0, 0}, {2026, 0, 1, 0, 0, 0}, {2026, 1, 32, 0, 0, 0},
                          {2026, 1, 1, 24, 0, 0}, {2026, 1, 1, 0, 0, 60}};
    for (const auto& f : bad)
        EXPECT_EQ(CTime(f[0], f[1], f[2], f[3], f[4], f[5]).GetTime(), 0);

    SYSTEMTIME st{};
    ASSERT_TRUE(CTime(1767310200).GetAsSystemTime(st));
    // The fields are local time again, so the constructor from SYSTEMTIME gets back to the same
    // second.
    EXPECT_EQ(st.wDay, 2);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(CTime(st).GetTime(), 1767310200);
}

}  // namespace
