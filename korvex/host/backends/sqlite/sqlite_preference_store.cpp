#include "korvex/host/backends/sqlite/sqlite_preference_store.h"

#include "korvex/host/backends/sqlite/sqlite_checksummed_preference_store.h"

namespace korvex {

std::unique_ptr<PreferenceStore> open_preference_store(const std::string& path) {
    return std::make_unique<SqlitePreferenceStore>(path);
}

std::unique_ptr<ChecksummedPreferenceStore> open_checksummed_preference_store(const std::string& path, Log& log) {
    return std::make_unique<SqliteChecksummedPreferenceStore>(path, log);
}

}  // namespace korvex
