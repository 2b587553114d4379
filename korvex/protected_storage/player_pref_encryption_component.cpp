#include "korvex/protected_storage/player_pref_encryption_component.h"

#include <openssl/rand.h>

#include "korvex/host/core/crypto_library.h"

#include <stdexcept>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/preference_store.h"
#include "korvex/protected_storage/key_wipe.h"

namespace korvex {

namespace {
using Self = PlayerPref_Encryption_Component;

EnumType make_type(std::string name, std::vector<std::pair<std::string, int>> members) {
    return EnumType{std::move(name), std::move(members)};
}

/// A uniform integer in [low, high) from the CSPRNG.
std::int32_t random_range(std::int32_t low, std::int32_t high) {
    // high must be greater than low, since a span of 0 would make the modulo below undefined. For
    // 2 and 31 the span is 29 and the limit 4294967280; a draw of 100 gives 100 % 29 = 13 and
    // returns 15.
    const auto span = static_cast<std::uint32_t>(high - low);
    // Rejection keeps the draw uniform: values at or above the last whole multiple of span are redrawn.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    std::uint32_t r = 0;
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1)
            throw std::runtime_error("the random number generator failed");
    } while (r >= limit);
    return low + static_cast<std::int32_t>(r % span);
}

/// The first `n` characters of a fresh UUID text (at most its 32).
Text uuid_prefix(std::int32_t n) {
    Text u = uuid_text();
    // A length of 24 keeps the first 24 characters, a length beyond the text returns it whole, and
    // a negative one counts as 0 and gives an empty text.
    if (n < 0) n = 0;
    if (static_cast<std::size_t>(n) < u.size()) u.units().resize(static_cast<std::size_t>(n));
    return u;
}

/// Replaces a key field's value, wiping the bytes it held.
void replace_key(Text& field, Text value) {
    // Wiped first, because assigning over the field could free or hand on its old buffer with the
    // key still in it.
    wipe(field);
    field = std::move(value);
}
}  // namespace

const EnumType& Self::choice_type() {
    static const EnumType t =
        make_type("PlayerPref_Encryption_Component.Choice",
                  {{"AES", 2}, {"Rijndael", 3}, {"RC2", 4}, {"TripleDES", 5}, {"SimpleGibberish", 6}, {"XOR", 7}});
    return t;
}
const EnumType& Self::primery_key_size_type() {
    static const EnumType t = make_type("PlayerPref_Encryption_Component.PrimeryKeySize",
                                        {{"Char16", 0}, {"Char24", 1}, {"Char32", 2}, {"Char64", 3}, {"Char128", 4}});
    return t;
}
const EnumType& Self::other_key_size_type() {
    static const EnumType t =
        make_type("PlayerPref_Encryption_Component.OtherKeySize", {{"Char16", 0}, {"Char24", 1}, {"Char32", 2}});
    return t;
}
const EnumType& Self::hash_level_type() {
    static const EnumType t = make_type("PlayerPref_Encryption_Component.HashLevel",
                                        {{"SH1", 0}, {"SHA256", 1}, {"SHA384", 2}, {"SHA512", 3}, {"MD5", 4}});
    return t;
}
const EnumType& Self::key_size_bits_type() {
    static const EnumType t =
        make_type("PlayerPref_Encryption_Component.KeySizeBits", {{"bits128", 0}, {"bits192", 1}, {"bits256", 2}});
    return t;
}
const EnumType& Self::key_size_bits2_type() {
    static const EnumType t = make_type("PlayerPref_Encryption_Component.KeySizeBits2", {{"bits128", 0}, {"bits192", 1}});
    return t;
}
const EnumType& Self::encryption_loop_type() {
    static const EnumType t = make_type("PlayerPref_Encryption_Component.EncryptionLoop",
                                        {{"loop0x", 0}, {"loop2x", 1}, {"loop4x", 2}, {"loop6x", 3}, {"loop8x", 4}});
    return t;
}

