#pragma once
// One table of preference rows in an SQLite file, shared by the plain and the checksummed store.
// Changes since the last save are held in an open transaction; save() commits it, and so does a
// clean close. See docs/preferences.md for the file layout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

    /// Opens (or makes) `path` and the table `table` in it; ":memory:" keeps nothing on disk.
    /// `table` is one of the stores' fixed names, never outside input. Throws std::runtime_error
    /// naming the path and SQLite's message.
    PreferenceDatabase(const std::string& path, std::string_view table, bool with_checksum);
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;
    /// Commits unsaved changes (a clean close keeps them); a failure here is dropped.
    ~PreferenceDatabase();

    void put(std::string_view key, const PreferenceValue& value, std::string_view checksum = {});
    /// Nothing when the key is missing.
    std::optional<Row> get(std::string_view key) const;
    bool has(std::string_view key) const;
    void remove(std::string_view key);
    void remove_all();
    /// Commits the open transaction, if any; once it returns the changes survive a killed process.
    void save();

    const std::string& path() const { return path_; }

private:
    sqlite3_stmt* prepare(const std::string& sql);
    void exec(const char* sql, std::string_view what);
    /// Starts the transaction that holds changes until the next save.
    void begin_change();
    /// Runs a statement that returns no rows, then resets it.
    void step_done(sqlite3_stmt* statement, std::string_view what);
    /// Resets a statement after a step; throws when the step failed.
    void done(sqlite3_stmt* statement, int rc, std::string_view what) const;
    [[noreturn]] void fail(std::string_view what) const;
    [[noreturn]] void fail(std::string_view what, std::string_view message) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    bool with_checksum_ = false;
};

}  // namespace korvex
