#pragma once
// The platform's time zones and locales, from which a world's clock and device locale are made:
// what the environment gives (the TZ variable or the system's zone; LC_ALL, LC_TIME or LANG), and
// what a run pins instead (TimeSettings). The default (backends/icu/) uses ICU's zone and locale
// data; the world's Clock and DeviceLocale are made from it at first use.
//
//     CalendarSystem& calendar = world.services().get<CalendarSystem>();
//     auto problems = calendar.pin({.time_zone = "Asia/Tokyo"}, world.services());
//     if (!problems.empty()) report(problems);   // nothing changed
//
// Main thread only.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"
#include "korvex/host/services/time_settings.h"

namespace korvex {

class ServiceTable;

class CalendarSystem {
public:
    virtual ~CalendarSystem() = default;

    /// The zone of the environment as an IANA identifier ("Etc/UTC" when it gives none).
    virtual std::string environment_time_zone() const = 0;
    /// The locale of the environment: the first of LC_ALL, LC_TIME and LANG that is set and not
    /// empty, in ICU's form ("de_DE" for "de_DE.UTF-8"; "C" and "POSIX" are "en_US_POSIX").
    virtual std::string environment_locale() const = 0;

    struct Made {
        std::unique_ptr<Clock> clock;
        std::unique_ptr<DeviceLocale> locale;
    };
    /// A clock and a locale for `settings`, each value left out taken from the environment; or
    /// every problem of the settings (an unknown zone or locale, a wall time the zone skips).
    virtual std::variant<Made, std::vector<TimeSettingProblem>> make(const TimeSettings& settings) const = 0;

    /// Makes a clock and a locale for `settings` and puts them into `services` in place of those it
    /// had; they are pinned() from then on. With any problem nothing changes and the problems are
    /// returned.
    std::vector<TimeSettingProblem> pin(const TimeSettings& settings, ServiceTable& services);
    /// The settings of the last pin (empty until one).
    const TimeSettings& pinned() const { return pinned_; }

private:
    TimeSettings pinned_;
};

}  // namespace korvex
