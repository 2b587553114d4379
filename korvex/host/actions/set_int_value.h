#pragma once
// Sets an int variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetIntValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetIntValue";

    IntParam intVariable;
    IntParam intValue{0};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("intVariable", intVariable, {.required = true, .help = "int variable to set"});
        f.add("intValue", intValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        intVariable.set(intValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { intVariable.set(intValue.value()); }
};

}  // namespace korvex
