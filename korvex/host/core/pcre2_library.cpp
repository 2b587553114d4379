#include "korvex/host/core/pcre2_library.h"

#include <mutex>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_PCRE2_8_LIBRARY
#define KORVEX_PCRE2_8_LIBRARY "libpcre2-8.so.0"
#endif
#ifndef KORVEX_PCRE2_16_LIBRARY
#define KORVEX_PCRE2_16_LIBRARY "libpcre2-16.so.0"
#endif

// The calls below name the tables' slots, not the functions.
#undef pcre2_code_free_8
#undef pcre2_compile_8
#undef pcre2_get_error_message_8
#undef pcre2_get_ovector_pointer_8
#undef pcre2_match_8
#undef pcre2_match_context_create_8
#undef pcre2_match_context_free_8
#undef pcre2_match_data_create_from_pattern_8
#undef pcre2_match_data_free_8
#undef pcre2_set_depth_limit_8
#undef pcre2_set_heap_limit_8
#undef pcre2_set_match_limit_8
#undef pcre2_substring_nametable_scan_8
#undef pcre2_code_free_16
#undef pcre2_compile_16
#undef pcre2_get_error_message_16
#undef pcre2_get_ovector_pointer_16
#undef pcre2_match_16
#undef pcre2_match_context_create_16
#undef pcre2_match_context_free_16
#undef pcre2_match_data_create_from_pattern_16
#undef pcre2_match_data_free_16
#undef pcre2_set_depth_limit_16
#undef pcre2_set_heap_limit_16
#undef pcre2_set_match_limit_16
#undef pcre2_substring_nametable_scan_16

namespace korvex {

namespace {

#define KORVEX_PCRE2_RESOLVE(f) library.resolve(lib.f, #f);

Pcre2Library8 load8() {
    const OnDemandLibrary library(KORVEX_PCRE2_8_LIBRARY, "the library's patterns");
    Pcre2Library8 lib{};
    KORVEX_PCRE2_FUNCTIONS(KORVEX_PCRE2_RESOLVE, 8)
    return lib;
}

Pcre2Library16 load16() {
    const OnDemandLibrary library(KORVEX_PCRE2_16_LIBRARY, "the library's patterns");
    Pcre2Library16 lib{};
    KORVEX_PCRE2_FUNCTIONS(KORVEX_PCRE2_RESOLVE, 16)
    return lib;
}

#undef KORVEX_PCRE2_RESOLVE

}  // namespace

const Pcre2Library8& Pcre2Library8::get() {
    static Pcre2Library8 lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load8(); });  // a load that throws is tried again next time
    return lib;
}

const Pcre2Library16& Pcre2Library16::get() {
    static Pcre2Library16 lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load16(); });  // a load that throws is tried again next time
    return lib;
}

}  // namespace korvex
