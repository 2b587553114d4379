#pragma once
// The encryption settings block: one per thread that runs scenes (for a host with one such
// thread, one per process), not persisted. The settings manager
// (PlayerPref_Encryption_Component) publishes its configuration into it when it is created; the
// ciphers and the string actions read it and, for manual keys, write it.

#include <cstdint>

#include "korvex/host/core/text.h"

namespace korvex {

struct EncryptionSettings {
    bool MD5EncryptSelect = false;
    std::int32_t keysizeBitsSelect = 0;
    Text hashLevelselect;
    Text temp;
    std::int32_t caesarKey = 0;
    Text saltKeyStat;
    Text vectorKeyStat;
    /// The manager's keys were generated or published in this process.
    bool keysExist = false;
};

/// The block itself.
inline thread_local EncryptionSettings encryption_settings;

/// Sets every field back to false, 0 or none, wiping the key texts (tests and tools that run
/// several scenes in one process).
void reset_encryption_settings();

}  // namespace korvex
