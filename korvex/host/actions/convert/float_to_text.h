#pragma once
// Writes a float as text into a text variable, once or every frame, the same on every machine and
// in every locale (a point for the decimals, no grouping). fixed: `decimals` digits after the
// point ("3.14"); general: at most `decimals` significant digits, in exponent form where that is
// shorter ("3.1", "1.2e+07"), or with decimals 0 the shortest text that reads back as the same
// float. NaN writes "NaN", the infinities "Infinity" and "-Infinity".

#include <string>
#include <string_view>

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class FloatToText final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "FloatToText";

    enum class Format { fixed, general };
    /// Members "fixed", "general".
    static const EnumType& format_type();

    FloatParam floatValue{0.0f};
    Format format = Format::fixed;
    IntParam decimals{2};
    TextParam storeResult;

    void describe(Fields& f) override;

    /// The text of `value` (what run() stores).
    static std::string write(float value, Format format, int decimals);
    /// The same, written into `buffer` (room for any float).
    static std::string_view write(float value, Format format, int decimals, char (&buffer)[64]);

private:
    void run() override;
};

}  // namespace korvex
