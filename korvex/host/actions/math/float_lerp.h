#pragma once
// Interpolates between two floats by an amount into a float variable, once or every frame: 0
// gives fromValue, 1 gives toValue; the amount is clamped to [0, 1] unless unclamped is on.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class FloatLerp final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "FloatLerp";

    FloatParam fromValue{0.0f};
    FloatParam toValue{1.0f};
    FloatParam amount{0.0f};
    bool unclamped = false;
    FloatParam storeResult;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
