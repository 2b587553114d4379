#pragma once
// The persistent preference store: text, int and float values by key in an SQLite file.

#include <memory>
#include <string>

#include "korvex/host/backends/sqlite/preference_database.h"
#include "korvex/host/services/preference_store.h"

namespace korvex {

/// Values live in the table `preferences` of the file (docs/preferences.md). Changes are kept in an
/// open transaction until save() or a clean close; a killed process loses only those.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    /// Throws std::runtime_error naming the path when it cannot be opened or is not a store.
    explicit SqlitePreferenceStore(const std::string& path) : db_(path, "preferences", false) {}
    /// The table in the file of `schema` of a connection shared with another store; a save of
    /// either commits both.
    SqlitePreferenceStore(std::shared_ptr<PreferenceConnection> connection, std::string_view schema)
        : db_(std::move(connection), schema, "preferences", false) {}

    void set_text(std::string_view key, const Text& value) override { db_.put(key, value); }
    void set_int(std::string_view key, std::int32_t value) override { db_.put(key, value); }
    void set_float(std::string_view key, float value) override { db_.put(key, value); }
    std::optional<Text> get_text(std::string_view key) const override { return get<Text>(key); }
    std::optional<std::int32_t> get_int(std::string_view key) const override { return get<std::int32_t>(key); }
    std::optional<float> get_float(std::string_view key) const override { return get<float>(key); }
    bool has(std::string_view key) const override { return db_.has(key); }
    void remove(std::string_view key) override { db_.remove(key); }
    void remove_all() override { db_.remove_all(); }
    void save() override { db_.save(); }

private:
    template <class T>
    std::optional<T> get(std::string_view key) const {
        const auto row = db_.get(key);
        if (!row || !row->value) return std::nullopt;
        if (const T* v = std::get_if<T>(&*row->value)) return *v;
        return std::nullopt;
    }

    PreferenceDatabase db_;
};

class Log;
/// The SQLite store at `path`, made when missing; ":memory:" keeps nothing on disk. Throws
/// std::runtime_error naming the path when the file cannot be opened, written or is not a store.
std::unique_ptr<PreferenceStore> open_preference_store(const std::string& path);
/// The checksummed store at `path`; its warnings (a value that fails its check) go to `log`.
std::unique_ptr<ChecksummedPreferenceStore> open_checksummed_preference_store(const std::string& path, Log& log);

/// The plain and the checked store of one game, saved together.
struct PreferenceStores {
    std::unique_ptr<PreferenceStore> plain;
    std::unique_ptr<ChecksummedPreferenceStore> checked;
};
/// The file of the checked store that goes with the plain store's `path`: `path` + ".checked";
/// ":memory:" for ":memory:".
std::string checked_preferences_path(const std::string& path);
/// Both stores over one SQLite connection: the plain store at `path`, the checked store at
/// checked_preferences_path(path), each made when missing. A save of either commits the changes of
/// both, in both files or in neither. ":memory:" keeps both in memory. Throws std::runtime_error
/// naming the file when one cannot be opened, written or is not a store.
PreferenceStores open_preference_stores(const std::string& path, Log& log);

}  // namespace korvex
