#pragma once
// Encrypts the text of a string variable with the settings manager's cipher, primary key and loop
// keys (manager path) or with the action's own cipher, password, salt and vector (manual path), then
// wipes the keys it used and finishes.

#include "korvex/protected_storage/pm_encryption_base_action.h"

namespace korvex {

class BuildEncryptedString final : public PM_EncryptionBaseAction {
public:
    static constexpr std::string_view kClassName = "BuildEncryptedString";

    IntParam StoreProfile;

    // Class-wide: one value for every instance of the action (on one thread that runs scenes).
    static inline thread_local Text data;
    static inline thread_local Text fsmpassword;
    static inline thread_local Text encrypted;

    void describe(Fields& f) override;
    void on_reset() override;
    void on_enter() override;

private:
    /// r = E(text, primary key or password), then once more per loop key.
    void pass_chain(Cryptography::CipherKind kind, bool manager_path);
};

}  // namespace korvex
