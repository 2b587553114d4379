#pragma once
// The parameters that the encrypt and decrypt string actions share, and what both do around their
// passes: finding the settings manager, copying its loop keys, the manual path's key size.

#include <cstdint>
#include <optional>
#include <vector>

#include "korvex/host/action.h"
#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex {

class PM_EncryptionBaseAction : public Action {
public:
    enum class encryptionOptions : std::int32_t { AES = 0, Rijndael = 1, RC2 = 2, TripleDES = 3, XOR = 4, SimpleGibberish = 5 };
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

protected:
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
    /// Replaces a key field's value, wiping the bytes it held first.
    static void assign_key(Text& key, const Text& value);
    /// Wipes a key field: its bytes are overwritten, then it is set to empty and then to none.
    static void clear_key(Text& key);
};

}  // namespace korvex
