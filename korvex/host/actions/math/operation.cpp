#include "korvex/host/actions/math/operation.h"

namespace korvex {

const EnumType& operation_type() {
    static const EnumType type{
        "Operation",
        {{"add", 0}, {"subtract", 1}, {"multiply", 2}, {"divide", 3}, {"min", 4}, {"max", 5}, {"modulo", 6}, {"power", 7}}};
    return type;
}

}  // namespace korvex
