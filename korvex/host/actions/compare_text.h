#pragma once
// Compares two texts code unit by code unit and sends equalEvent or notEqualEvent; once or every
// frame. None and empty text are different values.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareText final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareText";

    TextParam textValue1{Text::empty_text()};
    TextParam textValue2{Text::empty_text()};
    EventParam equalEvent;
    EventParam notEqualEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { compare(); }

private:
    void compare() { send_event(textValue1.value() == textValue2.value() ? equalEvent : notEqualEvent); }
};

}  // namespace korvex
