#pragma once
// Reads a float ("3.5", "-0.25", "1e3", spaces around allowed; a point for the decimals in every
// locale) from a text into a float variable. A text that is not such a number, or names NaN or an
// infinity, leaves the variable as it was and sends errorEvent (a warning line when there is
// none). A number beyond the float range is an error too.

#include "korvex/host/actions/convert/number_text.h"
#include "korvex/host/actions/convert/text_to_number.h"

namespace korvex {

class TextToFloat final : public TextToNumber<float> {
public:
    static constexpr std::string_view kClassName = "TextToFloat";

    void describe(Fields& f) override {
        describe_number(f, "float variable that receives the number",
                        "sent when the text is not a finite float; the variable stays");
    }

private:
    void run() override { read_number(parse_float_text, "a number"); }
};

}  // namespace korvex
