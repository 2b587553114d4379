#pragma once
// Writes an int as decimal text ("-42") into a text variable, once or every frame.

#include "korvex/host/actions/repeating_action.h"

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
    void run() override { storeResult.set(Text::from_utf8(std::to_string(intValue.value()))); }
};

}  // namespace korvex
