#include "korvex/device/get_current_week_of_year_auto_locale.h"

#include "korvex/device/week_of_year.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"

namespace korvex {

void GetCurrentWeekOfYearAutoLocale::describe(Fields& f) {
    f.add("weekOfYear", weekOfYear,
          {.help = "receives the week of the year under the device locale's calendar, week rule and first day",
           .unset_warning = "the week is stored nowhere"});
}

void GetCurrentWeekOfYearAutoLocale::on_enter() {
    const DeviceLocale& locale = world().services().get<DeviceLocale>();
    // The date comes from the locale because week_of_year counts with the day of the year and the
    // previous year's length, which both depend on the calendar.
    const CalendarDate date = locale.date(world().clock().local_ticks());
    weekOfYear.set(week_of_year(date, locale.first_day(), locale.week_rule()));
    finish();
}

}  // namespace korvex
