#pragma once
// PCRE2 (8- and 16-bit code units) as libraries loaded when first needed, like libcrypto
// (crypto_library.h): the macros at the end route the calls through Pcre2Library8::get() or
// Pcre2Library16::get(), so that code reads as plain PCRE2 with the width it defines
// (PCRE2_CODE_UNIT_WIDTH, before including this header). The first call of a width loads its
// library by its ABI name (KORVEX_PCRE2_8_LIBRARY, "libpcre2-8.so.0", and KORVEX_PCRE2_16_LIBRARY,
// "libpcre2-16.so.0", by default), so that a program that matches no pattern loads neither.

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 0  // the width-specific names only
#endif
#include <pcre2.h>

// The functions of each width that the library calls. A function missing from the list fails at
// link time: add it here and to the macros.
#define KORVEX_PCRE2_FUNCTIONS(X, W)            \
    X(pcre2_code_free_##W)                      \
    X(pcre2_compile_##W)                        \
    X(pcre2_get_error_message_##W)              \
    X(pcre2_get_ovector_pointer_##W)            \
    X(pcre2_match_##W)                          \
    X(pcre2_match_context_create_##W)           \
    X(pcre2_match_context_free_##W)             \
    X(pcre2_match_data_create_from_pattern_##W) \
    X(pcre2_match_data_free_##W)                \
    X(pcre2_set_depth_limit_##W)                \
    X(pcre2_set_heap_limit_##W)                 \
    X(pcre2_set_match_limit_##W)                \
    X(pcre2_substring_nametable_scan_##W)

namespace korvex {

#define KORVEX_PCRE2_SLOT(f) decltype(&::f) f;

/// The 8-bit functions, resolved from the loaded libpcre2-8.
struct Pcre2Library8 {
    KORVEX_PCRE2_FUNCTIONS(KORVEX_PCRE2_SLOT, 8)
    /// The table; loads the library on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded or lacks a function; a
    /// later call tries again.
    static const Pcre2Library8& get();
};

/// The 16-bit functions, resolved from the loaded libpcre2-16.
struct Pcre2Library16 {
    KORVEX_PCRE2_FUNCTIONS(KORVEX_PCRE2_SLOT, 16)
    /// As Pcre2Library8::get().
    static const Pcre2Library16& get();
};

#undef KORVEX_PCRE2_SLOT

}  // namespace korvex

#define pcre2_code_free_8(...) ::korvex::Pcre2Library8::get().pcre2_code_free_8(__VA_ARGS__)
#define pcre2_compile_8(...) ::korvex::Pcre2Library8::get().pcre2_compile_8(__VA_ARGS__)
#define pcre2_get_error_message_8(...) ::korvex::Pcre2Library8::get().pcre2_get_error_message_8(__VA_ARGS__)
#define pcre2_get_ovector_pointer_8(...) ::korvex::Pcre2Library8::get().pcre2_get_ovector_pointer_8(__VA_ARGS__)
#define pcre2_match_8(...) ::korvex::Pcre2Library8::get().pcre2_match_8(__VA_ARGS__)
#define pcre2_match_context_create_8(...) ::korvex::Pcre2Library8::get().pcre2_match_context_create_8(__VA_ARGS__)
#define pcre2_match_context_free_8(...) ::korvex::Pcre2Library8::get().pcre2_match_context_free_8(__VA_ARGS__)
#define pcre2_match_data_create_from_pattern_8(...) \
    ::korvex::Pcre2Library8::get().pcre2_match_data_create_from_pattern_8(__VA_ARGS__)
#define pcre2_match_data_free_8(...) ::korvex::Pcre2Library8::get().pcre2_match_data_free_8(__VA_ARGS__)
#define pcre2_set_depth_limit_8(...) ::korvex::Pcre2Library8::get().pcre2_set_depth_limit_8(__VA_ARGS__)
#define pcre2_set_heap_limit_8(...) ::korvex::Pcre2Library8::get().pcre2_set_heap_limit_8(__VA_ARGS__)
#define pcre2_set_match_limit_8(...) ::korvex::Pcre2Library8::get().pcre2_set_match_limit_8(__VA_ARGS__)
#define pcre2_substring_nametable_scan_8(...) ::korvex::Pcre2Library8::get().pcre2_substring_nametable_scan_8(__VA_ARGS__)

#define pcre2_code_free_16(...) ::korvex::Pcre2Library16::get().pcre2_code_free_16(__VA_ARGS__)
#define pcre2_compile_16(...) ::korvex::Pcre2Library16::get().pcre2_compile_16(__VA_ARGS__)
#define pcre2_get_error_message_16(...) ::korvex::Pcre2Library16::get().pcre2_get_error_message_16(__VA_ARGS__)
#define pcre2_get_ovector_pointer_16(...) ::korvex::Pcre2Library16::get().pcre2_get_ovector_pointer_16(__VA_ARGS__)
#define pcre2_match_16(...) ::korvex::Pcre2Library16::get().pcre2_match_16(__VA_ARGS__)
#define pcre2_match_context_create_16(...) ::korvex::Pcre2Library16::get().pcre2_match_context_create_16(__VA_ARGS__)
#define pcre2_match_context_free_16(...) ::korvex::Pcre2Library16::get().pcre2_match_context_free_16(__VA_ARGS__)
#define pcre2_match_data_create_from_pattern_16(...) \
    ::korvex::Pcre2Library16::get().pcre2_match_data_create_from_pattern_16(__VA_ARGS__)
#define pcre2_match_data_free_16(...) ::korvex::Pcre2Library16::get().pcre2_match_data_free_16(__VA_ARGS__)
#define pcre2_set_depth_limit_16(...) ::korvex::Pcre2Library16::get().pcre2_set_depth_limit_16(__VA_ARGS__)
#define pcre2_set_heap_limit_16(...) ::korvex::Pcre2Library16::get().pcre2_set_heap_limit_16(__VA_ARGS__)
#define pcre2_set_match_limit_16(...) ::korvex::Pcre2Library16::get().pcre2_set_match_limit_16(__VA_ARGS__)
#define pcre2_substring_nametable_scan_16(...) ::korvex::Pcre2Library16::get().pcre2_substring_nametable_scan_16(__VA_ARGS__)
