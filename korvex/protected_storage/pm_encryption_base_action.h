#pragma once
// The parameters that the encrypt and decrypt string actions share, and what both do around their
// passes: finding the settings manager, copying its loop keys, the manual path's key size.

#include <cstdint>
#include <optional>
#include <vector>

#include "korvex/host/runtime/action.h"
#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex {

class PM_EncryptionBaseAction : public Action {
public:
    enum class encryptionOptions : std::int32_t {
        AES = 0,
        Rijndael = 1,
        RC2 = 2,
        TripleDES = 3,
        XOR = 4,
        SimpleGibberish = 5
    };
    enum class strengthProfile : std::int32_t { bits128 = 0, bits192 = 1, bits256 = 2 };
    enum class strengthProfileTDES : std::int32_t { bits128 = 0, bits192 = 1 };
    enum class strengthProfile128 : std::int32_t { bits128 = 0 };
    enum class variableOptions : std::int32_t { Float = 0, Int = 1, String = 2 };

    static const EnumType& encryption_options_type();
    static const EnumType& strength_profile_type();
    static const EnumType& strength_profile_tdes_type();
    static const EnumType& strength_profile_128_type();
    static const EnumType& variable_options_type();

    /// Use the manager's settings (manager path); otherwise the manual path.
    bool pmManager = true;
    encryptionOptions encryptionOption = encryptionOptions::AES;
    strengthProfile StrengthProfile = strengthProfile::bits128;
    strengthProfileTDES StrengthProfileTDES = strengthProfileTDES::bits128;
    strengthProfile128 StrengthProfile128 = strengthProfile128::bits128;
    TextParam password;
    TextParam salt;
    TextParam vector;
    bool timeDebug = false;
    variableOptions VariableOptions = variableOptions::Float;
    std::vector<TextParam> keys;
    std::vector<TextParam> values;
    std::vector<IntParam> valuesInt;
    std::vector<FloatParam> valuesFloat;
    std::vector<TextParam> valuesString;
    std::vector<TextParam> variables;

    // Declared by both string actions, in this order, before their last parameter.
    TextParam stringTxt;
    TextParam storeResult;
    bool everyFrame = false;
    IntParam simpleKey;
    TextParam storePasswordResult;
    TextParam storeSaltResult;
    TextParam storeVectorResult;

    /// The selection code last read from the manager.
    std::int32_t selection() const { return encryptionSelectSwitch_; }

protected:
    /// A character cipher of one direction: the Caesar shift up or down.
    using ShiftCipher = Text (*)(const Text&);

    /// Declares the string actions' shared parameters; `decrypting` words the outputs' help.
    void describe_string_params(Fields& f, bool decrypting);
    void reset_string_params();
    /// The manager path's reads: selection code, primary key into `key`, and the loop keys. Without
    /// a manager there is nothing to read: the selection code is 0, so nothing is stored.
    void load_manager(const PlayerPref_Encryption_Component* manager, Text& key);
    /// The manual path's writes into the settings block: `password` into `key`, salt, vector and
    /// the key size of the chosen cipher.
    void load_manual(Text& key);
    /// The manager path's work by selection code: the block cipher through `block`, the Caesar
    /// shift through `shift`, the XOR with the primary key.
    template <class Block>
    void run_selection(Block&& block, ShiftCipher shift, const Text& data, const Text& key);
    /// The manual path's work by encryptionOption.
    template <class Block>
    void run_manual(Block&& block, ShiftCipher shift, const Text& data, const Text& key);

    /// Declares the shared parameters (the derived actions declare theirs after these).
    void describe_base(Fields& f);
    /// The reset values of the shared parameters.
    void reset_base();

    /// The manager found by its object's name, or nullptr after writing the error line. An object
    /// without the manager component is reported too.
    PlayerPref_Encryption_Component* find_manager();
    /// The first `count` loop keys of the manager; throws std::out_of_range when it holds fewer.
    static std::vector<Text> copy_loop_keys(const PlayerPref_Encryption_Component& manager, std::int32_t count);
    /// The manual path's key size in bits, by cipher and strength profile.
    std::int32_t manual_key_size() const;
    /// The block cipher of a manual-path option; nothing for XOR and the Caesar shift.
    std::optional<Cryptography::CipherKind> manual_cipher() const;
    /// The block cipher of a selection code 2 to 5; nothing otherwise.
    static std::optional<Cryptography::CipherKind> cipher_of_selection(std::int32_t code);
    /// The manual Caesar path's range check, writing the error line when the shift is out of range.
    void check_simple_key(std::int32_t shift);
    /// Overwrites each of the first `count` loop keys with "clear", then wipes and drops the copy.
    static void clear_loop_keys(std::optional<std::vector<Text>>& loop_keys, std::int32_t count);
    /// The XOR cipher (its own inverse, so one function serves both directions).
    static Text xor_text(const Text& data, const Text& key);
    /// Replaces a key field's value, wiping the bytes it held first.
    static void assign_key(Text& key, const Text& value);
    /// Wipes a key field: its bytes are overwritten, then it is set to empty and then to none.
    static void clear_key(Text& key);

    std::int32_t encryptionSelectSwitch_ = 0;
    std::int32_t loopNum_ = 0;
    std::optional<std::vector<Text>> looparray_;
};

template <class Block>
void PM_EncryptionBaseAction::run_selection(Block&& block, ShiftCipher shift, const Text& data, const Text& key) {
    if (encryptionSelectSwitch_ == 1)
        log_error("Md5 selected in KorvexPlayerPrefsManager. Please uncheck to use this action.");
    else if (auto kind = cipher_of_selection(encryptionSelectSwitch_)) block(*kind);
    else if (encryptionSelectSwitch_ == 6) storeResult.set(shift(data));
    else if (encryptionSelectSwitch_ == 7) storeResult.set(xor_text(data, key));
}

template <class Block>
void PM_EncryptionBaseAction::run_manual(Block&& block, ShiftCipher shift, const Text& data, const Text& key) {
    if (auto kind = manual_cipher()) {
        block(*kind);
    } else if (encryptionOption == encryptionOptions::XOR) {
        storeResult.set(xor_text(data, key));
    } else {
        const int s = simpleKey.value();
        check_simple_key(s);
        encryption_settings.caesarKey = s;
        storeResult.set(shift(data));
    }
}

}  // namespace korvex
