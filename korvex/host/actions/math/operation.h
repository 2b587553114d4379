#pragma once
// The operations of IntOperator and FloatOperator, and the rule both follow for a zero divisor.

#include "korvex/host/values/value.h"

namespace korvex {

enum class Operation { add, subtract, multiply, divide, min, max, modulo, power };
/// Members "add", "subtract", "multiply", "divide", "min", "max", "modulo", "power".
const EnumType& operation_type();

}  // namespace korvex
