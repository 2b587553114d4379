#include "korvex/host/backends/sqlite/preference_connection.h"

#include <fcntl.h>
#include <sqlite3.h>

#include "korvex/host/backends/sqlite/sqlite_library.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace korvex {

namespace {

constexpr const char* kMemory = ":memory:";

std::string store(const std::string& file) { return "store \"" + file + "\""; }

/// The name SQLite is given: a path is always a path, never a "file:" URI with parameters (the
/// system library reads URIs by default), and ":memory:" is the in-memory file.
std::string sqlite_name(const std::string& path) {
    if (path != kMemory && path.rfind("file:", 0) == 0) return "./" + path;
    return path;
}

/// Refuses a file, or a folder, that this process cannot write, before SQLite opens it: SQLite
/// would open a read-only file without a word, fail at the first change, and could leave
/// journal files behind. A missing folder is left to SQLite, whose message says so.
void check_writable(const std::string& path) {
    if (path == kMemory) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        PreferenceConnection::fail(store(path), "cannot write the file", std::strerror(errno));
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT)
        PreferenceConnection::fail(store(path), "cannot write its folder \"" + folder + "\", which holds the journal",
                                   std::strerror(errno));
}

/// SQLite's message, with the system's reason when there is one ("unable to open database file"
/// alone does not say why).
std::string sqlite_message(sqlite3* db) {
    if (!db) return "out of memory";
    std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_READONLY)
        if (const int e = sqlite3_system_errno(db)) message += std::string(" (") + std::strerror(e) + ")";
    return message;
}

}  // namespace

PreferenceConnection::PreferenceConnection(const std::string& path, const std::string& attached)
    : path_(path), attached_(attached) {
    check_writable(path_);
    if (!attached_.empty()) check_writable(attached_);
    const int rc = sqlite3_open_v2(sqlite_name(path_).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK) fail(store(path_), "cannot open", sqlite_message(db_));
        sqlite3_extended_result_codes(db_, 1);
        // A reader of the file (the sqlite3 tool, say) holds a commit back briefly, no longer.
        sqlite3_busy_timeout(db_, 1000);
        if (!attached_.empty()) {
            sqlite3_stmt* attach = nullptr;
            int arc = sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS checked", -1, &attach, nullptr);
            if (arc == SQLITE_OK) {
                const std::string name = sqlite_name(attached_);
                sqlite3_bind_text(attach, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                arc = sqlite3_step(attach);
            }
            const std::string message = sqlite_message(db_);
            sqlite3_finalize(attach);
            if (arc != SQLITE_DONE) fail(store(attached_), "cannot open", message);
        }
        for (const char* schema : {"main", "checked"}) {
            if (schema == kAttached && attached_.empty()) continue;
            const std::string& file = this->path(schema);
            if (sqlite3_db_readonly(db_, schema) == 1) fail(store(file), "cannot write the file", "it opened read-only");
            // A rollback journal, not WAL: SQLite commits a transaction atomically across attached
            // files only with one. A file of the WAL layout is checkpointed and switched here, so
            // that its committed changes are kept. The commit is synced before it returns.
            const std::string mode =
                exec("PRAGMA " + std::string(schema) + ".journal_mode=DELETE", store(file), "cannot read the file");
            if (mode != "delete" && mode != "memory")
                fail(store(file), "cannot read the file", "it stays in journal mode \"" + mode + "\"");
            exec("PRAGMA " + std::string(schema) + ".synchronous=FULL", store(file), "cannot read the file");
        }
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

PreferenceConnection::~PreferenceConnection() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

void PreferenceConnection::begin_change() {
    // IMMEDIATE takes the write lock of every file now, so a store that cannot write says so at
    // the first change.
    if (sqlite3_get_autocommit(db_)) exec("BEGIN IMMEDIATE", files(), "cannot start a change");
}

void PreferenceConnection::save() {
    if (!sqlite3_get_autocommit(db_)) exec("COMMIT", files(), "cannot save");
}

void PreferenceConnection::fail(const std::string& subject, std::string_view what, std::string_view message) {
    throw std::runtime_error("preference " + subject + ": " + std::string(what) + ": " + std::string(message));
}

std::string PreferenceConnection::exec(const std::string& sql, const std::string& subject, std::string_view what) {
    std::string first;
    const auto keep_first = [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        if (text.empty() && columns > 0 && values[0]) text = values[0];
        return 0;
    };
    if (sqlite3_exec(db_, sql.c_str(), keep_first, &first, nullptr) != SQLITE_OK) fail(subject, what, sqlite_message(db_));
    return first;
}

std::string PreferenceConnection::files() const {
    if (attached_.empty()) return store(path_);
    return "stores \"" + path_ + "\" and \"" + attached_ + "\"";
}

}  // namespace korvex
