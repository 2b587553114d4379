#pragma once
// PNG files of 8-bit RGBA pixels, through libpng's simplified interface. libpng is loaded at the
// first call (KORVEX_PNG_LIBRARY, "libpng16.so.16" by default), so a program that writes no image
// does not load it.
//
//     std::FILE* f = std::fopen("shot.png", "wb");
//     write_png(f, pixels.data(), 320, 180, PngSpeed::fast);
//     PngPixels back = read_png("shot.png");

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvex {

/// A PNG that cannot be written or read, or libpng that cannot be loaded.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How hard zlib works: `fast` trades some file size for encoding time (libpng's fast flag),
/// `small` takes libpng's defaults.
enum class PngSpeed { fast, small };

/// 8-bit RGBA pixels, rows from the top, 4 bytes per pixel without padding.
struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Writes the pixels to `file` (left open; the caller flushes and closes it). Throws PngError with
/// libpng's message.
void write_png(std::FILE* file, const std::uint8_t* rgba, int width, int height, PngSpeed speed = PngSpeed::fast);

/// Reads a PNG file of any colour type as 8-bit RGBA. Throws PngError naming the file.
PngPixels read_png(const std::string& path);

}  // namespace korvex
