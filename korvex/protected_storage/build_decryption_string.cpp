#include "korvex/protected_storage/build_decryption_string.h"

#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex {

void BuildDecryptionString::describe(Fields& f) {
    describe_base(f);
    describe_string_params(f, true);
    f.add("uploadProfile", uploadProfile, {.help = "key size in bits for the manual path; used unless unbound"});
}

void BuildDecryptionString::on_reset() {
    reset_base();
    reset_string_params();
    wipe(data);
    wipe(decrypted);
}

void BuildDecryptionString::on_enter() {
    PlayerPref_Encryption_Component* manager = find_manager();
    data = stringTxt.value();

    if (pmManager) {
        load_manager(manager, fsmpassword);
        decryptType_ = 1;
        run_selection([this](Cryptography::CipherKind kind) { reverse_pass_chain(kind); },
                      &SimpleEncryption::EncryptGetString, data, fsmpassword);
    } else {
        load_manual(fsmpassword);
        if (!uploadProfile.is_none()) encryption_settings.keysizeBitsSelect = uploadProfile.value();
        run_manual([this](Cryptography::CipherKind kind) { reverse_pass_chain(kind); }, &SimpleEncryption::EncryptGetString,
                   data, fsmpassword);
    }

    if (everyFrame) return;

    clear_loop_keys(looparray_, loopNum_);
    clear_key(decrypted);
    clear_key(fsmpassword);
    clear_key(encryption_settings.saltKeyStat);
    clear_key(encryption_settings.vectorKeyStat);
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
    // Encryption applied the primary key first and then loop keys 0, 1, 2. With three loop keys
    // the passes here therefore use 2, 1, 0 and last the primary key, each on the previous result.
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
