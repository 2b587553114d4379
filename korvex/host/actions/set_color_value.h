#pragma once
// Sets a colour variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetColorValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetColorValue";

    ColorParam colorVariable;
    ColorParam colorValue{Color(0, 0, 0, 1)};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("colorVariable", colorVariable, {.required = true, .help = "colour variable to set"});
        f.add("colorValue", colorValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        colorVariable.set(colorValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { colorVariable.set(colorValue.value()); }
};

}  // namespace korvex
