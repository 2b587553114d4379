#pragma once
// Sends the event of the range a float lies in; NaN lies in none (defaultEvent). See RangeSwitch.

#include "korvex/host/actions/flow/range_switch.h"

namespace korvex {

class FloatSwitch final : public RangeSwitch<float> {
public:
    static constexpr std::string_view kClassName = "FloatSwitch";

    FloatParam floatValue{0.0f};

    void describe(Fields& f) override {
        f.add("floatValue", floatValue, {.required = true, .help = "the value to place in a range; NaN lies in none"});
        describe_ranges(f);
    }

protected:
    float current() const override { return floatValue.value(); }
};

}  // namespace korvex
