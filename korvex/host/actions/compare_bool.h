#pragma once
// Tests a bool and sends trueEvent or falseEvent; once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareBool final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareBool";

    BoolParam boolValue{false};
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("boolValue", boolValue, {.required = true, .help = "value to test"});
        f.add("trueEvent", trueEvent, {.help = "sent when the value is true"});
        f.add("falseEvent", falseEvent, {.help = "sent when the value is false"});
        f.add("everyFrame", everyFrame, {.help = "test again every frame"});
    }
    void on_enter() override {
        compare();
        if (!everyFrame) finish();
    }
    void on_update() override { compare(); }

private:
    void compare() { send_event(boolValue.value() ? trueEvent : falseEvent); }
};

}  // namespace korvex
