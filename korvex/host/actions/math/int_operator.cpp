#include "korvex/host/actions/math/int_operator.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvex {

namespace {
// Two's complement wrap-around through unsigned arithmetic, which has no overflow.
int wrap(std::uint32_t v) { return static_cast<int>(v); }

int int_power(int base, int exponent) {
    std::uint32_t result = 1, b = static_cast<std::uint32_t>(base);
    for (auto e = static_cast<std::uint32_t>(exponent); e != 0; e >>= 1) {
        if (e & 1u) result *= b;
        b *= b;
    }
    return wrap(result);
}
}  // namespace

void IntOperator::describe(Fields& f) {
    describe_operator(f, "integer1", integer1, "integer2", integer2,
                      "add, subtract, multiply, divide (towards zero), min, max, modulo (sign of the first) or power",
                      "int variable that receives the result");
}

std::optional<int> IntOperator::apply(Operation op, int a, int b) {
    const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
        case Operation::add: return wrap(ua + ub);
        case Operation::subtract: return wrap(ua - ub);
        case Operation::multiply: return wrap(ua * ub);
        case Operation::divide:
            if (b == 0) return std::nullopt;
            // The one quotient that does not fit: it wraps like the other operations.
            if (a == std::numeric_limits<int>::min() && b == -1) return a;
            return a / b;
        case Operation::modulo:
            if (b == 0) return std::nullopt;
            if (b == -1) return 0;
            return a % b;
        case Operation::min: return std::min(a, b);
        case Operation::max: return std::max(a, b);
        case Operation::power:
            if (b >= 0) return int_power(a, b);
            if (a == 0) return std::nullopt;
            if (a == 1) return 1;
            if (a == -1) return (b % 2 == 0) ? 1 : -1;
            return 0;
    }
    return std::nullopt;
}

void IntOperator::run() { run_operator(integer1, integer2, apply); }

}  // namespace korvex
