/*
 * Parses a size by splitting at the first 'x' and reading each half as a whole number.
 */
#include "pixel_size.h"

#include <charconv>

namespace korvex::cli {

std::optional<std::pair<int, int>> parse_pixel_size(std::string_view text, std::uint64_t max_side) {
    const auto side = [max_side](std::string_view digits) -> std::optional<int> {
        std::uint64_t n = 0;
        const char* end = digits.data() + digits.size();
        const auto [stop, ec] = std::from_chars(digits.data(), end, n);
        // Text left after the digits is refused, so "1280x720x2" fails on its second half,
        // "720x2". The upper bound also keeps the cast to int exact while max_side fits an int.
        if (digits.empty() || ec != std::errc() || stop != end || n < 1 || n > max_side) return std::nullopt;
        return static_cast<int>(n);
    };
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = side(text.substr(0, x)), h = side(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

}  // namespace korvex::cli
