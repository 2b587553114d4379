#pragma once
// Writes an int as decimal text ("-42") into a text variable, once or every frame.

#include <charconv>

#include "korvex/host/actions/repeating_action.h"
#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

class IntToText final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "IntToText";

    IntParam intValue{0};
    TextParam storeResult;

    void describe(Fields& f) override {
        f.add("intValue", intValue, {.required = true, .help = "the int to write"});
        f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the text"});
        describe_every_frame(f);
    }

private:
    // Into the variable's own buffer: a text that does not grow is written without allocating.
    void run() override {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, intValue.value()).ptr;
        store_ascii(storeResult, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
};

}  // namespace korvex
