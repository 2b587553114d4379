#pragma once
// Reads a decimal int ("42", "-7", "+3", spaces around allowed) from a text into an int variable.
// A text that is not such a number, or does not fit an int, leaves the variable as it was and
// sends errorEvent (a warning line when there is none).

#include "korvex/host/actions/convert/number_text.h"
#include "korvex/host/actions/convert/text_to_number.h"

namespace korvex {

class TextToInt final : public TextToNumber<int> {
public:
    static constexpr std::string_view kClassName = "TextToInt";

    void describe(Fields& f) override {
        describe_number(f, "int variable that receives the number", "sent when the text is not an int; the variable stays");
    }

private:
    void run() override { read_number(parse_int_text, "an int"); }
};

}  // namespace korvex
