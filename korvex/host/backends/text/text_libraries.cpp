#include "korvex/host/backends/text/text_libraries.h"

#include <mutex>
#include <string>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_FREETYPE_LIBRARY
#define KORVEX_FREETYPE_LIBRARY "libfreetype.so.6"
#endif
#ifndef KORVEX_HARFBUZZ_LIBRARY
#define KORVEX_HARFBUZZ_LIBRARY "libharfbuzz.so.0"
#endif

namespace korvex {

namespace {

// The macros of the header would turn the resolved names into calls of the tables themselves.
#undef FT_Init_FreeType
#undef FT_Done_FreeType
#undef FT_New_Memory_Face
#undef FT_Done_Face
#undef FT_Set_Char_Size
#undef FT_Load_Glyph
#undef hb_version
#undef hb_buffer_create
#undef hb_buffer_destroy
#undef hb_buffer_allocation_successful
#undef hb_buffer_clear_contents
#undef hb_buffer_set_cluster_level
#undef hb_buffer_add_utf16
#undef hb_buffer_guess_segment_properties
#undef hb_buffer_get_glyph_infos
#undef hb_buffer_get_glyph_positions
#undef hb_shape
#undef hb_font_destroy
#undef hb_ft_font_create_referenced

FreeTypeLibrary load_freetype() {
    // The table's pointers are called after this object is destroyed, so its destruction must
    // leave the library loaded.
    const OnDemandLibrary library(KORVEX_FREETYPE_LIBRARY, "text measurement");
    FreeTypeLibrary lib{};
#define KORVEX_TEXT_RESOLVE(f) library.resolve(lib.f, #f);
    KORVEX_FREETYPE_FUNCTIONS(KORVEX_TEXT_RESOLVE)
#undef KORVEX_TEXT_RESOLVE
    return lib;
}

HarfBuzzLibrary load_harfbuzz() {
    const OnDemandLibrary library(KORVEX_HARFBUZZ_LIBRARY, "text measurement");
    HarfBuzzLibrary lib{};
#define KORVEX_TEXT_RESOLVE(f) library.resolve(lib.f, #f);
    KORVEX_HARFBUZZ_FUNCTIONS(KORVEX_TEXT_RESOLVE)
#undef KORVEX_TEXT_RESOLVE
    unsigned major = 0, minor = 0, micro = 0;
    (lib.hb_version)(&major, &minor, &micro);
    const auto number = [](unsigned a, unsigned b, unsigned c) { return (a * 1000u + b) * 1000u + c; };
    if (number(major, minor, micro) < number(HB_VERSION_MAJOR, HB_VERSION_MINOR, HB_VERSION_MICRO))
        throw library.unusable("is version " + std::to_string(major) + "." + std::to_string(minor) + "." +
                               std::to_string(micro) +
                               ", older than the " HB_VERSION_STRING " that this build was made with");
    return lib;
}

}  // namespace

const FreeTypeLibrary& FreeTypeLibrary::get() {
    static FreeTypeLibrary lib;
    static std::once_flag once;
    // The table is assigned only after the loader returns, so a failed load leaves its pointers
    // null, not half filled.
    std::call_once(once, [] { lib = load_freetype(); });  // a load that throws is tried again next time
    return lib;
}

const HarfBuzzLibrary& HarfBuzzLibrary::get() {
    static HarfBuzzLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load_harfbuzz(); });
    return lib;
}

}  // namespace korvex
