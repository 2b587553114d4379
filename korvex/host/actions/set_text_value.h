#pragma once
// Sets a text variable to a value, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetTextValue final : public Action {
public:
    static constexpr std::string_view kClassName = "SetTextValue";

    TextParam textVariable;
    TextParam textValue{Text::empty_text()};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("textVariable", textVariable, {.required = true, .help = "text variable to set"});
        f.add("textValue", textValue, {.required = true, .help = "value to store"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        textVariable.set(textValue.value());
        if (!everyFrame) finish();
    }
    void on_update() override { textVariable.set(textValue.value()); }
};

}  // namespace korvex