void Self::describe(Fields& f) {
    f.add("MD5Encrypt", MD5Encrypt, {.help = "MD5 mode: preferences are protected by the checksummed store"});
    f.add("cryptography", cryptography, {.help = "cipher mode: the string actions use `choice`"});
    f.add("choice", choice, choice_type(), {.help = "cipher of cipher mode"});
    f.add("primerykeySize", primerykeySize, primery_key_size_type(), {.help = "length of the generated primary key"});
    f.add("keyCryptoSize", keyCryptoSize, other_key_size_type(), {.help = "length of the generated salt and vector"});
    f.add("charInt", charInt, {.help = "salt and vector length in characters"});
    f.add("hashLevel", hashLevel, hash_level_type(), {.help = "hash of the key derivation"});
    f.add("keysizeBits", keysizeBits, key_size_bits_type(), {.help = "AES key size"});
    f.add("keysizeBits2", keysizeBits2, key_size_bits2_type(), {.help = "TripleDES key size"});
    f.add("encryptionLoop", encryptionLoop, encryption_loop_type(), {.help = "number of loop keys (0, 2, 4, 6, 8)"});
    f.add("encryptionLoopSelect", encryptionLoopSelect, {.help = "loop-key count as validation set it"});
    f.add("primaryKey", primaryKey, {.help = "primary key: the password of the ciphers, case sensitive", .secret = true});
    f.add("encryptionSelect", encryptionSelect, {.help = "selection code as validation set it"});
    f.add("data2", data2, {.help = "copy of the primary key taken when the settings are published", .secret = true});
    f.add("caesarKeyint", caesarKeyint, {.help = "Caesar shift", .secret = true});
    f.add("saltKey", saltKey, {.help = "salt text", .secret = true});
    f.add("vectorKey", vectorKey, {.help = "initialisation-vector text", .secret = true});
    f.add("secondaryKey", secondaryKey, {.help = "secondary keys of the checksummed preference store", .secret = true});
    f.add("secondaryKeySize", secondaryKeySize, {.help = "length of each secondary key, in characters"});
    f.add("LoopKey", LoopKey, {.help = "loop keys, one extra encryption pass each", .secret = true});
    f.add("dontDestroyOnLoad", dontDestroyOnLoad, {.help = "keep the manager's object alive across scene loads"});
    f.add("helpInfo", helpInfo, {.help = "shows help text while authoring; no effect at run time"});
}

void Self::on_created() { publish(true); }

// Publishes again without deriving the hash code: hashLevelvalue stands as it is, and this call
// does not take up a later change of hashLevel.
void Self::PM_manager_action() { publish(false); }

void Self::publish(bool derive_hash_code) {
    caesarKey = caesarKeyint;
    replace_key(saltKeyStat, saltKey);
    replace_key(vectorKeyStat, vectorKey);
    replace_key(data2, primaryKey);

    const auto level = static_cast<std::int32_t>(hashLevel);
    // An out-of-range level keeps the previous code, and a code outside 1 to 5 leaves
    // hashLevelselect unchanged.
    if (derive_hash_code && level >= 0 && level <= 4) hashLevelvalue = level + 1;
    switch (hashLevelvalue) {
        case 1: hashLevelselect = Text(u"SHA1"); break;
        case 2: hashLevelselect = Text(u"SHA256"); break;
        case 3: hashLevelselect = Text(u"SHA384"); break;
        case 4: hashLevelselect = Text(u"SHA512"); break;
        case 5: hashLevelselect = Text(u"MD5"); break;
        default: break;
    }

    // The test is on encryptionSelect, not choice, so a new choice counts only after GenerateKey
    // has run. TripleDES with bits192 gives 192; Rijndael, RC2 and MD5 mode (code 1) reach the
    // last branch and get 128.
    if (encryptionSelect == static_cast<std::int32_t>(Choice::TripleDES)) {
        if (keysizeBits2 == KeySizeBits2::bits192) keysizeBitsSelect = 192;
        else if (keysizeBits2 == KeySizeBits2::bits128) keysizeBitsSelect = 128;
    } else if (encryptionSelect == static_cast<std::int32_t>(Choice::AES)) {
        if (keysizeBits == KeySizeBits::bits256) keysizeBitsSelect = 256;
        else if (keysizeBits == KeySizeBits::bits192) keysizeBitsSelect = 192;
        else if (keysizeBits == KeySizeBits::bits128) keysizeBitsSelect = 128;
    } else {
        keysizeBitsSelect = 128;
    }

    if (dontDestroyOnLoad) game_object().set_keep_alive(true);

    if (MD5Encrypt) {
        ChecksummedPreferenceStore& store = world().checked_preferences();
        // The store is handed working copies, which are wiped once the calls return, so primaryKey
        // and secondaryKey keep their values.
        replace_key(temp, primaryKey);
        store.set_private_key(temp);
        wipe(temp);
        std::vector<Text> keys(secondaryKey.size());
        for (std::size_t i = 0; i < secondaryKey.size(); ++i) keys[i] = secondaryKey[i];
        store.set_secondary_keys(keys);
        wipe(keys);
    }
}

