#pragma once
// Lines for semantic errors: the line (from 1) where the value at a diagnostic's JSON path starts
// in the source text. Found only when a file has errors or warnings, by one scan of its text, so
// that a clean load costs nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/core/diagnostic.h"

namespace korvex::scene_file {

/// Sets the line of every diagnostic that has a path and no line yet: the line of the value at its
/// path, or of the nearest enclosing value there is (a missing key gets its object's line). `text`
/// must be the well-formed JSON the paths were made from.
void add_lines(std::string_view text, Diagnostics& diagnostics);
/// A place in the source text: its byte offset, and its line and column (from 1; the column counts
/// bytes from the line's start).
struct TextPosition {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
};
/// Where a value stands in the source: from its first byte to just past its last.
struct ValueRange {
    TextPosition begin;
    TextPosition end;
};

/// The line of the value at each of `pointers` (JSON pointers as the loader spells them), or of the
/// nearest enclosing value there is, by one scan of `text`; 0 for a pointer with neither.
std::vector<int> value_lines(std::string_view text, std::span<const std::string_view> pointers);
/// The range of the value at each of `pointers` ("" for the whole document), by one scan of `text`;
/// nothing for a pointer whose value is not in the text.
std::vector<std::optional<ValueRange>> value_ranges(std::string_view text, std::span<const std::string_view> pointers);

}  // namespace korvex::scene_file
