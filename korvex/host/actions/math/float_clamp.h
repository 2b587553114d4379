#pragma once
// Clamps a float variable into [minValue, maxValue], once or every frame; bounds given the wrong
// way round are swapped, and a bound that is NaN is no bound. A NaN value stays NaN.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class FloatClamp final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "FloatClamp";

    FloatParam floatVariable;
    FloatParam minValue{0.0f};
    FloatParam maxValue{1.0f};

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
