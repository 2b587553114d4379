#pragma once
// Sets a float variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetFloatValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetFloatValue";

    FloatParam floatVariable;
    FloatParam floatValue{0.0f};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("floatVariable", floatVariable, {.required = true, .help = "float variable to set"});
        f.add("floatValue", floatValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        floatVariable.set(floatValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { floatVariable.set(floatValue.value()); }
};

}  // namespace korvex
