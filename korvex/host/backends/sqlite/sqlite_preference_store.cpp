#include "korvex/host/backends/sqlite/sqlite_preference_store.h"

#include "korvex/host/backends/sqlite/sqlite_checksummed_preference_store.h"

namespace korvex {

std::unique_ptr<PreferenceStore> open_preference_store(const std::string& path) {
    return std::make_unique<SqlitePreferenceStore>(path);
}

std::unique_ptr<ChecksummedPreferenceStore> open_checksummed_preference_store(const std::string& path, Log& log) {
    return std::make_unique<SqliteChecksummedPreferenceStore>(path, log);
}

std::string checked_preferences_path(const std::string& path) { return path == ":memory:" ? path : path + ".checked"; }

PreferenceStores open_preference_stores(const std::string& path, Log& log) {
    auto connection = std::make_shared<PreferenceConnection>(path, checked_preferences_path(path));
    PreferenceStores stores;
    stores.plain = std::make_unique<SqlitePreferenceStore>(connection, "main");
    stores.checked = std::make_unique<SqliteChecksummedPreferenceStore>(connection, PreferenceConnection::kAttached, log);
    return stores;
}

}  // namespace korvex
