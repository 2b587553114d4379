#include "korvex/device/get_current_day_info.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"

namespace korvex {

void GetCurrentDayInfo::describe(Fields& f) {
    f.add("dayOfWeek", dayOfWeek,
          {.help = "receives the English name of the day of the week, \"Sunday\" to \"Saturday\"",
           .unset_warning = "the day's name is stored nowhere"});
    f.add("dayOfYear", dayOfYear,
          {.help = "receives the day of the year, 1 for 1 January, up to 366",
           .unset_warning = "the day of the year is stored nowhere"});
}

void GetCurrentDayInfo::on_enter() {
    // Both outputs come from this single reading, so they cannot fall on different sides of
    // midnight.
    const CivilTime now = world().clock().local();
    // The cast relies on now.day_of_week using the numbering of DayOfWeek.
    dayOfWeek.set(Text::from_utf8(day_name(static_cast<DayOfWeek>(now.day_of_week))));
    dayOfYear.set(now.day_of_year);
    finish();
}

}  // namespace korvex
