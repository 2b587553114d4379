#pragma once
// Values that behaviour classes keep outside any world: the fire bolt's class-wide hit flag, the
// protected storage's settings block and its cipher's one-time copy of it. There is one of each per
// thread that runs scenes. A world built again for a replay must find them as a fresh process does,
// or the replay would start from what a later frame left there; and a world played on one thread
// (the checkpoint) and then run on another takes its values along.

#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/encryption_settings.h"

namespace korvex::cli {

struct ClassState {
    bool wand_hit = false;
    EncryptionSettings encryption;
    Cryptography::SettingsCopyState settings_copy;
};

/// The calling thread's class-wide values as they are now.
ClassState capture_class_state();
void restore_class_state(const ClassState& state);
/// Sets the calling thread's class-wide values back to their start.
inline void reset_class_state() { restore_class_state(ClassState{}); }

}  // namespace korvex::cli
