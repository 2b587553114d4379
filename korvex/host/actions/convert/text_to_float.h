#pragma once
// Reads a float ("3.5", "-0.25", "1e3", spaces around allowed; a point for the decimals in every
// locale) from a text into a float variable. A text that is not such a number, or names NaN or an
// infinity, leaves the variable as it was and sends errorEvent (a warning line when there is
// none). A number beyond the float range is an error too.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class TextToFloat final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "TextToFloat";

    TextParam textValue{Text::empty_text()};
    FloatParam storeResult;
    EventParam errorEvent;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
