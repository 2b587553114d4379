#pragma once
// Clamps an int variable into [minValue, maxValue], once or every frame; bounds given the wrong
// way round are swapped.

#include <algorithm>

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class IntClamp final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "IntClamp";

    IntParam intVariable;
    IntParam minValue{0};
    IntParam maxValue{100};

    void describe(Fields& f) override {
        f.add("intVariable", intVariable, {.required = true, .help = "int variable to clamp in place"});
        f.add("minValue", minValue, {.required = true, .help = "the smallest value"});
        f.add("maxValue", maxValue, {.required = true, .help = "the largest value"});
        describe_every_frame(f);
    }

private:
    void run() override {
        const int lo = std::min(minValue.value(), maxValue.value());
        const int hi = std::max(minValue.value(), maxValue.value());
        intVariable.set(std::clamp(intVariable.value(), lo, hi));
    }
};

}  // namespace korvex
