#pragma once
// FreeType and HarfBuzz, loaded when the first text is measured instead of when the program
// starts: with what they bring (GLib, Graphite, libpng, Brotli) they added more than a millisecond
// to the start-up of every program, also of those that never set a text.
//
// The one source file that calls them includes this header after their own headers: the macros at
// the end route its FT_* and hb_* calls through the tables below, so that its code reads as plain
// FreeType and HarfBuzz. The first call loads the libraries by their ABI names
// (KORVEX_FREETYPE_LIBRARY, "libfreetype.so.6", and KORVEX_HARFBUZZ_LIBRARY, "libharfbuzz.so.0",
// by default) and checks HarfBuzz's version. Nothing is exported under their own names, so a host
// program that links them itself is not affected. A function missing from the lists below fails at
// link time: add it there and to the macros.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#define KORVEX_FREETYPE_FUNCTIONS(X) \
    X(FT_Init_FreeType)              \
    X(FT_Done_FreeType)              \
    X(FT_New_Memory_Face)            \
    X(FT_Done_Face)                  \
    X(FT_Set_Char_Size)              \
    X(FT_Load_Glyph)

#define KORVEX_HARFBUZZ_FUNCTIONS(X)      \
    X(hb_version)                         \
    X(hb_buffer_create)                   \
    X(hb_buffer_destroy)                  \
    X(hb_buffer_allocation_successful)    \
    X(hb_buffer_clear_contents)           \
    X(hb_buffer_set_cluster_level)        \
    X(hb_buffer_add_utf16)                \
    X(hb_buffer_guess_segment_properties) \
    X(hb_buffer_get_glyph_infos)          \
    X(hb_buffer_get_glyph_positions)      \
    X(hb_shape)                           \
    X(hb_font_destroy)                    \
    X(hb_ft_font_create_referenced)

namespace korvex {

/// The FreeType functions that text measurement calls, resolved from the loaded library.
struct FreeTypeLibrary {
#define KORVEX_TEXT_SLOT(f) decltype(&::f) f;
    KORVEX_FREETYPE_FUNCTIONS(KORVEX_TEXT_SLOT)
#undef KORVEX_TEXT_SLOT

    /// The table; loads FreeType on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded or lacks a function; a later
    /// call tries again.
    static const FreeTypeLibrary& get();
};

/// The same for HarfBuzz; its loading also fails when it is older than the headers of this build.
struct HarfBuzzLibrary {
#define KORVEX_TEXT_SLOT(f) decltype(&::f) f;
    KORVEX_HARFBUZZ_FUNCTIONS(KORVEX_TEXT_SLOT)
#undef KORVEX_TEXT_SLOT

    static const HarfBuzzLibrary& get();
};

}  // namespace korvex

#define FT_Init_FreeType(...) ::korvex::FreeTypeLibrary::get().FT_Init_FreeType(__VA_ARGS__)
#define FT_Done_FreeType(...) ::korvex::FreeTypeLibrary::get().FT_Done_FreeType(__VA_ARGS__)
#define FT_New_Memory_Face(...) ::korvex::FreeTypeLibrary::get().FT_New_Memory_Face(__VA_ARGS__)
#define FT_Done_Face(...) ::korvex::FreeTypeLibrary::get().FT_Done_Face(__VA_ARGS__)
#define FT_Set_Char_Size(...) ::korvex::FreeTypeLibrary::get().FT_Set_Char_Size(__VA_ARGS__)
#define FT_Load_Glyph(...) ::korvex::FreeTypeLibrary::get().FT_Load_Glyph(__VA_ARGS__)
#define hb_version(...) ::korvex::HarfBuzzLibrary::get().hb_version(__VA_ARGS__)
#define hb_buffer_create(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_create(__VA_ARGS__)
#define hb_buffer_destroy(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_destroy(__VA_ARGS__)
#define hb_buffer_allocation_successful(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_allocation_successful(__VA_ARGS__)
#define hb_buffer_clear_contents(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_clear_contents(__VA_ARGS__)
#define hb_buffer_set_cluster_level(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_set_cluster_level(__VA_ARGS__)
#define hb_buffer_add_utf16(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_add_utf16(__VA_ARGS__)
#define hb_buffer_guess_segment_properties(...) \
    ::korvex::HarfBuzzLibrary::get().hb_buffer_guess_segment_properties(__VA_ARGS__)
#define hb_buffer_get_glyph_infos(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_get_glyph_infos(__VA_ARGS__)
#define hb_buffer_get_glyph_positions(...) ::korvex::HarfBuzzLibrary::get().hb_buffer_get_glyph_positions(__VA_ARGS__)
#define hb_shape(...) ::korvex::HarfBuzzLibrary::get().hb_shape(__VA_ARGS__)
#define hb_font_destroy(...) ::korvex::HarfBuzzLibrary::get().hb_font_destroy(__VA_ARGS__)
#define hb_ft_font_create_referenced(...) ::korvex::HarfBuzzLibrary::get().hb_ft_font_create_referenced(__VA_ARGS__)
