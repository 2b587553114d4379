#pragma once
// Fills the placeholders of a format, "{0}" to "{n}", with arguments (constants or variables) into a
// text variable, once or every frame. "{{" and "}}" stand for single braces. A placeholder with no
// argument, or a brace that opens no placeholder, is an error: the result keeps the format's text
// there, the action log gets one line per distinct error, and errorEvent is sent.

#include <string>
#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

class FormatText final : public Action {
public:
    static constexpr std::string_view kClassName = "FormatText";

    TextParam format{Text::empty_text()};
    std::vector<TextParam> arguments;
    TextParam storeResult;
    EventParam errorEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { run(); }

private:
    void run();
    /// The first error of the format, or empty.
    std::string fill(std::u16string_view format);
    std::u16string scratch_;
    std::string last_error_;
};

}  // namespace korvex
