#pragma once
// Time zones and locales from ICU's data: the environment's zone as ICU detects it (the TZ variable,
// else the system's /etc/localtime), the environment's locale from LC_ALL, LC_TIME or LANG, and
// clocks and device locales made from them or from pinned settings.

#include <memory>

#include "korvex/host/services/calendar_system.h"

namespace korvex {

class IcuCalendarSystem final : public CalendarSystem {
public:
    std::string environment_time_zone() const override;
    std::string environment_locale() const override;
    std::variant<Made, std::vector<TimeSettingProblem>> make(const TimeSettings& settings) const override;
};

std::unique_ptr<CalendarSystem> make_icu_calendar_system();

/// The locale identifier in ICU's form for `text`: a BCP 47 tag ("fa-IR", "ar-SA-u-ca-islamic"),
/// an ICU identifier ("de_DE", "th_TH@calendar=buddhist") or a POSIX one ("de_DE.UTF-8@euro", "C",
/// whose character set and modifier are dropped);
/// nothing when its language or region is not an ISO code that ICU knows.
std::optional<std::string> icu_locale_id(std::string_view text);

}  // namespace korvex
