#pragma once
// Stores the week of the year of the local date under the device locale's calendar, week rule and
// first day of the week (week_of_year.h): 1 to 53, or 54 under the first-day rule. The year is the
// locale calendar's (the Persian year for fa_IR); the runner or the scene may pin the locale, its
// first day and its rule. Finishes in the enter hook.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class GetCurrentWeekOfYearAutoLocale final : public Action {
public:
    static constexpr std::string_view kClassName = "GetCurrentWeekOfYearAutoLocale";

    /// Receives the week of the year.
    IntParam weekOfYear;

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
