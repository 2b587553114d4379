#pragma once
// What a run pins of the device's time and place: the wall time, the time zone, the locale, and
// the locale's first day of the week and week rule. Each value left out comes from the
// environment (CalendarSystem). The runner's --now, --tz, --locale, --first-day and --week-rule and
// a scene's settings give them (docs/scene-format.md, docs/device.md).

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"

namespace korvex {

/// A wall time as written: "2024-12-31T10:00:00". Without an offset it is local time in the
/// run's time zone; with "Z" or "+01:00" it is that instant, and the zone gives its local time.
struct WallTime {
    /// The date and time of day as written, as ticks (the offset not applied).
    Ticks ticks = 0;
    /// Seconds east of UTC when the text gave an offset ("Z" is 0).
    std::optional<int> utc_offset_seconds;

    bool operator==(const WallTime&) const = default;
};

/// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS" or with a fraction of a second of
/// up to 7 digits ("…:SS.5"), each optionally followed by "Z" or an offset "+HH:MM"/"-HH:MM" (at
/// most 18 hours). The year is 1..9999, the date must exist (no 30 February) and seconds run to 59.
/// The message for a text that is none of these says what was expected.
std::variant<WallTime, std::string> parse_wall_time(std::string_view text);
/// "2024-12-31T10:00:00", with ".5" and so on when the ticks hold a fraction of a second, and "Z"
/// or "+05:30" after it when an offset is given.
std::string format_wall_time(Ticks ticks, std::optional<int> utc_offset_seconds = std::nullopt);
/// What parse_wall_time accepts, for messages and option help.
inline constexpr std::string_view kWallTimeForm = "YYYY-MM-DDTHH:MM:SS, optionally ending in Z or an offset such as +01:00";

struct TimeSettings {
    std::optional<WallTime> now;
    /// An IANA time zone ("Europe/Berlin"), checked when the settings are made into services.
    std::optional<std::string> time_zone;
    /// A locale identifier ("de_DE", "fa-IR"), checked the same way.
    std::optional<std::string> locale;
    std::optional<DayOfWeek> first_day;
    std::optional<WeekRule> week_rule;

    bool empty() const { return !now && !time_zone && !locale && !first_day && !week_rule; }
    /// These settings with each value that `over` gives replaced by it.
    TimeSettings overridden_by(const TimeSettings& over) const;
    bool operator==(const TimeSettings&) const = default;
};

/// What is wrong with one value of a TimeSettings: its key as scene settings spell it ("time_zone")
/// and the message ("unknown time zone \"Europe/Berln\"; did you mean \"Europe/Berlin\"?").
struct TimeSettingProblem {
    std::string key;
    std::string message;
};

}  // namespace korvex
