/*
 * Returns the process-wide settings block to its starting state, with the texts overwritten before
 * release rather than merely dropped.
 */
#include "korvex/protected_storage/encryption_settings.h"

#include "korvex/protected_storage/key_wipe.h"

namespace korvex {

void reset_encryption_settings() {
    EncryptionSettings& s = encryption_settings;
    s.MD5EncryptSelect = false;
    s.keysizeBitsSelect = 0;
    wipe(s.hashLevelselect);
    wipe(s.temp);
    s.keysExist = false;
    s.caesarKey = 0;
    wipe(s.saltKeyStat);
    wipe(s.vectorKeyStat);
}

}  // namespace korvex
