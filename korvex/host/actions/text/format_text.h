#pragma once
// Fills the placeholders of a format, "{0}" to "{n}", with arguments (constants or variables) into a
// text variable, once or every frame. "{{" and "}}" stand for single braces. A placeholder with no
// argument, or a brace that opens no placeholder, is an error: the result keeps the format's text
// there, the action log gets one line per distinct error, and errorEvent is sent; a constant
// format with such an error is refused at load.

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
    /// A constant format's errors are refused when the scene loads.
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override;
    void on_enter() override;
    void on_update() override { run(); }

private:
    void run();
    /// Fills `format` into `out`; returns the first error of the format, or empty.
    static std::string fill(std::u16string_view format, const std::vector<TextParam>& arguments, std::u16string& out);
    std::u16string scratch_;
    std::string last_error_;
};

}  // namespace korvex