void Self::GenerateKey() {
    switch (choice) {
        case Choice::AES:
        case Choice::Rijndael:
            encryptionSelect = static_cast<std::int32_t>(choice);
            charInt = 16;  // their vector is one 16-byte block
            break;
        case Choice::RC2:
        case Choice::TripleDES:
        case Choice::SimpleGibberish:
        case Choice::XOR: encryptionSelect = static_cast<std::int32_t>(choice); break;
    }
    const auto loop = static_cast<std::int32_t>(encryptionLoop);
    if (loop >= 0 && loop <= 4) encryptionLoopSelect = 2 * loop;

    Log& log = world().log();
    if (MD5Encrypt) {
        encryptionSelect = 1;
        if (secondaryKeySize < 3 || secondaryKeySize > 32) {
            log.error(
                "Please enter in 'secondary key size' a number more than 0. Best practise is minimum 4 for 4 "
                "secondary key characters. Maximum 32.");
        } else if (secondaryKey.empty()) {
            log.error(
                "Please enter in 'secondary key' quantity(size) a number more than 0. Secondary key quantity "
                "must be equal or more than the total MD5 encrypted player pref amount in game. Best practise: "
                "If you know you will have around 20 player pref then input 50. This will allow you to go "
                "over the original 20 while building your game.");
        }
    } else if (!cryptography) {
        log.error("Nothing selected in the Encryption type checkbox.");
        encryptionSelect = 0;
    }
}

void Self::GenerateKey_action() {
    caesarKeyint = random_range(2, 31);
    MD5EncryptSelect = MD5Encrypt;
    switch (primerykeySize) {
        case PrimeryKeySize::Char16: charIntpKey = 16; break;
        case PrimeryKeySize::Char24: charIntpKey = 24; break;
        case PrimeryKeySize::Char32: charIntpKey = 32; break;
        case PrimeryKeySize::Char64: charIntpKey = 64; break;
        case PrimeryKeySize::Char128: charIntpKey = 128; break;
    }
    const auto other = static_cast<std::int32_t>(keyCryptoSize);
    if (other >= 0 && other <= 2) charInt = 16 + 8 * other;

    replace_key(primaryKey, Text::empty_text());
    if (charIntpKey == 64 || charIntpKey == 128) {
        replace_key(charTemp01, uuid_text());
        replace_key(charTemp02, uuid_text());
        primaryKey.units() = std::u16string(charTemp01.view()) + std::u16string(charTemp02.view());
        wipe_to_empty(charTemp01);
        wipe_to_empty(charTemp02);
        if (charIntpKey == 128) {
            replace_key(charTemp01, uuid_text());
            replace_key(charTemp02, uuid_text());
            std::u16string whole =
                std::u16string(primaryKey.view()) + std::u16string(charTemp01.view()) + std::u16string(charTemp02.view());
            replace_key(primaryKey, Text(std::move(whole)));
        }
    } else {
        replace_key(primaryKey, uuid_prefix(charIntpKey));
    }

    replace_key(saltKey, Text::empty_text());
    replace_key(vectorKey, Text::empty_text());
    replace_key(saltKey, uuid_prefix(charInt));
    replace_key(vectorKey, uuid_prefix(charInt));

    if (MD5Encrypt) {
        for (Text& key : secondaryKey) {
            replace_key(randomKey, uuid_prefix(secondaryKeySize));
            replace_key(key, randomKey);
        }
    }

    const std::int32_t loop_length = (charIntpKey == 64 || charIntpKey == 128) ? 32 : charIntpKey;
    wipe(LoopKey);
    if (encryptionLoopSelect >= 1) {
        LoopKey.resize(static_cast<std::size_t>(encryptionLoopSelect));
        for (Text& key : LoopKey) key = uuid_prefix(loop_length);
    }
    wipe(randomKey);
}

}  // namespace korvex
