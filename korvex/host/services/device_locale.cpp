#include "korvex/host/services/device_locale.h"

#include <algorithm>
#include <array>

namespace korvex {

namespace {
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 3> kRuleNames = {"FirstDay", "FirstFullWeek", "FirstFourDayWeek"};

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}
}  // namespace

std::string_view day_name(DayOfWeek day) { return kDayNames[static_cast<std::size_t>(day)]; }

std::optional<DayOfWeek> parse_day_name(std::string_view name) {
    for (std::size_t i = 0; i < kDayNames.size(); ++i)
        if (kDayNames[i] == name) return static_cast<DayOfWeek>(i);
    return std::nullopt;
}

std::string_view week_rule_name(WeekRule rule) { return kRuleNames[static_cast<std::size_t>(rule)]; }

std::optional<WeekRule> parse_week_rule(std::string_view name) {
    for (std::size_t i = 0; i < kRuleNames.size(); ++i)
        if (kRuleNames[i] == name) return static_cast<WeekRule>(i);
    return std::nullopt;
}

std::string day_names_list() { return joined(kDayNames); }
std::string week_rule_names_list() { return joined(kRuleNames); }

WeekRule week_rule_for_minimal_days(int minimal_days) {
    const int days = std::clamp(minimal_days, 1, 7);
    // A year's first week of at least `days` days starts the year for as many of the seven weekdays
    // of its first day as the rule chosen does: 2 agrees with FirstDay on six of them, 3 and 5 with
    // FirstFourDayWeek, 6 with FirstFullWeek.
    if (days <= 2) return WeekRule::FirstDay;
    return days <= 5 ? WeekRule::FirstFourDayWeek : WeekRule::FirstFullWeek;
}

}  // namespace korvex
