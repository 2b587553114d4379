#pragma once
// The clock service: wall-clock time in UTC and local time. Frame time is separate (see World).

#include <cstdint>
#include <string>

namespace korvex {

/// 100-nanosecond ticks since 0001-01-01 00:00:00 of the proleptic Gregorian calendar.
using Ticks = std::int64_t;

inline constexpr Ticks kTicksPerSecond = 10'000'000;
/// Ticks at 1970-01-01 00:00:00.
inline constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;

/// A calendar date and time of day, broken out of a tick count.
struct CivilTime {
    int year = 1;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int tick_of_second = 0;  ///< 0..9'999'999
    int day_of_week = 1;     ///< 0 = Sunday .. 6 = Saturday
    int day_of_year = 1;     ///< 1..366
};

CivilTime to_civil(Ticks ticks);
/// Inverse of to_civil for the date and time-of-day fields.
Ticks from_civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

class Clock {
public:
    virtual ~Clock() = default;
    virtual Ticks utc_ticks() const = 0;
    /// The device's wall time in its own time zone, as ticks.
    virtual Ticks local_ticks() const = 0;
    /// The IANA zone local time is in ("Europe/Berlin"); empty when the clock has a fixed offset
    /// or leaves the zone to the operating system.
    virtual std::string time_zone() const { return {}; }
    /// True when the clock reads one instant set for the run instead of the system's time.
    virtual bool pinned() const { return false; }

    CivilTime utc() const { return to_civil(utc_ticks()); }
    CivilTime local() const { return to_civil(local_ticks()); }
};

/// The operating system's clock and time zone.
class SystemClock final : public Clock {
public:
    Ticks utc_ticks() const override;
    Ticks local_ticks() const override;
};

/// A clock pinned to one instant, for tests and reproducible runs.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Ticks utc, std::int64_t utc_offset_seconds = 0) : utc_(utc), offset_(utc_offset_seconds) {}
    Ticks utc_ticks() const override { return utc_; }
    Ticks local_ticks() const override { return utc_ + offset_ * kTicksPerSecond; }
    bool pinned() const override { return true; }
    void set(Ticks utc) { utc_ = utc; }
    void advance(Ticks by) { utc_ += by; }

private:
    Ticks utc_;
    std::int64_t offset_;
};

}  // namespace korvex
