#pragma once
// The encryption settings manager: the authored encryption configuration of the game, published at
// creation into the process-wide encryption settings block (encryption_settings.h) that the ciphers
// and the string actions read. The string actions find it on the scene object named
// kManagerObjectName.

#include <cstdint>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/value.h"
#include "korvex/protected_storage/encryption_settings.h"

namespace korvex {

class PlayerPref_Encryption_Component : public Component {
public:
    static constexpr std::string_view kClassName = "PlayerPref_Encryption_Component";
    /// The scene object name under which the string actions look the manager up.
    static constexpr std::string_view kManagerObjectName = "KorvexPlayerPrefsManager";

    enum class Choice : std::int32_t { AES = 2, Rijndael = 3, RC2 = 4, TripleDES = 5, SimpleGibberish = 6, XOR = 7 };
    enum class PrimeryKeySize : std::int32_t { Char16 = 0, Char24 = 1, Char32 = 2, Char64 = 3, Char128 = 4 };
    enum class OtherKeySize : std::int32_t { Char16 = 0, Char24 = 1, Char32 = 2 };
    enum class HashLevel : std::int32_t { SH1 = 0, SHA256 = 1, SHA384 = 2, SHA512 = 3, MD5 = 4 };
    enum class KeySizeBits : std::int32_t { bits128 = 0, bits192 = 1, bits256 = 2 };
    enum class KeySizeBits2 : std::int32_t { bits128 = 0, bits192 = 1 };
    enum class EncryptionLoop : std::int32_t { loop0x = 0, loop2x = 1, loop4x = 2, loop6x = 3, loop8x = 4 };

    static const EnumType& choice_type();
    static const EnumType& primery_key_size_type();
    static const EnumType& other_key_size_type();
    static const EnumType& hash_level_type();
    static const EnumType& key_size_bits_type();
    static const EnumType& key_size_bits2_type();
    static const EnumType& encryption_loop_type();

    // Authored fields, in declaration order; the initialisers are a new component's values.
    bool MD5Encrypt = true;
    bool cryptography = false;
    Choice choice = static_cast<Choice>(0);  ///< nothing chosen
    PrimeryKeySize primerykeySize = PrimeryKeySize::Char16;
    OtherKeySize keyCryptoSize = OtherKeySize::Char16;
    std::int32_t charInt = 16;
    std::int32_t charIntpKey = 16;
    HashLevel hashLevel = HashLevel::SH1;
    KeySizeBits keysizeBits = KeySizeBits::bits128;
    KeySizeBits2 keysizeBits2 = KeySizeBits2::bits128;
    EncryptionLoop encryptionLoop = EncryptionLoop::loop0x;
    std::int32_t encryptionLoopSelect = 0;
    std::int32_t hashLevelvalue = 0;
    Text primaryKey;
    Text charTemp01;
    Text charTemp02;
    std::int32_t encryptionSelect = 1;
    Text data2;
    std::int32_t caesarKeyint = 7;
    Text saltKey;
    Text vectorKey;
    std::vector<Text> secondaryKey;
    std::int32_t secondaryKeySize = 0;
    Text randomKey;
    std::vector<Text> LoopKey;
    bool dontDestroyOnLoad = true;
    bool helpInfo = true;

    // The encryption settings block under the manager's names (encryption_settings.h holds it): the
    // calling thread's, as the block is per thread.
    static inline thread_local bool& MD5EncryptSelect = encryption_settings.MD5EncryptSelect;
    static inline thread_local std::int32_t& keysizeBitsSelect = encryption_settings.keysizeBitsSelect;
    static inline thread_local Text& hashLevelselect = encryption_settings.hashLevelselect;
    static inline thread_local Text& temp = encryption_settings.temp;
    static inline thread_local std::int32_t& caesarKey = encryption_settings.caesarKey;
    static inline thread_local Text& saltKeyStat = encryption_settings.saltKeyStat;
    static inline thread_local Text& vectorKeyStat = encryption_settings.vectorKeyStat;

    /// Sets every field of the settings block back to false, 0 or none (tests and tools that run
    /// several scenes in one process).
    static void reset_settings_block() { reset_encryption_settings(); }

    void describe(Fields& fields) override;
    unsigned passes() const override { return 0; }
    /// Publishes the settings, the hash code first derived from hashLevel.
    void on_created() override;

    /// Publishes the settings again from the current hashLevelvalue.
    void PM_manager_action();
    /// Authoring-time validation: sets encryptionSelect, charInt and encryptionLoopSelect, and
    /// writes the error lines to the log.
    void GenerateKey();
    /// Authoring-time generation of every key from fresh random UUIDs.
    void GenerateKey_action();

private:
    static inline thread_local bool& keysExist = encryption_settings.keysExist;
    void publish(bool derive_hash_code);
};

/// The 32 lower-case hexadecimal digits of a new random (version 4) UUID, from the CSPRNG.
Text uuid_text();

}  // namespace korvex
