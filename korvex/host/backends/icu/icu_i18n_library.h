#pragma once
// ICU's calendar and time-zone functions (libicui18n), loaded when the first clock or locale is
// made instead of when the program starts, as the other service libraries are. The locale
// functions of libicuuc, which the library links anyway, are called directly.
//
//     const IcuI18nLibrary& icu = IcuI18nLibrary::get();
//     UCalendar* cal = icu.ucal_open(zone, -1, "de_DE", UCAL_DEFAULT, &status);
//
// ICU versions its entry points (ucal_open is ucal_open_72 in ICU 72); the members below carry the
// same names, so that the calls read as plain ICU. The library is loaded by its ABI name,
// KORVEX_ICU_I18N_LIBRARY ("libicui18n.so.<major version of the headers>" by default).

#include <unicode/ucal.h>

#define KORVEX_ICU_I18N_FUNCTIONS(X) \
    X(ucal_open)                     \
    X(ucal_close)                    \
    X(ucal_setMillis)                \
    X(ucal_getMillis)                \
    X(ucal_get)                      \
    X(ucal_clear)                    \
    X(ucal_setDateTime)              \
    X(ucal_getType)                  \
    X(ucal_getAttribute)             \
    X(ucal_setAttribute)             \
    X(ucal_setGregorianChange)       \
    X(ucal_getDefaultTimeZone)       \
    X(ucal_getCanonicalTimeZoneID)   \
    X(ucal_openTimeZones)            \
    X(ucal_openTimeZoneIDEnumeration)

namespace korvex {

struct IcuI18nLibrary {
#define KORVEX_ICU_SLOT(f) decltype(&::f) f;
    KORVEX_ICU_I18N_FUNCTIONS(KORVEX_ICU_SLOT)
#undef KORVEX_ICU_SLOT

    /// The table; loads the library on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded or lacks a function; a later
    /// call tries again.
    static const IcuI18nLibrary& get();
};

}  // namespace korvex
