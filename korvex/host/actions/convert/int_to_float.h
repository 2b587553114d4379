#pragma once
// Stores an int as a float, once or every frame (beyond 2^24 the nearest float).

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class IntToFloat final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "IntToFloat";

    IntParam intValue{0};
    FloatParam storeResult;

    void describe(Fields& f) override {
        f.add("intValue", intValue, {.required = true, .help = "the int"});
        f.add("storeResult", storeResult, {.required = true, .help = "float variable that receives it"});
        describe_every_frame(f);
    }

private:
    void run() override { storeResult.set(static_cast<float>(intValue.value())); }
};

}  // namespace korvex
