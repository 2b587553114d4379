/*
 * Takes the week settings and calendar type from an ICU calendar opened for the locale, then moves
 * that same calendar to each local time whose date is asked for.
 */
#include "korvex/host/backends/icu/icu_device_locale.h"

#include "korvex/host/backends/icu/icu_i18n_library.h"

namespace korvex {

namespace {
constexpr Ticks kTicksPerDay = 86'400 * kTicksPerSecond;
}

IcuDeviceLocale::IcuDeviceLocale(std::string id, std::optional<DayOfWeek> first_day, std::optional<WeekRule> week_rule)
    : id_(std::move(id)), calendar_("Etc/UTC", id_) {
    const IcuI18nLibrary& icu = IcuI18nLibrary::get();
    UErrorCode status = U_ZERO_ERROR;
    const char* type = icu.ucal_getType(calendar_.get(), &status);
    calendar_type_ = U_SUCCESS(status) && type ? type : "gregorian";
    // ICU numbers the days 1 (Sunday) to 7 (Saturday).
    const int icu_first = icu.ucal_getAttribute(calendar_.get(), UCAL_FIRST_DAY_OF_WEEK);
    minimal_days_ = icu.ucal_getAttribute(calendar_.get(), UCAL_MINIMAL_DAYS_IN_FIRST_WEEK);
    // Sunday, ICU's 1, becomes 0; Monday, 2, becomes 1; Saturday, 7, becomes 6.
    first_day_ = first_day ? *first_day : static_cast<DayOfWeek>((icu_first + 6) % 7);
    // An overridden rule leaves minimal_days_ at ICU's value.
    week_rule_ = week_rule ? *week_rule : week_rule_for_minimal_days(minimal_days_);
    first_day_overridden_ = first_day.has_value();
    week_rule_overridden_ = week_rule.has_value();
}

CalendarDate IcuDeviceLocale::date(Ticks local) const {
    CalendarDate d;
    // The fields of this date have to be read before the calendar moves again below. For 1
    // February, day 32, the second move goes 32 days back to 31 December, whose day number is 365
    // or 366.
    calendar_.set_ticks(local);
    d.year = calendar_.field(UCAL_YEAR);
    d.day_of_year = calendar_.field(UCAL_DAY_OF_YEAR);
    d.day_of_week = static_cast<DayOfWeek>((calendar_.field(UCAL_DAY_OF_WEEK) + 6) % 7);
    // The previous year's last day is day_of_year days back; its day of the year is that year's length.
    calendar_.set_ticks(local - static_cast<Ticks>(d.day_of_year) * kTicksPerDay);
    d.days_in_previous_year = calendar_.field(UCAL_DAY_OF_YEAR);
    return d;
}

}  // namespace korvex
