#pragma once
// Lines for semantic errors: the line (from 1) where the value at a diagnostic's JSON path starts
// in the source text. Found only when a file has errors or warnings, by one scan of its text, so
// that a clean load costs nothing.

#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/core/diagnostic.h"

namespace korvex::scene_file {

/// Sets the line of every diagnostic that has a path and no line yet: the line of the value at its
/// path, or of the nearest enclosing value there is (a missing key gets its object's line). `text`
/// must be the well-formed JSON the paths were made from.
void add_lines(std::string_view text, Diagnostics& diagnostics);
/// The line of the value at each of `pointers` (JSON pointers as the loader spells them), or of the
/// nearest enclosing value there is, by one scan of `text`; 0 for a pointer with neither.
std::vector<int> value_lines(std::string_view text, std::span<const std::string_view> pointers);

}  // namespace korvex::scene_file
