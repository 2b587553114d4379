#pragma once
// Reading numbers from text the same way in every locale, for the convert actions.

#include <optional>
#include <string_view>

namespace korvex {

/// A decimal int with an optional sign and spaces around it; nothing when it is not one or does
/// not fit.
std::optional<int> parse_int_text(std::string_view text);
/// A finite float (decimal, optional exponent) with an optional sign and spaces around it.
std::optional<float> parse_float_text(std::string_view text);

}  // namespace korvex
