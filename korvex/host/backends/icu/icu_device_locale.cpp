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

namespace {

/// Calendars that are the Gregorian one with other year numbers, which ICU counts in Julian days
/// before 15 October 1582 whatever is asked of it.
bool gregorian_based(std::string_view type) {
    return type == "buddhist" || type == "japanese" || type == "roc" || type == "iso8601";
}

/// Up to the end of 1583, whose weeks depend on the length of 1582, they are read from the
/// proleptic Gregorian calendar.
const Ticks kProlepticUntil = from_civil(1584, 1, 1);

}  // namespace

CalendarDate IcuDeviceLocale::date(Ticks local) const {
    if (local < kProlepticUntil && gregorian_based(calendar_type_)) return proleptic_date(local);
    CalendarDate d;
    calendar_.set_ticks(local);
    d.year = calendar_.field(UCAL_YEAR);
    d.day_of_year = calendar_.field(UCAL_DAY_OF_YEAR);
    d.day_of_week = static_cast<DayOfWeek>((calendar_.field(UCAL_DAY_OF_WEEK) + 6) % 7);
    // The previous year's last day is day_of_year days back; its day of the year is that year's length.
    calendar_.set_ticks(local - static_cast<Ticks>(d.day_of_year) * kTicksPerDay);
    d.days_in_previous_year = calendar_.field(UCAL_DAY_OF_YEAR);
    return d;
}

CalendarDate IcuDeviceLocale::proleptic_date(Ticks local) const {
    if (!gregorian_) gregorian_.emplace("Etc/UTC", "en_US_POSIX@calendar=gregorian");
    const IcuCalendar& g = *gregorian_;
    CalendarDate d;
    g.set_ticks(local);
    const int year = g.field(UCAL_ERA) == 1 ? g.field(UCAL_YEAR) : 1 - g.field(UCAL_YEAR);  // astronomical
    d.day_of_year = g.field(UCAL_DAY_OF_YEAR);
    d.day_of_week = static_cast<DayOfWeek>((g.field(UCAL_DAY_OF_WEEK) + 6) % 7);
    g.set_ticks(local - static_cast<Ticks>(d.day_of_year) * kTicksPerDay);
    d.days_in_previous_year = g.field(UCAL_DAY_OF_YEAR);
    // The year in the calendar's own numbering: Buddhist years run 543 ahead; ROC years count from
    // 1912 and, before it, back from 1911 (as ICU's era before the Republic does); a Japanese era
    // year is ICU's for the same instant, since its eras are not a fixed offset.
    if (calendar_type_ == "buddhist") d.year = year + 543;
    else if (calendar_type_ == "roc") d.year = year > 1911 ? year - 1911 : 1912 - year;
    else if (calendar_type_ == "japanese") {
        calendar_.set_ticks(local);
        d.year = calendar_.field(UCAL_YEAR);
    } else d.year = year;
    return d;
}

}  // namespace korvex
