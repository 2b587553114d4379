#pragma once
// Applies an operation to two floats into a float variable, once or every frame. Dividing or
// taking the modulo by zero (and 0 to a negative power) leaves the result as it was, writes a
// warning line and sends divideByZeroEvent, as IntOperator does, instead of storing an infinity or
// NaN. Modulo has the sign of the first value. NaN operands give NaN, as the hardware does.

#include "korvex/host/actions/math/operation.h"

namespace korvex {

class FloatOperator final : public OperatorAction<float> {
public:
    static constexpr std::string_view kClassName = "FloatOperator";

    FloatParam float1{0.0f};
    FloatParam float2{0.0f};

    void describe(Fields& f) override;

    /// The result of `a op b`, or nothing for a zero divisor.
    static std::optional<float> apply(Operation op, float a, float b);

private:
    void run() override;
};

}  // namespace korvex
