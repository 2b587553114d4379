#include "korvex/protected_storage/register_protected_storage.h"

#include "korvex/host/runtime/registry.h"
#include "korvex/protected_storage/build_decryption_string.h"
#include "korvex/protected_storage/build_encrypted_string.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex {

void register_protected_storage(Registry& registry) {
    using Manager = PlayerPref_Encryption_Component;
    registry.add_component<Manager>(
        "PlayerPrefs Encryption",
        "the encryption settings manager: publishes the cipher settings at creation; the string actions find it "
        "on the object named KorvexPlayerPrefsManager");
    registry.add_action<BuildEncryptedString>(
        "PlayerPrefs Encryption",
        "encrypts a text with the manager's cipher, primary key and loop keys, or with its own (manual path)");
    registry.add_action<BuildDecryptionString>(
        "PlayerPrefs Encryption",
        "decrypts a text made by BuildEncryptedString, undoing the loop-key passes in reverse order");
    for (const EnumType* type :
         {&Manager::choice_type(), &Manager::primery_key_size_type(), &Manager::other_key_size_type(),
          &Manager::hash_level_type(), &Manager::key_size_bits_type(), &Manager::key_size_bits2_type(),
          &Manager::encryption_loop_type(), &PM_EncryptionBaseAction::encryption_options_type(),
          &PM_EncryptionBaseAction::strength_profile_type(), &PM_EncryptionBaseAction::strength_profile_tdes_type(),
          &PM_EncryptionBaseAction::strength_profile_128_type(), &PM_EncryptionBaseAction::variable_options_type()})
        registry.add_enum(*type);
}

}  // namespace korvex
