#include "korvex/host/backends/icu/icu_i18n_library.h"

#include <unicode/uvernum.h>

#include <mutex>

#include "korvex/host/core/on_demand_library.h"

#define KORVEX_ICU_NAME_OF(f) #f
// Expands the renaming macro first: "ucal_open_72".
#define KORVEX_ICU_SYMBOL(f) KORVEX_ICU_NAME_OF(f)

#ifndef KORVEX_ICU_I18N_LIBRARY
#define KORVEX_ICU_I18N_LIBRARY "libicui18n.so." U_ICU_VERSION_SHORT
#endif

namespace korvex {

namespace {

IcuI18nLibrary load_icu_i18n() {
    const OnDemandLibrary library(KORVEX_ICU_I18N_LIBRARY, "the clock and the locale");
    IcuI18nLibrary lib{};
#define KORVEX_ICU_RESOLVE(f) library.resolve(lib.f, KORVEX_ICU_SYMBOL(f));
    KORVEX_ICU_I18N_FUNCTIONS(KORVEX_ICU_RESOLVE)
#undef KORVEX_ICU_RESOLVE
    return lib;
}

}  // namespace

const IcuI18nLibrary& IcuI18nLibrary::get() {
    static IcuI18nLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load_icu_i18n(); });  // a load that throws is tried again next time
    return lib;
}

}  // namespace korvex
