#pragma once
// The SQLite connection under the preference stores: one file, or the plain store's file with the
// checked store's file attached, so that one transaction spans both and a save commits both files
// or neither. Changes since the last save are held in that transaction; save() commits it, and so
// does a clean close. See docs/preferences.md.

#include <string>
#include <string_view>

struct sqlite3;

namespace korvex {

class PreferenceConnection {
public:
    /// The schema name of the attached file.
    static constexpr std::string_view kAttached = "checked";

    /// Opens (or makes) `path` as schema "main" and, when `attached` is not empty, `attached` as
    /// schema "checked"; ":memory:" keeps a file in memory. Both must be writable, and so must
    /// their folders, which hold the rollback journals. Throws std::runtime_error naming the file
    /// and the cause.
    explicit PreferenceConnection(const std::string& path, const std::string& attached = {});
    PreferenceConnection(const PreferenceConnection&) = delete;
    PreferenceConnection& operator=(const PreferenceConnection&) = delete;
    /// Commits unsaved changes (a clean close keeps them); a failure here is dropped.
    ~PreferenceConnection();

    sqlite3* handle() const { return db_; }
    /// The file of a schema ("main" or "checked"), as given, for messages.
    const std::string& path(std::string_view schema) const { return schema == kAttached ? attached_ : path_; }

    /// Starts the transaction that holds changes until the next save; it spans every file.
    void begin_change();
    /// Commits the open transaction, if any, in every file at once; once it returns the changes
    /// survive a killed process.
    void save();

    /// Throws std::runtime_error "preference SUBJECT: WHAT: MESSAGE", the subject naming the
    /// file(s) (`store "FILE"`).
    [[noreturn]] static void fail(const std::string& subject, std::string_view what, std::string_view message);

private:
    /// Runs SQL; returns the first column of its first row, if any.
    std::string exec(const std::string& sql, const std::string& subject, std::string_view what);
    /// Names every file of the connection, for failures that concern them all.
    std::string files() const;

    std::string path_;
    std::string attached_;
    sqlite3* db_ = nullptr;
};

}  // namespace korvex
