/*
 * Fills a table of SQLite function pointers by symbol name and keeps one copy for the process,
 * which get() loads on first use.
 */
#include "korvex/host/backends/sqlite/sqlite_library.h"

#include <mutex>
#include <string>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_SQLITE_LIBRARY
#define KORVEX_SQLITE_LIBRARY "libsqlite3.so.0"
#endif

namespace korvex {

namespace {

SqliteLibrary load() {
    const OnDemandLibrary library(KORVEX_SQLITE_LIBRARY, "the preference store");
    SqliteLibrary lib{};
#define KORVEX_SQLITE_RESOLVE(f) library.resolve(lib.f, #f);
    KORVEX_SQLITE_FUNCTIONS(KORVEX_SQLITE_RESOLVE)
#undef KORVEX_SQLITE_RESOLVE
    if ((lib.sqlite3_libversion_number)() < SQLITE_VERSION_NUMBER)
        throw library.unusable(std::string("is version ") + (lib.sqlite3_libversion)() + ", older than the " +
                               SQLITE_VERSION + " that this build was made with");
    return lib;
}

}  // namespace

const SqliteLibrary& SqliteLibrary::get() {
    static SqliteLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load(); });  // a load that throws is tried again next time
    return lib;
}

}  // namespace korvex
