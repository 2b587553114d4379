#pragma once
// Time zones and locales from ICU's data: the environment's zone (the TZ variable as an IANA name,
// a zoneinfo path or a POSIX rule; else the system's zone as ICU detects it), the environment's
// locale from LC_ALL, LC_TIME or LANG, and clocks and device locales made from them or from pinned
// settings.

#include <memory>

#include "korvex/host/services/calendar_system.h"

namespace korvex {

class Log;

class IcuCalendarSystem final : public CalendarSystem {
public:
    /// `log` (may be null) gets the one warning about an environment zone that cannot be placed.
    explicit IcuCalendarSystem(Log* log = nullptr) : log_(log) {}

    /// TZ as an IANA name ("Europe/Berlin", ":Europe/Berlin"), as a zoneinfo file
    /// ("/usr/share/zoneinfo/Europe/Berlin", whose path names its zone) or as a POSIX rule
    /// ("JST-9", "CET-1CEST,M3.5.0,M10.5.0/3": the IANA zone whose offsets agree with the C
    /// library's reading of the rule hour by hour over this year); without TZ, the system's zone.
    /// A zone that none of these places is "Etc/UTC", with one warning naming it.
    std::string environment_time_zone() const override;
    std::string environment_locale() const override;
    std::variant<Made, std::vector<TimeSettingProblem>> make(const TimeSettings& settings) const override;

private:
    Log* log_;
    mutable bool warned_ = false;
};

std::unique_ptr<CalendarSystem> make_icu_calendar_system(Log* log = nullptr);

/// The locale identifier in ICU's form for `text`: a BCP 47 tag ("fa-IR", "ar-SA-u-ca-islamic"),
/// an ICU identifier ("de_DE", "th_TH@calendar=buddhist") or a POSIX one ("de_DE.UTF-8@euro", "C",
/// whose character set and modifier are dropped);
/// nothing when its language or region is not an ISO code that ICU knows.
std::optional<std::string> icu_locale_id(std::string_view text);

}  // namespace korvex
