#pragma once
// Compares two floats within a tolerance and sends equalEvent, lessEvent (first below second) or
// greaterEvent; once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareFloat final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareFloat";

    FloatParam floatValue1;
    FloatParam floatValue2;
    /// Values at most this far apart count as equal; below 0 counts as 0.
    FloatParam tolerance;
    EventParam equalEvent;
    EventParam lessEvent;
    EventParam greaterEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_reset() override;
    void on_enter() override;
    void on_update() override { compare(); }

private:
    void compare();
};

}  // namespace korvex
