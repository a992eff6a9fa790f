// The process clock. Every wait, tick count, timer due time and wall-clock reading of the
// platform goes through it, so tests can install a virtual clock that advances only when
// told (or when the program sleeps) and a five-second wait runs instantly.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace orvplat {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint64_t MonotonicMs() = 0;
    // Wall clock: milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t UtcMs() = 0;
    // Offset of local time from UTC, in seconds, at the given UTC instant.
    virtual int32_t UtcOffsetSeconds(int64_t utcMs) = 0;
    // Blocks the calling thread (no message dispatch) for the given time.
    virtual void Sleep(uint32_t ms) = 0;
};

// The real clock of the machine.
class SystemClock : public Clock {
public:
    uint64_t MonotonicMs() override;
    int64_t UtcMs() override;
    int32_t UtcOffsetSeconds(int64_t utcMs) override;
    void Sleep(uint32_t ms) override;
};

// A clock that moves only by Advance or Sleep; its local time zone is a fixed offset.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t utcMs = 1767225600000LL /* 2026-01-01 00:00 UTC */,
                          int32_t utcOffsetSeconds = 0)
        : m_utcMs(utcMs), m_offset(utcOffsetSeconds) {}

    uint64_t MonotonicMs() override { return m_monotonic; }
    int64_t UtcMs() override { return m_utcMs; }
    int32_t UtcOffsetSeconds(int64_t) override { return m_offset; }
    void Sleep(uint32_t ms) override { Advance(ms); }

    void Advance(uint64_t ms)
    {
        m_monotonic += ms;
        m_utcMs += static_cast<int64_t>(ms);
    }
    void SetUtcMs(int64_t utcMs) { m_utcMs = utcMs; }
    void SetUtcOffsetSeconds(int32_t seconds) { m_offset = seconds; }
    uint64_t SleptMs() const { return m_monotonic; }

private:
    uint64_t m_monotonic = 0;
    int64_t m_utcMs;
    int32_t m_offset;
};

// The clock in use (the system clock unless one was installed).
Clock& GetClock();
// Installs a clock for the process; nullptr restores the system clock. The caller keeps
// ownership and must keep it alive while installed.
void SetClock(Clock* clock);

// Installs a clock for a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_previous(&GetClock()) { SetClock(&clock); }
    ~ScopedClock() { SetClock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// Calendar conversions shared by the time functions.
SYSTEMTIME SystemTimeFromUnixMs(int64_t ms);
int64_t UnixMsFromSystemTime(const SYSTEMTIME& st);
// Local time of the current clock as seconds since 1970 in local reckoning.
int64_t LocalUnixSeconds();

}  // namespace orvplat

DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD ms);
void GetSystemTime(LPSYSTEMTIME st);  // UTC
void GetLocalTime(LPSYSTEMTIME st);
