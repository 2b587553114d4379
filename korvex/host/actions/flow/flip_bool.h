#pragma once
// Turns a bool variable to its opposite, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class FlipBool final : public Action {
public:
    static constexpr std::string_view kClassName = "FlipBool";

    BoolParam boolVariable;
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("boolVariable", boolVariable, {.required = true, .help = "bool variable to flip"});
        f.add("everyFrame", everyFrame, {.help = "flip again every frame"});
    }
    void on_enter() override {
        boolVariable.set(!boolVariable.value());
        if (!everyFrame) finish();
    }
    void on_update() override { boolVariable.set(!boolVariable.value()); }
};

}  // namespace korvex
