#pragma once
// Applies an operation to two ints into an int variable, once or every frame. Results wrap around
// on overflow (two's complement), as AddToInt does. Dividing or taking the modulo by zero (and 0
// to a negative power) leaves the result as it was, writes a warning line and sends
// divideByZeroEvent. Divide truncates towards zero; modulo has the sign of the first value; a
// negative power is the truncated quotient (0 unless the base is 1 or -1).

#include "korvex/host/actions/math/operation.h"

namespace korvex {

class IntOperator final : public OperatorAction<int> {
public:
    static constexpr std::string_view kClassName = "IntOperator";

    IntParam integer1{0};
    IntParam integer2{0};

    void describe(Fields& f) override;

    /// The result of `a op b`, or nothing for a zero divisor.
    static std::optional<int> apply(Operation op, int a, int b);

private:
    void run() override;
};

}  // namespace korvex
