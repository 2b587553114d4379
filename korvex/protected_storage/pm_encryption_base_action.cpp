#include "korvex/protected_storage/pm_encryption_base_action.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex {

using Base = PM_EncryptionBaseAction;

// The table is a function-local static, built on the first call and shared by reference
// afterwards. Its numbers are those of encryptionOptions and differ from the manager's selection
// codes: XOR is 4 here but 7 in the manager's Choice.
const EnumType& Base::encryption_options_type() {
    static const EnumType t{"PM_EncryptionBaseAction.encryptionOptions",
                            {{"AES", 0}, {"Rijndael", 1}, {"RC2", 2}, {"TripleDES", 3}, {"XOR", 4}, {"SimpleGibberish", 5}}};
    return t;
}
const EnumType& Base::strength_profile_type() {
    static const EnumType t{"PM_EncryptionBaseAction.strengthProfile", {{"bits128", 0}, {"bits192", 1}, {"bits256", 2}}};
    return t;
}
const EnumType& Base::strength_profile_tdes_type() {
    static const EnumType t{"PM_EncryptionBaseAction.strengthProfileTDES", {{"bits128", 0}, {"bits192", 1}}};
    return t;
}
const EnumType& Base::strength_profile_128_type() {
    static const EnumType t{"PM_EncryptionBaseAction.strengthProfile128", {{"bits128", 0}}};
    return t;
}
const EnumType& Base::variable_options_type() {
    static const EnumType t{"PM_EncryptionBaseAction.variableOptions", {{"Float", 0}, {"Int", 1}, {"String", 2}}};
    return t;
}

void Base::describe_base(Fields& f) {
    f.add("pmManager", pmManager, {.help = "use the settings manager's cipher and keys; otherwise the manual path"});
    f.add("encryptionOption", encryptionOption, encryption_options_type(), {.help = "cipher of the manual path"});
    f.add("StrengthProfile", StrengthProfile, strength_profile_type(), {.help = "AES key size of the manual path"});
    f.add("StrengthProfileTDES", StrengthProfileTDES, strength_profile_tdes_type(),
          {.help = "TripleDES key size of the manual path"});
    f.add("StrengthProfile128", StrengthProfile128, strength_profile_128_type(), {.help = "not read"});
    f.add("password", password, {.help = "password of the manual path, case sensitive"});
    f.add("salt", salt, {.help = "salt of the manual path: 16, 24 or 32 characters"});
    f.add("vector", vector, {.help = "initialisation vector of the manual path"});
    f.add("timeDebug", timeDebug, {.help = "not read"});
    f.add("VariableOptions", VariableOptions, variable_options_type(), {.help = "not read"});
    f.add("keys", keys, {.help = "not read"});
    f.add("values", values, {.help = "not read"});
    f.add("valuesInt", valuesInt, {.help = "not read"});
    f.add("valuesFloat", valuesFloat, {.help = "not read"});
    f.add("valuesString", valuesString, {.help = "not read"});
    f.add("variables", variables, {.help = "not read"});
}

// Touches just these three parameters; password, encryptionOption and the strength profiles keep
// the values they had.
void Base::reset_base() {
    pmManager = true;
    salt.set_none();
    vector.set_none();
}

void Base::describe_string_params(Fields& f, bool decrypting) {
    f.add("stringTxt", stringTxt,
          {.required = true, .help = decrypting ? "the cipher text to decrypt" : "the text to encrypt"});
    f.add("storeResult", storeResult,
          {.required = true, .help = decrypting ? "receives the plain text" : "receives the cipher text"});
    f.add("everyFrame", everyFrame,
          {.help = decrypting ? "decrypt once and stay active, keeping the keys until another run clears them"
                              : "encrypt once and stay active, keeping the keys until another run clears them"});
    f.add("simpleKey", simpleKey, {.help = "Caesar shift of the manual path, 2 to 31"});
    f.add("storePasswordResult", storePasswordResult,
          {.help = decrypting ? "not written" : "receives the value of password"});
    f.add("storeSaltResult", storeSaltResult, {.help = decrypting ? "not written" : "receives the value of salt"});
    f.add("storeVectorResult", storeVectorResult, {.help = decrypting ? "not written" : "receives the value of vector"});
}

void Base::reset_string_params() {
    stringTxt.set_none();
    encryptionSelectSwitch_ = 0;
    storeResult.set_none();
    everyFrame = false;
    storePasswordResult.set_none();
    storeSaltResult.set_none();
    storeVectorResult.set_none();
    // The copy is wiped while it still exists, because reset() alone would release the memory with
    // the key characters in it.
    if (looparray_) wipe(*looparray_);
    looparray_.reset();
}

// A null manager is accepted: the code and loop count become 0, the key becomes none and
// looparray_ holds an empty vector, so run_selection then matches no branch.
void Base::load_manager(const PlayerPref_Encryption_Component* manager, Text& key) {
    encryptionSelectSwitch_ = manager ? manager->encryptionSelect : 0;
    assign_key(key, manager ? manager->primaryKey : Text::none());
    loopNum_ = manager ? manager->encryptionLoopSelect : 0;
    if (looparray_) wipe(*looparray_);
    // copy_loop_keys can throw. By then the selection code, key and loopNum_ have been replaced
    // and the old loop keys wiped, so a failed load does not bring back the previous state.
    looparray_ = manager ? copy_loop_keys(*manager, loopNum_) : std::vector<Text>();
}

