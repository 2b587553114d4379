#include "korvex/protected_storage/build_encrypted_string.h"

#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex {

using Settings = PlayerPref_Encryption_Component;

void BuildEncryptedString::describe(Fields& f) {
    describe_base(f);
    f.add("stringTxt", stringTxt, {.required = true, .help = "the text to encrypt"});
    f.add("storeResult", storeResult, {.required = true, .help = "receives the cipher text"});
    f.add("everyFrame", everyFrame, {.help = "encrypt once and stay active, keeping the keys until another run clears them"});
    f.add("simpleKey", simpleKey, {.help = "Caesar shift of the manual path, 2 to 31"});
    f.add("storePasswordResult", storePasswordResult, {.help = "receives the value of password"});
    f.add("storeSaltResult", storeSaltResult, {.help = "receives the value of salt"});
    f.add("storeVectorResult", storeVectorResult, {.help = "receives the value of vector"});
    f.add("StoreProfile", StoreProfile, {.help = "receives the key size in bits that the manual path chose"});
}

void BuildEncryptedString::on_reset() {
    reset_base();
    stringTxt.set_none();
    wipe(data);
    wipe(encrypted);
    encryptionSelectSwitch_ = 0;
    storeResult.set_none();
    everyFrame = false;
    storePasswordResult.set_none();
    storeSaltResult.set_none();
    storeVectorResult.set_none();
    if (looparray_) wipe(*looparray_);
    looparray_.reset();
}

void BuildEncryptedString::on_enter() {
    PlayerPref_Encryption_Component* manager = find_manager();

    if (!storePasswordResult.is_none()) storePasswordResult.set(password.value());
    if (!storeSaltResult.is_none()) storeSaltResult.set(salt.value());
    if (!storeVectorResult.is_none()) storeVectorResult.set(vector.value());

    data = stringTxt.value();

    if (pmManager) {
        // Without a manager there is nothing to read: the selection code stays 0, so nothing is stored.
        encryptionSelectSwitch_ = manager ? manager->encryptionSelect : 0;
        assign_key(fsmpassword, manager ? manager->primaryKey : Text::none());
        loopNum_ = manager ? manager->encryptionLoopSelect : 0;
        if (looparray_) wipe(*looparray_);
        looparray_ = manager ? copy_loop_keys(*manager, loopNum_) : std::vector<Text>();
        if (encryptionSelectSwitch_ == 1) {
            log_error("Md5 selected in KorvexPlayerPrefsManager. Please uncheck to use this action.");
        } else if (auto kind = cipher_of_selection(encryptionSelectSwitch_)) {
            pass_chain(*kind, true);
        } else if (encryptionSelectSwitch_ == 6) {
            storeResult.set(SimpleEncryption::EncryptSetString(data));
        } else if (encryptionSelectSwitch_ == 7) {
            storeResult.set(SimpleEncryption::XorEncrypt(data, fsmpassword));
        }
    } else {
        assign_key(fsmpassword, password.value());
        assign_key(Settings::saltKeyStat, salt.value());
        assign_key(Settings::vectorKeyStat, vector.value());
        wipe(encrypted);
        Settings::keysizeBitsSelect = manual_key_size();
        StoreProfile.set(Settings::keysizeBitsSelect);
        if (auto kind = manual_cipher()) {
            pass_chain(*kind, false);
        } else if (encryptionOption == encryptionOptions::XOR) {
            storeResult.set(SimpleEncryption::XorEncrypt(data, fsmpassword));
        } else {
            const int shift = simpleKey.value();
            check_simple_key(shift);
            Settings::caesarKey = shift;
            storeResult.set(SimpleEncryption::EncryptSetString(data));
        }
    }

    if (everyFrame) return;

    wipe(encrypted);
    clear_loop_keys(looparray_, loopNum_);
    clear_key(encrypted);
    clear_key(fsmpassword);
    clear_key(Settings::saltKeyStat);
    clear_key(Settings::vectorKeyStat);
    finish();
}

void BuildEncryptedString::pass_chain(Cryptography::CipherKind kind, bool manager_path) {
    const auto encrypt = manager_path ? &Cryptography::Encrypt : &Cryptography::Encryptz;
    encrypted = encrypt(kind, data, fsmpassword);
    const std::size_t passes = looparray_ ? static_cast<std::size_t>(std::max(loopNum_, 0)) : 0;
    for (std::size_t i = 0; i < passes && manager_path; ++i) {
        assign_key(fsmpassword, (*looparray_)[i]);
        encrypted = encrypt(kind, encrypted, fsmpassword);
    }
    storeResult.set(encrypted);
}

}  // namespace korvex
