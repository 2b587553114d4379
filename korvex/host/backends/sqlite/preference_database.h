#pragma once
// One table of preference rows in an SQLite file, shared by the plain and the checksummed store.
// Changes since the last save are held in an open transaction of the connection; save() commits
// it, and so does a clean close. See docs/preferences.md for the file layout.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "korvex/host/backends/sqlite/preference_connection.h"
#include "korvex/host/core/text.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvex {

/// A stored value; the alternative's index + 1 is the `kind` column (1 text, 2 int, 3 float).
using PreferenceValue = std::variant<Text, std::int32_t, float>;

class PreferenceDatabase {
public:
    /// A row as read back; `value` is nothing when the stored kind or value cannot be read.
    struct Row {
        std::optional<PreferenceValue> value;
        /// The checksum column; empty for a table without one.
        std::string checksum;
    };

    /// Opens (or makes) `path`, on a connection of its own, and the table `table` in it;
    /// ":memory:" keeps nothing on disk. `table` is one of the stores' fixed names, never outside
    /// input. Throws std::runtime_error naming the path and the cause.
    PreferenceDatabase(const std::string& path, std::string_view table, bool with_checksum);
    /// The table `table` in the file of `schema` ("main" or "checked") of a shared connection,
    /// whose transaction it joins: saving this table saves every file of the connection.
    PreferenceDatabase(std::shared_ptr<PreferenceConnection> connection, std::string_view schema, std::string_view table,
                       bool with_checksum);
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;
    /// The connection commits unsaved changes when its last table closes.
    ~PreferenceDatabase();

    void put(std::string_view key, const PreferenceValue& value, std::string_view checksum = {});
    /// Nothing when the key is missing.
    std::optional<Row> get(std::string_view key) const;
    bool has(std::string_view key) const;
    void remove(std::string_view key);
    void remove_all();
    /// Commits the open transaction, if any, in every file of the connection; once it returns the
    /// changes survive a killed process.
    void save() { connection_->save(); }

    const std::string& path() const { return connection_->path(schema_); }

private:
    sqlite3_stmt* prepare(const std::string& sql);
    void exec(const std::string& sql, std::string_view what);
    /// Starts (or joins) the connection's transaction that holds changes until the next save.
    void begin_change();
    /// Runs a statement that returns no rows, then resets it.
    void step_done(sqlite3_stmt* statement, std::string_view what);
    /// Resets a statement after a step; throws when the step failed.
    void done(sqlite3_stmt* statement, int rc, std::string_view what) const;
    [[noreturn]] void fail(std::string_view what) const;
    [[noreturn]] void fail(std::string_view what, std::string_view message) const;

    std::shared_ptr<PreferenceConnection> connection_;
    std::string schema_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    bool with_checksum_ = false;
};

}  // namespace korvex
