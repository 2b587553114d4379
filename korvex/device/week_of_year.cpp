#include "korvex/device/week_of_year.h"

namespace korvex {

namespace {

int weekday(DayOfWeek d) { return static_cast<int>(d); }

/// The week of day `day_of_year` (from 1) of a year whose first day falls `offset` days after the
/// start of its week (0..6); 0 or less for a day before week 1.
int week_in_year(int day_of_year, int offset, WeekRule rule) {
    switch (rule) {
        case WeekRule::FirstDay: return (day_of_year - 1 + offset) / 7 + 1;
        case WeekRule::FirstFullWeek: {
            // Week 1 starts on the first first-day-of-the-week on or after day 1.
            const int start = 1 + (7 - offset) % 7;
            return day_of_year >= start ? (day_of_year - start) / 7 + 1 : 0;
        }
        case WeekRule::FirstFourDayWeek: {
            // The week holding day 1 has 7 - offset days in the year; with four or more it is week 1.
            const int start = offset <= 3 ? 1 - offset : 1 + (7 - offset);
            return day_of_year >= start ? (day_of_year - start) / 7 + 1 : 0;
        }
    }
    return 0;
}

}  // namespace

int week_of_year(const CalendarDate& date, DayOfWeek first_day, WeekRule rule) {
    // Weekday of the year's first day, then how far into its week it falls.
    const int first_weekday = ((weekday(date.day_of_week) - (date.day_of_year - 1)) % 7 + 7) % 7;
    const int offset = (first_weekday - weekday(first_day) + 7) % 7;
    const int week = week_in_year(date.day_of_year, offset, rule);
    if (week > 0) return week;
    // Before week 1: the week of the previous year's last day, which that year always counts as its own.
    const int previous_first_weekday = ((first_weekday - date.days_in_previous_year) % 7 + 7) % 7;
    const int previous_offset = (previous_first_weekday - weekday(first_day) + 7) % 7;
    return week_in_year(date.days_in_previous_year, previous_offset, rule);
}

}  // namespace korvex
