#include "korvex/host/actions/math/float_operator.h"

#include <cmath>
#include <string>

namespace korvex {

void FloatOperator::describe(Fields& f) {
    f.add("float1", float1, {.required = true, .help = "the first value"});
    f.add("float2", float2, {.required = true, .help = "the second value"});
    f.add("operation", operation, operation_type(),
          {.help = "add, subtract, multiply, divide, min, max, modulo (sign of the first) or power"});
    f.add("storeResult", storeResult, {.required = true, .help = "float variable that receives the result"});
    f.add("divideByZeroEvent", divideByZeroEvent,
          {.help = "sent when the second value is 0 for divide or modulo (or 0 to a negative power); the result stays"});
    describe_every_frame(f);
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

void FloatOperator::run() {
    if (const auto r = apply(operation, float1.value(), float2.value())) {
        storeResult.set(*r);
        return;
    }
    log_warning("division by zero: " + std::to_string(float1.value()) + " and " + std::to_string(float2.value()) +
                ", result unchanged");
    send_event(divideByZeroEvent);
}

}  // namespace korvex
