#pragma once
// The operations of IntOperator and FloatOperator, and the rule both follow for a zero divisor.

#include <optional>
#include <string>

#include "korvex/host/actions/repeating_action.h"
#include "korvex/host/values/value.h"

namespace korvex {

enum class Operation { add, subtract, multiply, divide, min, max, modulo, power };
/// Members "add", "subtract", "multiply", "divide", "min", "max", "modulo", "power".
const EnumType& operation_type();

/// Base of IntOperator and FloatOperator: the operation, the result and the zero-divisor rule (the
/// result stays, a warning line, divideByZeroEvent) over two values of T.
template <class T>
class OperatorAction : public RepeatingAction {
public:
    Operation operation = Operation::add;
    Param<T> storeResult;
    EventParam divideByZeroEvent;

protected:
    /// Declares the two values (named `first_name` and `second_name`), operation, storeResult,
    /// divideByZeroEvent and everyFrame.
    void describe_operator(Fields& f, std::string_view first_name, Param<T>& first, std::string_view second_name,
                           Param<T>& second, std::string_view operation_help, std::string_view result_help) {
        f.add(first_name, first, {.required = true, .help = "the first value"});
        f.add(second_name, second, {.required = true, .help = "the second value"});
        f.add("operation", operation, operation_type(), {.help = operation_help});
        f.add("storeResult", storeResult, {.required = true, .help = result_help});
        f.add("divideByZeroEvent", divideByZeroEvent,
              {.help = "sent when the second value is 0 for divide or modulo (or 0 to a negative power); the result stays"});
        describe_every_frame(f);
    }
    /// Stores `apply(operation, first, second)`, or follows the zero-divisor rule when it gives nothing.
    void run_operator(const Param<T>& first, const Param<T>& second, std::optional<T> (*apply)(Operation, T, T)) {
        if (const auto r = apply(operation, first.value(), second.value())) {
            storeResult.set(*r);
            return;
        }
        log_warning("division by zero: " + std::to_string(first.value()) + " and " + std::to_string(second.value()) +
                    ", result unchanged");
        send_event(divideByZeroEvent);
    }
};

}  // namespace korvex
