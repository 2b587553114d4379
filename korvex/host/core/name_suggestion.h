#pragma once
// Suggests the known name nearest to a misspelt one, for "did you mean" hints in error messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

/// Edit distance with adjacent transpositions counting as one edit (optimal string alignment),
/// over bytes.
std::size_t edit_distance(std::string_view a, std::string_view b);

/// The known name closest to `unknown`, ignoring case, when it is close enough to be a likely typo:
/// at most about a third of the longer name differs, or the two share a long common prefix.
/// Ties go to the earlier name in `known`. Nothing for an exact match or when nothing is close.
std::optional<std::string> nearest_name(std::string_view unknown, const std::vector<std::string_view>& known);

/// "; did you mean \"X\"?" for the nearest name, or "" when there is none.
std::string did_you_mean(std::string_view unknown, const std::vector<std::string_view>& known);

/// As did_you_mean; when no name is close, "; expected one of a, b, c" (the first twelve, then how
/// many more), for short closed sets such as enumeration members.
std::string did_you_mean_or_list(std::string_view unknown, const std::vector<std::string_view>& known);

}  // namespace korvex
