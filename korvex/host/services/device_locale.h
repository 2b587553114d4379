#pragma once
// The device's locale as the calendar actions see it: its identifier, its calendar, the first day
// of its week and its week rule, and where a local date falls in the locale calendar's year. The
// default (backends/icu/) takes all of these from ICU's locale data; the runner and scene settings
// can pin the locale and override its first day and week rule (docs/device.md).
//
//     const DeviceLocale& locale = host().services().get<DeviceLocale>();
//     CalendarDate date = locale.date(clock.local_ticks());   // day 1 is the calendar year's first
//
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "korvex/host/services/clock.h"

namespace korvex {

/// A day of the week, numbered as CivilTime::day_of_week numbers it.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

/// Which week is the first of a year. Weeks begin on the locale's first day of the week.
enum class WeekRule {
    /// Week 1 begins on the year's first day and ends before the next first day of the week.
    FirstDay,
    /// Week 1 begins on the first first-day-of-the-week on or after the year's first day.
    FirstFullWeek,
    /// Week 1 is the first week with at least four days in the new year.
    FirstFourDayWeek,
};

/// The English name: "Sunday" .. "Saturday".
std::string_view day_name(DayOfWeek day);
/// The day for its English name, exactly as day_name spells it; nothing for any other text.
std::optional<DayOfWeek> parse_day_name(std::string_view name);
/// "FirstDay", "FirstFullWeek", "FirstFourDayWeek".
std::string_view week_rule_name(WeekRule rule);
std::optional<WeekRule> parse_week_rule(std::string_view name);
/// The valid names, for messages: "Sunday, Monday, ..." and "FirstDay, FirstFullWeek, FirstFourDayWeek".
std::string day_names_list();
std::string week_rule_names_list();

/// The week rule for a minimal number of days that the first week must have in the new year (the
/// locale data's figure, 1..7): 1 and 2 are FirstDay, 3 to 5 FirstFourDayWeek, 6 and 7
/// FirstFullWeek. Only 1, 4 and 7 match a rule exactly; each other figure goes to the rule that
/// picks the same week 1 for the most weekdays of the year's first day (docs/device.md).
/// Out-of-range figures are clamped into 1..7.
WeekRule week_rule_for_minimal_days(int minimal_days);

/// A local date in a calendar's year.
struct CalendarDate {
    int year = 1;         ///< the calendar's own year number (1446 in the Islamic calendar)
    int day_of_year = 1;  ///< 1 for the year's first day
    DayOfWeek day_of_week = DayOfWeek::Monday;
    int days_in_previous_year = 365;  ///< the length of the year before, for the weeks of early days
};

class DeviceLocale {
public:
    virtual ~DeviceLocale() = default;

    /// The locale's identifier in ICU's form ("de_DE", "fa_IR", "en_US_POSIX").
    virtual std::string id() const = 0;
    /// The calendar's type as ICU names it: "gregorian", "persian", "islamic-umalqura", ...
    virtual std::string calendar() const = 0;
    virtual DayOfWeek first_day() const = 0;
    virtual WeekRule week_rule() const = 0;
    /// The locale data's minimal days in the first week (1..7), from which week_rule() comes
    /// unless it was overridden.
    virtual int minimal_days() const = 0;
    /// True when the first day or the week rule was set by the runner or a scene instead of coming
    /// from the locale.
    virtual bool first_day_overridden() const = 0;
    virtual bool week_rule_overridden() const = 0;
    /// Where the local wall time `local` (as Clock::local_ticks gives it) falls in this calendar.
    virtual CalendarDate date(Ticks local) const = 0;
};

}  // namespace korvex
