#pragma once
// Reads the local date once and stores the English name of its day of the week ("Sunday" ..
// "Saturday", whatever the locale) and its day of the Gregorian year (1 for 1 January, up to 366).
// Finishes in the enter hook.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class GetCurrentDayInfo final : public Action {
public:
    static constexpr std::string_view kClassName = "GetCurrentDayInfo";

    /// Receives the day's English name.
    TextParam dayOfWeek;
    /// Receives the day of the year, 1..366.
    IntParam dayOfYear;

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
