#pragma once
// Sends the event of the range an int lies in; see RangeSwitch.

#include "korvex/host/actions/flow/range_switch.h"

namespace korvex {

class IntSwitch final : public RangeSwitch<int> {
public:
    static constexpr std::string_view kClassName = "IntSwitch";

    IntParam intValue{0};

    void describe(Fields& f) override {
        f.add("intValue", intValue, {.required = true, .help = "the value to place in a range"});
        describe_ranges(f);
    }

protected:
    int current() const override { return intValue.value(); }
};

}  // namespace korvex
