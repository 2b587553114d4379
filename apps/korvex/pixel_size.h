#pragma once
// Picture and screen sizes as the command line gives them: "WIDTHxHEIGHT" in pixels, "1280x720".

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace korvex::cli {

/// The width and height of "WIDTHxHEIGHT", each a whole number from 1 to `max_side`; nothing for
/// any other text.
std::optional<std::pair<int, int>> parse_pixel_size(std::string_view text, std::uint64_t max_side);

}  // namespace korvex::cli
