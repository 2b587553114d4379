#pragma once
// Reads a virtual button of the frame's input: held, pressed this frame or released this frame,
// into a bool and as a true or false event; once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class ReadButton final : public Action {
public:
    static constexpr std::string_view kClassName = "ReadButton";

    enum class Check { held, pressed, released };
    /// Members "held", "pressed", "released".
    static const EnumType& check_type();

    TextParam buttonName{Text::empty_text()};
    Check check = Check::held;
    BoolParam storeResult;
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { read(); }

private:
    void read();
    /// An undeclared name from a variable is reported once per entry, not every frame.
    bool reported_ = false;
};

}  // namespace korvex
