#pragma once
// The checksummed preference store: each value is kept with an MD5 check string made from the key,
// the value, the private key and one of the secondary keys; a value whose check string does not
// match reads as missing and logs a warning naming the key (docs/preferences.md).

#include <string>
#include <vector>

#include "korvex/host/backends/sqlite/preference_database.h"
#include "korvex/host/services/preference_store.h"

namespace korvex {

class Log;

/// Values live in the table `checked_preferences` of the file. Until a private key is set the store
/// works with the empty key and no secondary key. Keys are never logged or stored.
class SqliteChecksummedPreferenceStore final : public ChecksummedPreferenceStore {
public:
    /// Throws std::runtime_error naming the path when it cannot be opened or is not a store;
    /// warnings go to `log`, which must outlive the store.
    SqliteChecksummedPreferenceStore(const std::string& path, Log& log);
    /// The table in the file of `schema` of a connection shared with another store; a save of
    /// either commits both.
    SqliteChecksummedPreferenceStore(std::shared_ptr<PreferenceConnection> connection, std::string_view schema, Log& log);
    /// Wipes the keys.
    ~SqliteChecksummedPreferenceStore() override;

    void set_text(std::string_view key, const Text& value) override { put(key, value); }
    void set_int(std::string_view key, std::int32_t value) override { put(key, value); }
    void set_float(std::string_view key, float value) override { put(key, value); }
    std::optional<Text> get_text(std::string_view key) const override { return get<Text>(key); }
    std::optional<std::int32_t> get_int(std::string_view key) const override { return get<std::int32_t>(key); }
    std::optional<float> get_float(std::string_view key) const override { return get<float>(key); }
    /// False as well for a value that fails its check.
    bool has(std::string_view key) const override { return read(key).has_value(); }
    void remove(std::string_view key) override { db_.remove(key); }
    void remove_all() override { db_.remove_all(); }
    void save() override { db_.save(); }

    /// None counts as the empty key. Values written under another key fail their check afterwards.
    void set_private_key(const Text& key) override;
    /// Each key is picked for the preference keys that hash to it; changing the list makes values
    /// written before fail their check.
    void set_secondary_keys(const std::vector<Text>& keys) override;

    /// The lower-case hex MD5 check string of `value` under `key` with the current keys.
    std::string check_string(std::string_view key, const PreferenceValue& value) const;

private:
    void put(std::string_view key, const PreferenceValue& value) { db_.put(key, value, check_string(key, value)); }
    /// The value when its check string matches; otherwise nothing, with a warning when a row exists.
    std::optional<PreferenceValue> read(std::string_view key) const;
    template <class T>
    std::optional<T> get(std::string_view key) const {
        const auto value = read(key);
        if (!value) return std::nullopt;
        if (const T* v = std::get_if<T>(&*value)) return *v;
        return std::nullopt;
    }

    PreferenceDatabase db_;
    Log* log_;
    std::u16string private_key_;
    std::vector<std::u16string> secondary_keys_;
};

}  // namespace korvex
