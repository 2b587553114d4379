#include "korvex/protected_storage/build_decryption_string.h"

#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex {

using Settings = PlayerPref_Encryption_Component;

void BuildDecryptionString::describe(Fields& f) {
    describe_base(f);
    f.add("stringTxt", stringTxt, {.required = true, .help = "the cipher text to decrypt"});
    f.add("storeResult", storeResult, {.required = true, .help = "receives the plain text"});
    f.add("everyFrame", everyFrame, {.help = "decrypt once and stay active, keeping the keys until another run clears them"});
    f.add("simpleKey", simpleKey, {.help = "Caesar shift of the manual path, 2 to 31"});
    f.add("storePasswordResult", storePasswordResult, {.help = "not written"});
    f.add("storeSaltResult", storeSaltResult, {.help = "not written"});
    f.add("storeVectorResult", storeVectorResult, {.help = "not written"});
    f.add("uploadProfile", uploadProfile, {.help = "key size in bits for the manual path; used unless unbound"});
}

void BuildDecryptionString::on_reset() {
    reset_base();
    stringTxt.set_none();
    wipe(data);
    encryptionSelectSwitch_ = 0;
    storeResult.set_none();
    everyFrame = false;
    storePasswordResult.set_none();
    storeSaltResult.set_none();
    storeVectorResult.set_none();
    wipe(decrypted);
    if (looparray_) wipe(*looparray_);
    looparray_.reset();
}

void BuildDecryptionString::on_enter() {
    PlayerPref_Encryption_Component* manager = find_manager();
    data = stringTxt.value();

    if (pmManager) {
        // Without a manager there is nothing to read: the selection code stays 0, so nothing is stored.
        encryptionSelectSwitch_ = manager ? manager->encryptionSelect : 0;
        assign_key(fsmpassword, manager ? manager->primaryKey : Text::none());
        loopNum_ = manager ? manager->encryptionLoopSelect : 0;
        if (looparray_) wipe(*looparray_);
        looparray_ = manager ? copy_loop_keys(*manager, loopNum_) : std::vector<Text>();
        decryptType_ = 1;
        if (encryptionSelectSwitch_ == 1) {
            log_error("Md5 selected in KorvexPlayerPrefsManager. Please uncheck to use this action.");
        } else if (auto kind = cipher_of_selection(encryptionSelectSwitch_)) {
            reverse_pass_chain(*kind);
        } else if (encryptionSelectSwitch_ == 6) {
            storeResult.set(SimpleEncryption::EncryptGetString(data));
        } else if (encryptionSelectSwitch_ == 7) {
            storeResult.set(SimpleEncryption::XorEncrypt(data, fsmpassword));
        }
    } else {
        assign_key(fsmpassword, password.value());
        assign_key(Settings::saltKeyStat, salt.value());
        assign_key(Settings::vectorKeyStat, vector.value());
        Settings::keysizeBitsSelect = manual_key_size();
        if (!uploadProfile.is_none()) Settings::keysizeBitsSelect = uploadProfile.value();
        if (auto kind = manual_cipher()) {
            reverse_pass_chain(*kind);
        } else if (encryptionOption == encryptionOptions::XOR) {
            storeResult.set(SimpleEncryption::XorEncrypt(data, fsmpassword));
        } else {
            const int shift = simpleKey.value();
            check_simple_key(shift);
            Settings::caesarKey = shift;
            storeResult.set(SimpleEncryption::EncryptGetString(data));
        }
    }

    if (everyFrame) return;

    clear_loop_keys(looparray_, loopNum_);
    clear_key(decrypted);
    clear_key(fsmpassword);
    clear_key(Settings::saltKeyStat);
    clear_key(Settings::vectorKeyStat);
    wipe_to_empty(fsmTemppassword_);
    decrypted = Text::empty_text();
    finish();
}

void BuildDecryptionString::reverse_pass_chain(Cryptography::CipherKind kind) {
    const auto decrypt = decryptType_ == 1 ? &Cryptography::Decryptx : &Cryptography::Decrypt;
    // The manual path loads no loop keys, so it makes a single pass.
    const std::int32_t loops = pmManager && looparray_ ? loopNum_ : 0;
    if (loops < 1) {
        storeResult.set(decrypt(kind, data, fsmpassword));
        return;
    }
    const std::vector<Text>& loop_keys = *looparray_;
    assign_key(fsmTemppassword_, loop_keys[static_cast<std::size_t>(loops - 1)]);
    decrypted = decrypt(kind, data, fsmTemppassword_);
    for (std::int32_t i = loops - 2; i >= 0; --i) {
        assign_key(fsmTemppassword_, loop_keys[static_cast<std::size_t>(i)]);
        decrypted = decrypt(kind, decrypted, fsmTemppassword_);
    }
    decrypted = decrypt(kind, decrypted, fsmpassword);
    storeResult.set(decrypted);
}

}  // namespace korvex
