#pragma once
// Stores a float as an int by a rounding mode, once or every frame: nearest (halves away from
// zero), nearestEven (halves to the even neighbour), floor, ceiling or truncate (towards zero). NaN
// or a value beyond the int range leaves the variable as it was and sends errorEvent (a warning
// line when there is none).

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class FloatToInt final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "FloatToInt";

    enum class Rounding { nearest, nearestEven, floor, ceiling, truncate };
    /// Members "nearest", "nearestEven", "floor", "ceiling", "truncate".
    static const EnumType& rounding_type();

    FloatParam floatValue{0.0f};
    Rounding rounding = Rounding::nearest;
    IntParam storeResult;
    EventParam errorEvent;

    void describe(Fields& f) override;

    /// The rounded value, or nothing for NaN and values beyond the int range.
    static std::optional<int> convert(float value, Rounding rounding);

private:
    void run() override;
};

}  // namespace korvex
