/*
 * Answers time queries and sleeps through one replaceable clock object and converts between Unix
 * milliseconds and calendar fields. The global functions ask GetClock for the installed clock, or
 * the system clock if there is none, and pass its reading through the conversions. These use
 * whole-number arithmetic on years that start in March, which puts the leap day at the end of a
 * year.
 */
#include "platform/win32/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace orvplat {

namespace {

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

// Null stands for the system clock.
std::atomic<Clock*> g_clock{nullptr};

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count to the year before. For 1970-01-01 this gives year 1969, era 4,
    // year of era 369 and day of year 306, so 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 becomes 719468, era 4, day of era 135080, and comes back as
// 1970-01-01.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

}  // namespace

uint64_t SystemClock::MonotonicMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SystemClock::UtcMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Asks for the offset at the given instant, so daylight saving follows that date and not today's.
int32_t SystemClock::UtcOffsetSeconds(int64_t utcMs)
{
    const time_t t = static_cast<time_t>(utcMs / 1000);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

void SystemClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& GetClock()
{
    Clock* c = g_clock.load();
    return c ? *c : TheSystemClock();
}

// The system clock is stored as null, so restoring it brings back the initial state.
void SetClock(Clock* clock) { g_clock.store(clock == &TheSystemClock() ? nullptr : clock); }

SYSTEMTIME SystemTimeFromUnixMs(int64_t ms)
{
    int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    // Division rounds toward zero, so times before 1970 need a step back: -1 ms becomes day -1
    // with 86399999 ms left, 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // Adding 11 keeps the sum positive for negative days: day -1 gives 10 % 7 = 3, a Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(rest / 3600000);
    st.wMinute = static_cast<WORD>(rest / 60000 % 60);
    st.wSecond = static_cast<WORD>(rest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return st;
}

// Ignores wDayOfWeek and checks no ranges; hour 24 simply lands on the next day.
int64_t UnixMsFromSystemTime(const SYSTEMTIME& st)
{
    const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    return days * 86400000 + st.wHour * 3600000LL + st.wMinute * 60000LL + st.wSecond * 1000LL + st.wMilliseconds;
}

int64_t LocalUnixSeconds()
{
    Clock& c = GetClock();
    const int64_t utc = c.UtcMs();
    return utc / 1000 + c.UtcOffsetSeconds(utc);
}

}  // namespace orvplat

// Keeps the low 32 bits, which wrap after about 49.7 days; unsigned subtraction still gives
// correct shorter intervals.
DWORD GetTickCount() { return static_cast<DWORD>(orvplat::GetClock().MonotonicMs()); }

ULONGLONG GetTickCount64() { return orvplat::GetClock().MonotonicMs(); }

void Sleep(DWORD ms) { orvplat::GetClock().Sleep(ms); }

void GetSystemTime(LPSYSTEMTIME st)
{
    if (st)
        *st = orvplat::SystemTimeFromUnixMs(orvplat::GetClock().UtcMs());
}

void GetLocalTime(LPSYSTEMTIME st)
{
    if (!st)
        return;
    orvplat::Clock& c = orvplat::GetClock();
    // One reading serves both the time and the offset, so the two belong to the same instant.
    const int64_t utc = c.UtcMs();
    *st = orvplat::SystemTimeFromUnixMs(utc + static_cast<int64_t>(c.UtcOffsetSeconds(utc)) * 1000);
}
