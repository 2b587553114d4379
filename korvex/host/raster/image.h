#pragma once
// An 8-bit RGBA picture, rows from the top, 4 bytes per pixel without padding: what a snapshot
// gives and what a PNG file holds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    /// A picture of `w` by `h` pixels, every byte 0.
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}

    /// The first of the pixel's four bytes.
    std::uint8_t* at(int x, int y) {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
    const std::uint8_t* at(int x, int y) const {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

}  // namespace korvex
