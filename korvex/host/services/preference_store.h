#pragma once
// Player preferences: text, int and float values by key, kept across runs. The default store is an
// SQLite file (backends/sqlite/sqlite_preference_store.h); ":memory:" keeps it in memory for tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"

namespace korvex {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    /// Each set replaces the key's value, whatever its kind was.
    virtual void set_text(std::string_view key, const Text& value) = 0;
    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    virtual void set_float(std::string_view key, float value) = 0;
    /// Nothing when the key is missing or holds a value of another kind.
    virtual std::optional<Text> get_text(std::string_view key) const = 0;
    virtual std::optional<std::int32_t> get_int(std::string_view key) const = 0;
    virtual std::optional<float> get_float(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const = 0;
    virtual void remove(std::string_view key) = 0;
    virtual void remove_all() = 0;
    /// Makes every change so far durable; once it returns, a killed process keeps them.
    virtual void save() = 0;
};

/// A preference store whose values carry MD5 check strings made with a private key and secondary
/// keys; a value whose check string does not match reads as missing (docs/preferences.md).
class ChecksummedPreferenceStore : public PreferenceStore {
public:
    /// The old key's bytes are wiped.
    virtual void set_private_key(const Text& key) = 0;
    virtual void set_secondary_keys(const std::vector<Text>& keys) = 0;
};

}  // namespace korvex
