/*
 * Converts between tick counts and calendar fields by way of a day number counted from 0001-01-01,
 * and reads the system clock in the same ticks. Both directions pass through the Unix day number
 * and count years from March, in eras of 400 years or 146097 days. Local time is UTC ticks plus
 * the zone's offset, so to_civil needs no zone.
 */
#include "korvex/host/services/clock.h"

#include <chrono>
#include <ctime>

namespace korvex {

namespace {
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Days from 0001-01-01 for a proleptic Gregorian date (Hinnant's days_from_civil, shifted).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so the leap day falls
    // last and the month formula needs no leap test.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t unix_days = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return unix_days + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

CivilTime to_civil(Ticks ticks) {
    std::int64_t days = ticks / kTicksPerDay;
    std::int64_t rem = ticks % kTicksPerDay;
    // Division truncates toward zero, so a negative remainder borrows a day: tick -1 becomes day
    // -1 at 23:59:59 with tick_of_second 9'999'999.
    if (rem < 0) rem += kTicksPerDay, --days;

    CivilTime c;
    // civil_from_days on the Unix day number.
    const std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    c.year = static_cast<int>(y);
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    c.day_of_week = static_cast<int>((days + 1) % 7);  // 0001-01-01 was a Monday
    static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The table holds common-year totals; 1 March 2024 gives 59 + 1 + 1 = 61.
    c.day_of_year = kCumulative[m - 1] + static_cast<int>(d) + (m > 2 && is_leap(c.year) ? 1 : 0);

    const std::int64_t secs = rem / kTicksPerSecond;
    c.tick_of_second = static_cast<int>(rem % kTicksPerSecond);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

Ticks from_civil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * kTicksPerDay + ((hour * 60LL + minute) * 60LL + second) * kTicksPerSecond;
}

Ticks SystemClock::utc_ticks() const {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + since_epoch / 100;
}

Ticks SystemClock::local_ticks() const {
    const Ticks utc = utc_ticks();
    const std::time_t t = static_cast<std::time_t>((utc - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    ::localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC at this instant, daylight saving included; adding it to
    // utc keeps the fraction of a second that t dropped.
    return utc + static_cast<Ticks>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace korvex
