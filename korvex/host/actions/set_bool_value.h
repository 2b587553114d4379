#pragma once
// Sets a bool variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetBoolValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetBoolValue";

    BoolParam boolVariable;
    BoolParam boolValue{false};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("boolVariable", boolVariable, {.required = true, .help = "bool variable to set"});
        f.add("boolValue", boolValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        boolVariable.set(boolValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { boolVariable.set(boolValue.value()); }
};

}  // namespace korvex
