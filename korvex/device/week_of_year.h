#pragma once
// The week of the year of a date under a week rule and a first day of the week. Weeks begin on the
// first day; the rule says which is week 1 (WeekRule). Under FirstFullWeek and FirstFourDayWeek the
// days of the year before week 1 belong to the last week of the year before. Days at the end of a
// year always count in that year, never as week 1 of the next, so weeks run from 1 to 53, and to 54
// under FirstDay (a leap year that starts on the last day of a week).

#include "korvex/host/services/device_locale.h"

namespace korvex {

/// The week of `date` in its calendar's year.
int week_of_year(const CalendarDate& date, DayOfWeek first_day, WeekRule rule);

}  // namespace korvex
