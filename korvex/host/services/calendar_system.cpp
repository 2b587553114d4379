/*
 * Builds a clock and locale from the settings and moves both into the service table; problems
 * return before the first set, so services and pinned_ stay as they were.
 */
#include "korvex/host/services/calendar_system.h"

#include "korvex/host/services/service_table.h"

namespace korvex {

std::vector<TimeSettingProblem> CalendarSystem::pin(const TimeSettings& settings, ServiceTable& services) {
    auto made = make(settings);
    if (auto* problems = std::get_if<std::vector<TimeSettingProblem>>(&made)) return std::move(*problems);
    Made& m = std::get<Made>(made);
    services.set<Clock>(std::move(m.clock));
    services.set<DeviceLocale>(std::move(m.locale));
    pinned_ = settings;
    return {};
}

}  // namespace korvex
