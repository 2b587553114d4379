#include "korvex/protected_storage/build_encrypted_string.h"

#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex {

void BuildEncryptedString::describe(Fields& f) {
    describe_base(f);
    describe_string_params(f, false);
    f.add("StoreProfile", StoreProfile, {.help = "receives the key size in bits that the manual path chose"});
}

void BuildEncryptedString::on_reset() {
    reset_base();
    reset_string_params();
    wipe(data);
    wipe(encrypted);
}

void BuildEncryptedString::on_enter() {
    PlayerPref_Encryption_Component* manager = find_manager();

    if (!storePasswordResult.is_none()) storePasswordResult.set(password.value());
    if (!storeSaltResult.is_none()) storeSaltResult.set(salt.value());
    if (!storeVectorResult.is_none()) storeVectorResult.set(vector.value());

    data = stringTxt.value();

    if (pmManager) {
        load_manager(manager, fsmpassword);
        run_selection([this](Cryptography::CipherKind kind) { pass_chain(kind, true); }, &SimpleEncryption::EncryptSetString,
                      data, fsmpassword);
    } else {
        load_manual(fsmpassword);
        wipe(encrypted);
        StoreProfile.set(encryption_settings.keysizeBitsSelect);
        run_manual([this](Cryptography::CipherKind kind) { pass_chain(kind, false); }, &SimpleEncryption::EncryptSetString,
                   data, fsmpassword);
    }

    if (everyFrame) return;

    wipe(encrypted);
    clear_loop_keys(looparray_, loopNum_);
    clear_key(encrypted);
    clear_key(fsmpassword);
    clear_key(encryption_settings.saltKeyStat);
    clear_key(encryption_settings.vectorKeyStat);
    finish();
}

void BuildEncryptedString::pass_chain(Cryptography::CipherKind kind, bool manager_path) {
    const auto encrypt = manager_path ? &Cryptography::Encrypt : &Cryptography::Encryptz;
    encrypted = encrypt(kind, data, fsmpassword);
    // A negative count is raised to 0 first, since the cast would turn -1 into a huge number of
    // passes.
    const std::size_t passes = looparray_ ? static_cast<std::size_t>(std::max(loopNum_, 0)) : 0;
    for (std::size_t i = 0; i < passes && manager_path; ++i) {
        // Overwrites the primary key, so after a chain with loop keys the class-wide password
        // holds the last of them.
        assign_key(fsmpassword, (*looparray_)[i]);
        encrypted = encrypt(kind, encrypted, fsmpassword);
    }
    storeResult.set(encrypted);
}

}  // namespace korvex
