/*
 * Writes and reads whole RGBA images with libpng's simplified API, called through a table of
 * function pointers. Both entry points fetch that table first, which loads the library on first
 * use and turns a std::runtime_error from loading into PngError. Each then puts its png_image
 * under a guard, and a failed call throws with the text libpng left in that image.
 */
#include "korvex/host/backends/png/png_file.h"

#include <png.h>

#include <mutex>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_PNG_LIBRARY
#define KORVEX_PNG_LIBRARY "libpng16.so.16"
#endif

namespace korvex {

namespace {

/// The libpng functions used here, resolved from the loaded library.
struct PngLibrary {
    decltype(&::png_image_write_to_stdio) write_to_stdio;
    decltype(&::png_image_begin_read_from_file) begin_read_from_file;
    decltype(&::png_image_finish_read) finish_read;
    decltype(&::png_image_free) free;

    static const PngLibrary& get() {
        static PngLibrary lib;
        static std::once_flag once;
        // The table is filled in a local and copied once every resolve has returned. If the lambda
        // throws, the flag stays unset and the next call tries again.
        std::call_once(once, [] {
            const OnDemandLibrary library(KORVEX_PNG_LIBRARY, "writing images");
            PngLibrary l{};
            library.resolve(l.write_to_stdio, "png_image_write_to_stdio");
            library.resolve(l.begin_read_from_file, "png_image_begin_read_from_file");
            library.resolve(l.finish_read, "png_image_finish_read");
            library.resolve(l.free, "png_image_free");
            lib = l;
        });
        return lib;
    }
};

/// Frees what libpng keeps for an image however the call ends.
struct ImageGuard {
    png_image& image;
    // Both users call library() before making a guard, so the table is already loaded here and the
    // destructor does not start a load.
    ~ImageGuard() { PngLibrary::get().free(&image); }
};

const PngLibrary& library() {
    try {
        return PngLibrary::get();
    } catch (const std::runtime_error& e) {
        throw PngError(e.what());
    }
}

}  // namespace

void write_png(std::FILE* file, const std::uint8_t* rgba, int width, int height, PngSpeed speed) {
    const PngLibrary& png = library();
    // Checked before the casts to unsigned, where -1 would become 4294967295.
    if (width <= 0 || height <= 0) throw PngError("a PNG needs a width and a height above 0");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = speed == PngSpeed::fast ? PNG_IMAGE_FLAG_FAST : 0;
    ImageGuard guard{image};
    // Row stride 0 means packed rows, so `rgba` must hold width * height * 4 bytes.
    if (!png.write_to_stdio(&image, file, 0, rgba, 0, nullptr))
        throw PngError(std::string("the PNG cannot be written: ") + image.message);
}

PngPixels read_png(const std::string& path) {
    const PngLibrary& png = library();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{image};
    if (!png.begin_read_from_file(&image, path.c_str()))
        throw PngError("\"" + path + "\" cannot be read as a PNG: " + image.message);
    // Set after begin_read_from_file, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 320 by 180 gives 230400 bytes.
    image.format = PNG_FORMAT_RGBA;
    PngPixels out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png.finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        throw PngError("\"" + path + "\" cannot be read as a PNG: " + image.message);
    return out;
}

}  // namespace korvex
