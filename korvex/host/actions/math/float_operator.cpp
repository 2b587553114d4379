#include "korvex/host/actions/math/float_operator.h"

#include <cmath>

namespace korvex {

void FloatOperator::describe(Fields& f) {
    describe_operator(f, "float1", float1, "float2", float2,
                      "add, subtract, multiply, divide, min, max, modulo (sign of the first) or power",
                      "float variable that receives the result");
}

std::optional<float> FloatOperator::apply(Operation op, float a, float b) {
    switch (op) {
        case Operation::add: return a + b;
        case Operation::subtract: return a - b;
        case Operation::multiply: return a * b;
        case Operation::divide:
            if (b == 0.0f) return std::nullopt;
            return a / b;
        case Operation::modulo:
            if (b == 0.0f) return std::nullopt;
            return std::fmod(a, b);
        // NaN in either gives NaN (std::fmin would drop it and hide the fault).
        case Operation::min: return std::isnan(a) || std::isnan(b) ? NAN : std::fmin(a, b);
        case Operation::max: return std::isnan(a) || std::isnan(b) ? NAN : std::fmax(a, b);
        case Operation::power:
            if (a == 0.0f && b < 0.0f) return std::nullopt;
            return std::pow(a, b);
    }
    return std::nullopt;
}

void FloatOperator::run() { run_operator(float1, float2, apply); }

}  // namespace korvex