// Salt, vector and key size go into the shared block and stay there for whatever reads it next.
// The Caesar shift is not set here; run_manual writes it just before shifting.
void Base::load_manual(Text& key) {
    assign_key(key, password.value());
    assign_key(encryption_settings.saltKeyStat, salt.value());
    assign_key(encryption_settings.vectorKeyStat, vector.value());
    encryption_settings.keysizeBitsSelect = manual_key_size();
}

Text Base::xor_text(const Text& data, const Text& key) { return SimpleEncryption::XorEncrypt(data, key); }

// Looks the object up anew on each call and keeps no pointer. Both failures log their own line and
// give nullptr, which load_manager accepts.
PlayerPref_Encryption_Component* Base::find_manager() {
    GameObject* object = world().scene().find(PlayerPref_Encryption_Component::kManagerObjectName);
    if (!object) {
        log_error("KorvexPlayerPrefsManager is missing from the scene!");
        return nullptr;
    }
    auto* manager = object->get_component<PlayerPref_Encryption_Component>();
    if (!manager) log_error("KorvexPlayerPrefsManager has no PlayerPref_Encryption_Component!");
    return manager;
}

std::vector<Text> Base::copy_loop_keys(const PlayerPref_Encryption_Component& manager, std::int32_t count) {
    // Tested before the size comparison because the cast there would turn -1 into a huge unsigned
    // number, and the message would then blame missing keys.
    if (count < 0)
        throw std::out_of_range("the manager's encryptionLoopSelect is " + std::to_string(count) +
                                "; a loop-key count cannot be negative");
    if (manager.LoopKey.size() < static_cast<std::size_t>(count))
        throw std::out_of_range("the manager holds " + std::to_string(manager.LoopKey.size()) +
                                " loop keys, but its encryptionLoopSelect asks for " + std::to_string(count) +
                                "; run validation and key generation again");
    // The checks above keep begin() + count inside the vector. With six keys held, a count of 4
    // copies the first four, and a count of 0 gives an empty vector.
    return std::vector<Text>(manager.LoopKey.begin(), manager.LoopKey.begin() + count);
}

// Rijndael and RC2 give 128 whatever the profile says. The outer default serves AES, but XOR and
// SimpleGibberish reach it too, so load_manual stores a StrengthProfile size for them as well.
std::int32_t Base::manual_key_size() const {
    switch (encryptionOption) {
        case encryptionOptions::Rijndael:
        case encryptionOptions::RC2: return 128;
        case encryptionOptions::TripleDES: return StrengthProfileTDES == strengthProfileTDES::bits192 ? 192 : 128;
        default:
            switch (StrengthProfile) {
                case strengthProfile::bits256: return 256;
                case strengthProfile::bits192: return 192;
                default: return 128;
            }
    }
}

std::optional<Cryptography::CipherKind> Base::manual_cipher() const {
    switch (encryptionOption) {
        case encryptionOptions::AES: return Cryptography::CipherKind::AES;
        case encryptionOptions::Rijndael: return Cryptography::CipherKind::Rijndael;
        case encryptionOptions::RC2: return Cryptography::CipherKind::RC2;
        case encryptionOptions::TripleDES: return Cryptography::CipherKind::TripleDES;
        default: return std::nullopt;
    }
}

// Selection codes must not be cast to encryptionOptions: code 2 is AES here, while option 2 is
// RC2. Codes 1, 6 and 7 give nothing because run_selection handles them itself.
std::optional<Cryptography::CipherKind> Base::cipher_of_selection(std::int32_t code) {
    switch (code) {
        case 2: return Cryptography::CipherKind::AES;
        case 3: return Cryptography::CipherKind::Rijndael;
        case 4: return Cryptography::CipherKind::RC2;
        case 5: return Cryptography::CipherKind::TripleDES;
        default: return std::nullopt;
    }
}

// Shifts 2 and 31 pass, 1 and 32 are reported. The check only logs, so run_manual carries on with
// the same shift.
void Base::check_simple_key(std::int32_t shift) {
    if (shift < 2 || shift >= 32) log_error("Password key is too short or too long! Please change it.");
}

void Base::clear_loop_keys(std::optional<std::vector<Text>>& loop_keys, std::int32_t count) {
    if (!loop_keys) return;
    // The count is clamped at both ends: -1 becomes 0, and 6 with four keys held becomes 4. Keys
    // past the count skip the loop but are still covered by the wipe of the whole vector below.
    const std::size_t n = std::min(loop_keys->size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        wipe_to_empty((*loop_keys)[i]);
        (*loop_keys)[i] = Text(u"clear");
    }
    wipe(*loop_keys);
    loop_keys.reset();
}

// `value` must not refer to `key` itself, since the wipe comes before the copy and would destroy
// the text to be copied.
void Base::assign_key(Text& key, const Text& value) {
    wipe(key);
    key = value;
}

void Base::clear_key(Text& key) {
    wipe_to_empty(key);
    wipe(key);
}

}  // namespace korvex
