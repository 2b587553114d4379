#pragma once
// Decrypts cipher text made by BuildEncryptedString: the manager path undoes the loop-key passes in
// reverse order and then the primary key's; the manual path undoes one pass with the action's own
// cipher, password, salt and vector. Then it wipes the keys it used and finishes.

#include "korvex/protected_storage/pm_encryption_base_action.h"

namespace korvex {

class BuildDecryptionString final : public PM_EncryptionBaseAction {
public:
    static constexpr std::string_view kClassName = "BuildDecryptionString";

    IntParam uploadProfile;
    Text decrypted;

    // Class-wide: one value for every instance of the action, apart from the encrypt action's
    // (on one thread that runs scenes).
    static inline thread_local Text data;
    static inline thread_local Text fsmpassword;

    void describe(Fields& f) override;
    void on_reset() override;
    void on_enter() override;

    /// 1 once the manager path has run in this action: its passes then use the block cipher's copy.
    std::int32_t decrypt_type() const { return decryptType_; }

private:
    /// D with the last loop key first, the first loop key last, the primary key (or password) at the end.
    void reverse_pass_chain(Cryptography::CipherKind kind);

    Text fsmTemppassword_;
    std::int32_t decryptType_ = 0;
};

}  // namespace korvex
