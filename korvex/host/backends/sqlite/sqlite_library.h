#pragma once
// SQLite, loaded when the first preference store opens instead of when the program starts, so that
// a run that keeps no preferences (help, validation, most scenes) does not load it.
//
// Each source file that calls SQLite includes this header after <sqlite3.h>: the macros at the end
// route its sqlite3_* calls through SqliteLibrary::get(), so that its code reads as plain SQLite.
// The first call loads the library by its ABI name (KORVEX_SQLITE_LIBRARY, "libsqlite3.so.0" by
// default) and checks its version; a process that has it loaded already gets that same copy, and
// nothing is exported under SQLite's names. A function missing from the list below fails at link
// time: add it there and to the macros.

#include <sqlite3.h>

#define KORVEX_SQLITE_FUNCTIONS(X)   \
    X(sqlite3_bind_blob)             \
    X(sqlite3_bind_double)           \
    X(sqlite3_bind_int)              \
    X(sqlite3_bind_int64)            \
    X(sqlite3_bind_null)             \
    X(sqlite3_bind_text)             \
    X(sqlite3_busy_timeout)          \
    X(sqlite3_clear_bindings)        \
    X(sqlite3_close_v2)              \
    X(sqlite3_column_blob)           \
    X(sqlite3_column_bytes)          \
    X(sqlite3_column_double)         \
    X(sqlite3_column_int)            \
    X(sqlite3_column_int64)          \
    X(sqlite3_column_text)           \
    X(sqlite3_column_type)           \
    X(sqlite3_db_readonly)           \
    X(sqlite3_errmsg)                \
    X(sqlite3_exec)                  \
    X(sqlite3_extended_errcode)      \
    X(sqlite3_extended_result_codes) \
    X(sqlite3_finalize)              \
    X(sqlite3_get_autocommit)        \
    X(sqlite3_open_v2)               \
    X(sqlite3_prepare_v2)            \
    X(sqlite3_prepare_v3)            \
    X(sqlite3_reset)                 \
    X(sqlite3_step)                  \
    X(sqlite3_system_errno)          \
    X(sqlite3_libversion_number)     \
    X(sqlite3_libversion)

namespace korvex {

/// The SQLite functions that the preference stores call, resolved from the loaded library.
struct SqliteLibrary {
#define KORVEX_SQLITE_SLOT(f) decltype(&::f) f;
    KORVEX_SQLITE_FUNCTIONS(KORVEX_SQLITE_SLOT)
#undef KORVEX_SQLITE_SLOT

    /// The table; loads SQLite on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded, lacks a function, or is
    /// older than the headers this build was made with; a later call tries again.
    static const SqliteLibrary& get();
};

}  // namespace korvex

#define sqlite3_bind_blob(...) ::korvex::SqliteLibrary::get().sqlite3_bind_blob(__VA_ARGS__)
#define sqlite3_bind_double(...) ::korvex::SqliteLibrary::get().sqlite3_bind_double(__VA_ARGS__)
#define sqlite3_bind_int(...) ::korvex::SqliteLibrary::get().sqlite3_bind_int(__VA_ARGS__)
#define sqlite3_bind_int64(...) ::korvex::SqliteLibrary::get().sqlite3_bind_int64(__VA_ARGS__)
#define sqlite3_bind_null(...) ::korvex::SqliteLibrary::get().sqlite3_bind_null(__VA_ARGS__)
#define sqlite3_bind_text(...) ::korvex::SqliteLibrary::get().sqlite3_bind_text(__VA_ARGS__)
#define sqlite3_busy_timeout(...) ::korvex::SqliteLibrary::get().sqlite3_busy_timeout(__VA_ARGS__)
#define sqlite3_clear_bindings(...) ::korvex::SqliteLibrary::get().sqlite3_clear_bindings(__VA_ARGS__)
#define sqlite3_close_v2(...) ::korvex::SqliteLibrary::get().sqlite3_close_v2(__VA_ARGS__)
#define sqlite3_column_blob(...) ::korvex::SqliteLibrary::get().sqlite3_column_blob(__VA_ARGS__)
#define sqlite3_column_bytes(...) ::korvex::SqliteLibrary::get().sqlite3_column_bytes(__VA_ARGS__)
#define sqlite3_column_double(...) ::korvex::SqliteLibrary::get().sqlite3_column_double(__VA_ARGS__)
#define sqlite3_column_int(...) ::korvex::SqliteLibrary::get().sqlite3_column_int(__VA_ARGS__)
#define sqlite3_column_int64(...) ::korvex::SqliteLibrary::get().sqlite3_column_int64(__VA_ARGS__)
#define sqlite3_column_text(...) ::korvex::SqliteLibrary::get().sqlite3_column_text(__VA_ARGS__)
#define sqlite3_column_type(...) ::korvex::SqliteLibrary::get().sqlite3_column_type(__VA_ARGS__)
#define sqlite3_db_readonly(...) ::korvex::SqliteLibrary::get().sqlite3_db_readonly(__VA_ARGS__)
#define sqlite3_errmsg(...) ::korvex::SqliteLibrary::get().sqlite3_errmsg(__VA_ARGS__)
#define sqlite3_exec(...) ::korvex::SqliteLibrary::get().sqlite3_exec(__VA_ARGS__)
#define sqlite3_extended_errcode(...) ::korvex::SqliteLibrary::get().sqlite3_extended_errcode(__VA_ARGS__)
#define sqlite3_extended_result_codes(...) ::korvex::SqliteLibrary::get().sqlite3_extended_result_codes(__VA_ARGS__)
#define sqlite3_finalize(...) ::korvex::SqliteLibrary::get().sqlite3_finalize(__VA_ARGS__)
#define sqlite3_get_autocommit(...) ::korvex::SqliteLibrary::get().sqlite3_get_autocommit(__VA_ARGS__)
#define sqlite3_open_v2(...) ::korvex::SqliteLibrary::get().sqlite3_open_v2(__VA_ARGS__)
#define sqlite3_prepare_v2(...) ::korvex::SqliteLibrary::get().sqlite3_prepare_v2(__VA_ARGS__)
#define sqlite3_prepare_v3(...) ::korvex::SqliteLibrary::get().sqlite3_prepare_v3(__VA_ARGS__)
#define sqlite3_reset(...) ::korvex::SqliteLibrary::get().sqlite3_reset(__VA_ARGS__)
#define sqlite3_step(...) ::korvex::SqliteLibrary::get().sqlite3_step(__VA_ARGS__)
#define sqlite3_system_errno(...) ::korvex::SqliteLibrary::get().sqlite3_system_errno(__VA_ARGS__)
#define sqlite3_libversion_number(...) ::korvex::SqliteLibrary::get().sqlite3_libversion_number(__VA_ARGS__)
#define sqlite3_libversion(...) ::korvex::SqliteLibrary::get().sqlite3_libversion(__VA_ARGS__)
