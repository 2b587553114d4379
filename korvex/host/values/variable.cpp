/*
 * Replaces a variable's single value, refusing arrays and other kinds before anything changes, so
 * the stored alternative keeps matching kind_.
 */
#include "korvex/host/values/variable.h"

#include <stdexcept>

namespace korvex {

void Variable::set_value(Scalar v) {
    if (is_array_ || kind_of(v) != kind_)
        throw std::invalid_argument("variable \"" + name_ + "\" holds " + (is_array_ ? "an array of " : "a ") +
                                    std::string(kind_name(kind_)) + ", not a " + std::string(kind_name(kind_of(v))));
    value_ = std::move(v);
}

}  // namespace korvex
