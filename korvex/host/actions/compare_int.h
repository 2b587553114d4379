#pragma once
// Compares two ints and sends equalEvent, lessEvent (first below second) or greaterEvent; once or
// every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareInt final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareInt";

    IntParam intValue1{0};
    IntParam intValue2{0};
    EventParam equalEvent;
    EventParam lessEvent;
    EventParam greaterEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { compare(); }

private:
    void compare();
};

}  // namespace korvex
