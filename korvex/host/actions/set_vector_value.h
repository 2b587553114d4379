#pragma once
// Sets a vector variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetVectorValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetVectorValue";

    VectorParam vectorVariable;
    VectorParam vectorValue{Vector3()};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("vectorVariable", vectorVariable, {.required = true, .help = "vector variable to set"});
        f.add("vectorValue", vectorValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        vectorVariable.set(vectorValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { vectorVariable.set(vectorValue.value()); }
};

}  // namespace korvex
