#pragma once
// Reads a decimal int ("42", "-7", "+3", spaces around allowed) from a text into an int variable.
// A text that is not such a number, or does not fit an int, leaves the variable as it was and
// sends errorEvent (a warning line when there is none).

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class TextToInt final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "TextToInt";

    TextParam textValue{Text::empty_text()};
    IntParam storeResult;
    EventParam errorEvent;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
