#pragma once
// Compares two floats within a tolerance and sends equalEvent, lessEvent (first below second) or
// greaterEvent; once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareFloat final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareFloat";

    FloatParam floatValue1{0.0f};
    FloatParam floatValue2{0.0f};
    /// Values at most this far apart count as equal; below 0 counts as 0.
    FloatParam tolerance{0.0f};
    EventParam equalEvent;
    EventParam lessEvent;
    EventParam greaterEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { compare(); }

private:
    void compare();
};

}  // namespace korvex
