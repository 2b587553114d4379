#pragma once
// The device locale from ICU's locale data: the calendar ICU picks for the locale (its region's
// preferred one, or the one its "@calendar=" keyword names), its first day of the week, and its
// minimal days in the first week, from which the week rule comes (week_rule_for_minimal_days).
// The runner and scene settings may override the first day and the rule.

#include <optional>
#include <string>

#include "korvex/host/backends/icu/icu_calendar.h"
#include "korvex/host/services/device_locale.h"

namespace korvex {

class IcuDeviceLocale final : public DeviceLocale {
public:
    /// `id` in ICU's form, checked by IcuCalendarSystem.
    IcuDeviceLocale(std::string id, std::optional<DayOfWeek> first_day, std::optional<WeekRule> week_rule);

    std::string id() const override { return id_; }
    std::string calendar() const override { return calendar_type_; }
    DayOfWeek first_day() const override { return first_day_; }
    WeekRule week_rule() const override { return week_rule_; }
    int minimal_days() const override { return minimal_days_; }
    bool first_day_overridden() const override { return first_day_overridden_; }
    bool week_rule_overridden() const override { return week_rule_overridden_; }
    CalendarDate date(Ticks local) const override;

private:
    /// Fields of the Gregorian-based calendars up to 1583, from the proleptic Gregorian calendar.
    CalendarDate proleptic_date(Ticks local) const;

    std::string id_;
    /// In UTC, so that a local wall time given as ticks reads as its own date.
    IcuCalendar calendar_;
    /// Made at the first date before 1584 of a Gregorian-based calendar.
    mutable std::optional<IcuCalendar> gregorian_;
    std::string calendar_type_;
    int minimal_days_ = 1;
    DayOfWeek first_day_ = DayOfWeek::Sunday;
    WeekRule week_rule_ = WeekRule::FirstDay;
    bool first_day_overridden_ = false;
    bool week_rule_overridden_ = false;
};

}  // namespace korvex
