#pragma once
// Writes a bool as one of two texts ("true" and "false" unless given) into a text variable, once
// or every frame.

#include "korvex/host/actions/repeating_action.h"
#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

class BoolToText final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "BoolToText";

    BoolParam boolValue{false};
    TextParam trueText{Text(u"true")};
    TextParam falseText{Text(u"false")};
    TextParam storeResult;

    void describe(Fields& f) override {
        f.add("boolValue", boolValue, {.required = true, .help = "the bool to write"});
        f.add("trueText", trueText, {.help = "the text for true"});
        f.add("falseText", falseText, {.help = "the text for false"});
        f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the text"});
        describe_every_frame(f);
    }

private:
    void run() override { store_text_value(storeResult, boolValue.value() ? trueText.value() : falseText.value()); }
};

}  // namespace korvex
