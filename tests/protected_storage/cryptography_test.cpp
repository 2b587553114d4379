// The low-level RC2 calls below are an independent reference for the effective key length.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "korvex/protected_storage/cryptography.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rc2.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "korvex/protected_storage/base64.h"
#include "korvex/protected_storage/openssl_legacy.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex::test {
namespace {

using Kind = Cryptography::CipherKind;
using Block = PlayerPref_Encryption_Component;
using Bytes = std::vector<unsigned char>;

constexpr Kind kKinds[] = {Kind::AES, Kind::Rijndael, Kind::RC2, Kind::TripleDES};

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string hex(const Bytes& b) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Base64 by OpenSSL's own encoder, as an independent check of ours.
std::string evp_base64(const Bytes& b) {
    std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), static_cast<int>(b.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes digest(const char* name, const Bytes& a, const Bytes& b = {}) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EXPECT_EQ(EVP_DigestInit_ex2(ctx, EVP_get_digestbyname(name), nullptr), 1);
    EVP_DigestUpdate(ctx, a.data(), a.size());
    EVP_DigestUpdate(ctx, b.data(), b.size());
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, out.data(), &n);
    EVP_MD_CTX_free(ctx);
    out.resize(n);
    return out;
}

// PBKDF1 with c = 2 (T2 = H(H(P || S))) and the blocks after it, computed step by step.
Bytes reference_key(const char* md, const Bytes& password, const Bytes& salt, std::size_t length) {
    const Bytes base = digest(md, password, salt);
    Bytes key = digest(md, base);
    for (int k = 1; key.size() < length; ++k) {
        const Bytes block = digest(md, bytes_of(std::to_string(k)), base);
        key.insert(key.end(), block.begin(), block.end());
    }
    key.resize(length);
    return key;
}

// One CBC pass with PKCS#7 through plain EVP calls.
Bytes evp_encrypt(const char* cipher, const Bytes& key, const Bytes& iv, const Bytes& data) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EXPECT_EQ(EVP_EncryptInit_ex2(ctx, EVP_get_cipherbyname(cipher), key.data(), iv.data(), nullptr), 1);
    Bytes out(data.size() + 16);
    int n = 0;
    int m = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

// RC2-CBC with an explicit effective key length, through the low-level calls (no provider).
Bytes rc2_encrypt(const Bytes& key, int effective_bits, Bytes iv, Bytes data) {
    const std::size_t pad = 8 - data.size() % 8;
    data.insert(data.end(), pad, static_cast<unsigned char>(pad));
    RC2_KEY schedule;
    RC2_set_key(&schedule, static_cast<int>(key.size()), key.data(), effective_bits);
    Bytes out(data.size());
    RC2_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv.data(), RC2_ENCRYPT);
    return out;
}

std::string utf8(const Text& t) { return t.to_utf8(); }

class CryptographyTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_block(u"saltsaltsaltsalt", u"1234567890123456", u"SHA1", 128);
        Cryptography::forget_settings_copy();
    }
    void TearDown() override {
        Cryptography::forget_settings_copy();
        set_block(Text(), Text(), Text(), 0);
    }
    static void set_block(Text salt, Text vector, Text hash, std::int32_t bits) {
        Block::saltKeyStat = std::move(salt);
        Block::vectorKeyStat = std::move(vector);
        Block::hashLevelselect = std::move(hash);
        Block::keysizeBitsSelect = bits;
    }
    static Text round_trip(Kind kind, const Text& value, const Text& password) {
        return Cryptography::Decrypt(kind, Cryptography::Encryptz(kind, value, password), password);
    }
};

TEST_F(CryptographyTest, DerivedKeyIsPbkdf1FollowedByNumberedBlocks) {
    const Bytes password = bytes_of("p\xC3\xA4ssword");
    const Bytes salt = bytes_of("saltsaltsaltsalt");
    struct Case {
        const char* hash;
        const char* md;
        int length;
    };
    for (const Case& c : {Case{"SHA1", "SHA1", 16}, Case{"SHA1", "SHA1", 24}, Case{"SHA1", "SHA1", 32},
                          Case{"MD5", "MD5", 16}, Case{"MD5", "MD5", 24}, Case{"MD5", "MD5", 32},
                          Case{"SHA256", "SHA256", 32}, Case{"SHA384", "SHA384", 5}, Case{"SHA512", "SHA512", 128}}) {
        SCOPED_TRACE(std::string(c.hash) + " " + std::to_string(c.length));
        EXPECT_EQ(hex(Cryptography::derive_key(password, salt, c.hash, 2, c.length)),
                  hex(reference_key(c.md, password, salt, static_cast<std::size_t>(c.length))));
    }
    // Computed outside OpenSSL: the first 20 bytes are PBKDF1-SHA1 with two iterations.
    EXPECT_EQ(hex(Cryptography::derive_key(password, salt, "SHA1", 2, 32)),
              "0282198751e64eccb345f7313de7264e5fb5101fd267cc16683d28d2c7d120ac");
}

TEST_F(CryptographyTest, DerivationRepeatsTheBaseHashForMoreIterationsAndStopsAtBlock999) {
    const Bytes p = bytes_of("pw");
    const Bytes s = bytes_of("salt");
    // Three iterations hash the base value once more before the blocks are made.
    const Bytes base3 = digest("SHA1", digest("SHA1", p, s));
    EXPECT_EQ(hex(Cryptography::derive_key(p, s, "SHA1", 3, 20)), hex(digest("SHA1", base3)));
    EXPECT_EQ(Cryptography::derive_key(p, s, "SHA1", 1, 20), Cryptography::derive_key(p, s, "SHA1", 2, 20));

    const Bytes longest = Cryptography::derive_key(p, s, "MD5", 2, 16000);
    const Bytes last = digest("MD5", bytes_of("999"), digest("MD5", p, s));
    EXPECT_EQ(hex(Bytes(longest.end() - 16, longest.end())), hex(last));
    EXPECT_THROW(Cryptography::derive_key(p, s, "MD5", 2, 16001), std::invalid_argument);
    EXPECT_THROW(Cryptography::derive_key(p, s, "MD5", 2, 0), std::invalid_argument);
    EXPECT_THROW(Cryptography::derive_key(p, s, "sha1", 2, 16), std::invalid_argument);
    EXPECT_THROW(Cryptography::derive_key(p, s, "SHA-1", 2, 16), std::invalid_argument);
}

TEST_F(CryptographyTest, KnownCipherTextsComputedElsewhere) {
    // Cipher texts of "Attack at dawn" made with another cryptography library from the same
    // derivation; saved games depend on these exact bytes.
    struct Case {
        Kind kind;
        const char16_t* hash;
        std::int32_t bits;
        const char16_t* expected;
    };
    for (const Case& c : {Case{Kind::AES, u"SHA1", 128, u"UqPgg5kk/Bf0Zl9F6f+GxA=="},
                          Case{Kind::AES, u"SHA1", 256, u"4ODzQhW6DXiguCA3sM4JoA=="},
                          Case{Kind::Rijndael, u"MD5", 192, u"PtGGXySr5j1dy3KBPT4f5A=="},
                          Case{Kind::TripleDES, u"MD5", 128, u"qTOeE4YqmK9QMOpCTfYFJA=="},
                          Case{Kind::TripleDES, u"SHA256", 192, u"Ylh444mZ716YrnVfx1X1ug=="}}) {
        SCOPED_TRACE(utf8(Text(c.expected)));
        Cryptography::forget_settings_copy();
        set_block(u"saltsaltsaltsalt", u"1234567890123456", c.hash, c.bits);
        EXPECT_EQ(Cryptography::Encrypt(c.kind, u"Attack at dawn", u"p\u00e4ssword"), Text(c.expected));
        EXPECT_EQ(Cryptography::Decryptx(c.kind, c.expected, u"p\u00e4ssword"), Text(u"Attack at dawn"));
    }
}

TEST_F(CryptographyTest, AesMatchesPlainEvpForEveryKeySize) {
    const Bytes salt = bytes_of("saltsaltsaltsalt");
    const Bytes iv = bytes_of("1234567890123456");
    const Bytes text = bytes_of("The quick brown fox jumps over the lazy dog, twice over.");
    for (auto [bits, cipher] : {std::pair{128, "AES-128-CBC"}, {192, "AES-192-CBC"}, {256, "AES-256-CBC"}}) {
        set_block(u"saltsaltsaltsalt", u"1234567890123456", u"SHA1", bits);
        const Bytes key = reference_key("SHA1", bytes_of("key"), salt, static_cast<std::size_t>(bits / 8));
        EXPECT_EQ(utf8(Cryptography::Encryptz(Kind::AES, Text::from_utf8(std::string(text.begin(), text.end())), u"key")),
                  evp_base64(evp_encrypt(cipher, key, iv, text)))
            << bits;
    }
}

TEST_F(CryptographyTest, Rc2UsesAnEffectiveKeyLengthOfAtMost128Bits) {
    const Bytes salt = bytes_of("saltsaltsaltsalt");
    const Bytes iv = bytes_of("12345678");
    const Bytes text = bytes_of("RC2 text");
    for (int bits : {40, 64, 128, 160, 1024}) {
        SCOPED_TRACE(bits);
        set_block(u"saltsaltsaltsalt", u"12345678abc", u"SHA256", bits);
        const Bytes key = reference_key("SHA256", bytes_of("pw"), salt, static_cast<std::size_t>(bits / 8));
        const std::string ours = utf8(Cryptography::Encryptz(Kind::RC2, u"RC2 text", u"pw"));
        EXPECT_EQ(ours, evp_base64(rc2_encrypt(key, std::min(128, bits), iv, text)));
        // Wrong would be OpenSSL's default of 128 bits for a short key, or 8 bits a byte for a long one.
        if (bits != 128) {
            EXPECT_NE(ours, evp_base64(rc2_encrypt(key, bits < 128 ? 128 : bits, iv, text)));
        }
        EXPECT_EQ(utf8(Cryptography::Decrypt(Kind::RC2, Text::from_utf8(ours), u"pw")), "RC2 text");
    }
}

TEST_F(CryptographyTest, TwoKeyTripleDesIsK1K2K1) {
    const Bytes key = reference_key("SHA1", bytes_of("pw"), bytes_of("saltsaltsaltsalt"), 16);
    EXPECT_EQ(utf8(Cryptography::Encryptz(Kind::TripleDES, u"two keys", u"pw")),
              evp_base64(evp_encrypt("DES-EDE-CBC", key, bytes_of("12345678"), bytes_of("two keys"))));
}

TEST_F(CryptographyTest, EveryKindRoundTripsAndTheLengthFollowsThePadding) {
    struct Case {
        Kind kind;
        std::int32_t bits;
        const char16_t* hash;
    };
    const std::u16string long_text(1000, u'x');
    for (const Case& c : {Case{Kind::AES, 128, u"SHA1"}, Case{Kind::AES, 192, u"SHA384"}, Case{Kind::AES, 256, u"MD5"},
                          Case{Kind::Rijndael, 128, u"SHA512"}, Case{Kind::Rijndael, 256, u"SHA1"},
                          Case{Kind::RC2, 40, u"SHA1"}, Case{Kind::RC2, 128, u"MD5"}, Case{Kind::RC2, 1024, u"SHA512"},
                          Case{Kind::TripleDES, 128, u"SHA1"}, Case{Kind::TripleDES, 192, u"SHA256"}}) {
        set_block(u"NaCl", u"vector-of-19-char", c.hash, c.bits);
        if (c.kind == Kind::AES) Block::vectorKeyStat = u"sixteen-byte-vec";
        const std::size_t block = c.kind == Kind::AES || c.kind == Kind::Rijndael ? 16 : 8;
        for (const std::u16string& text :
             {std::u16string(), std::u16string(u"a"), std::u16string(7, u'q'), std::u16string(8, u'q'),
              std::u16string(15, u'q'), std::u16string(16, u'q'), std::u16string(17, u'q'), long_text}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.bits << " size " << text.size());
            const Text cipher = Cryptography::Encryptz(c.kind, text, u"pässwörd");
            const std::size_t padded = (text.size() / block + 1) * block;
            EXPECT_EQ(cipher.size(), 4 * ((padded + 2) / 3));
            EXPECT_EQ(Cryptography::Decrypt(c.kind, cipher, u"pässwörd"), Text(text));
        }
    }
}

TEST_F(CryptographyTest, TheEmptyTextIsOneBlockOfPadding) {
    for (Kind kind : kKinds) {
        const Text cipher = Cryptography::Encrypt(kind, Text::empty_text(), u"pw");
        EXPECT_EQ(cipher.size(), kind == Kind::AES || kind == Kind::Rijndael ? 24u : 12u);
        const Text back = Cryptography::Decryptx(kind, cipher, u"pw");
        EXPECT_FALSE(back.is_none());
        EXPECT_TRUE(back.empty());
    }
}

TEST_F(CryptographyTest, ChainsOfPassesUndoInReverse) {
    const std::vector<std::u16string> keys = {u"primary", u"k1", u"k2", u"k3", u"k4", u"k5", u"k6", u"k7", u"k8"};
    for (Kind kind : kKinds) {
        for (std::size_t loops : {0u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " loops " << loops);
            Text t = u"saved game: 42 coins";
            for (std::size_t i = 0; i <= loops; ++i) t = Cryptography::Encrypt(kind, t, keys[i]);
            for (std::size_t i = loops + 1; i-- > 0;) t = Cryptography::Decryptx(kind, t, keys[i]);
            EXPECT_EQ(t, Text(u"saved game: 42 coins"));
        }
    }
}

TEST_F(CryptographyTest, AesAndRijndaelAgreeOnASixteenByteVector) {
    for (std::int32_t bits : {128, 192, 256}) {
        Block::keysizeBitsSelect = bits;
        EXPECT_EQ(Cryptography::Encryptz(Kind::AES, u"same", u"pw"), Cryptography::Encryptz(Kind::Rijndael, u"same", u"pw"));
    }
}

TEST_F(CryptographyTest, VectorRulesRaiseOnEncryptAndGiveEmptyOnDecrypt) {
    struct Case {
        Kind kind;
        std::size_t length;
        bool accepted;
    };
    const std::u16string base = u"0123456789abcdefghijklmnopqrstuvwxyz";
    for (const Case& c :
         {Case{Kind::AES, 15, false}, Case{Kind::AES, 16, true}, Case{Kind::AES, 17, false}, Case{Kind::AES, 24, false},
          Case{Kind::Rijndael, 0, false}, Case{Kind::Rijndael, 15, false}, Case{Kind::Rijndael, 16, true},
          Case{Kind::Rijndael, 19, true}, Case{Kind::Rijndael, 20, false}, Case{Kind::RC2, 7, false},
          Case{Kind::RC2, 8, true}, Case{Kind::RC2, 36, true}, Case{Kind::TripleDES, 0, false},
          Case{Kind::TripleDES, 7, false}, Case{Kind::TripleDES, 8, true}, Case{Kind::TripleDES, 36, true}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " vector of " << c.length);
        Block::vectorKeyStat = base.substr(0, c.length);
        const std::size_t used = c.kind == Kind::AES || c.kind == Kind::Rijndael ? 16 : 8;
        if (c.accepted) {
            const Text cipher = Cryptography::Encryptz(c.kind, u"text", u"pw");
            EXPECT_EQ(Cryptography::Decrypt(c.kind, cipher, u"pw"), Text(u"text"));
            // Only the first bytes of the vector count.
            Block::vectorKeyStat = base.substr(0, used);
            EXPECT_EQ(Cryptography::Encryptz(c.kind, u"text", u"pw"), cipher);
        } else {
            EXPECT_THROW(Cryptography::Encryptz(c.kind, u"text", u"pw"), std::invalid_argument);
            const Text decrypted = Cryptography::Decrypt(c.kind, u"AAAAAAAAAAAAAAAAAAAAAA==", u"pw");
            EXPECT_FALSE(decrypted.is_none());
            EXPECT_TRUE(decrypted.empty());
        }
    }
}

TEST_F(CryptographyTest, KeyLengthRulesRaiseOnEncryptAndGiveEmptyOnDecrypt) {
    struct Case {
        Kind kind;
        std::int32_t bits;
        bool accepted;
    };
    for (const Case& c :
         {Case{Kind::AES, 160, false}, Case{Kind::AES, 512, false}, Case{Kind::Rijndael, 64, false},
          Case{Kind::RC2, 32, false}, Case{Kind::RC2, 39, false}, Case{Kind::RC2, 47, true}, Case{Kind::RC2, 1031, true},
          Case{Kind::RC2, 1032, false}, Case{Kind::TripleDES, 64, false}, Case{Kind::TripleDES, 256, false}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " key size " << c.bits);
        Block::keysizeBitsSelect = c.bits;
        Block::vectorKeyStat = c.kind == Kind::AES ? u"0123456789abcdef" : u"0123456789abcdefg";
        if (c.accepted) {
            EXPECT_EQ(round_trip(c.kind, u"text", u"pw"), Text(u"text"));
        } else {
            EXPECT_THROW(Cryptography::Encryptz(c.kind, u"text", u"pw"), std::invalid_argument);
            EXPECT_EQ(Cryptography::Decrypt(c.kind, u"AAAAAAAAAAAAAAAAAAAAAA==", u"pw"), Text::empty_text());
        }
    }
}

TEST_F(CryptographyTest, TripleDesWeakKeysIgnoreParityBits) {
    Bytes two(16);
    for (std::size_t i = 0; i < 16; ++i) two[i] = static_cast<unsigned char>(i % 8 * 17);
    EXPECT_TRUE(Cryptography::is_weak_tripledes_key(two));
    two[9] ^= 1;  // a parity bit: still the same DES key
    EXPECT_TRUE(Cryptography::is_weak_tripledes_key(two));
    two[9] ^= 2;
    EXPECT_FALSE(Cryptography::is_weak_tripledes_key(two));

    Bytes three(24);
    for (std::size_t i = 0; i < 24; ++i) three[i] = static_cast<unsigned char>(i * 7);
    EXPECT_FALSE(Cryptography::is_weak_tripledes_key(three));
    Bytes k1_k2 = three;
    std::copy_n(three.begin(), 8, k1_k2.begin() + 8);
    EXPECT_TRUE(Cryptography::is_weak_tripledes_key(k1_k2));
    Bytes k2_k3 = three;
    std::copy_n(three.begin() + 8, 8, k2_k3.begin() + 16);
    EXPECT_TRUE(Cryptography::is_weak_tripledes_key(k2_k3));
    Bytes k1_k3 = three;  // K1 == K3 alone keeps two independent keys
    std::copy_n(three.begin(), 8, k1_k3.begin() + 16);
    EXPECT_FALSE(Cryptography::is_weak_tripledes_key(k1_k3));
}

TEST_F(CryptographyTest, CharactersAbove127BecomeQuestionMarksPerCodePoint) {
    EXPECT_EQ(round_trip(Kind::AES, u"h\u00e9llo \u20ac", u"pw"), Text(u"h?llo ?"));
    EXPECT_EQ(round_trip(Kind::AES, u"a\U0001F600b", u"pw"), Text(u"a?b"));
    EXPECT_EQ(round_trip(Kind::AES, std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}, u"pw"), Text(u"a?b?"));
    // The salt and the vector are read the same way.
    const Text reference = Cryptography::Encryptz(Kind::AES, u"x", u"pw");
    Block::saltKeyStat = u"saltsalts\u00e4ltsalt";
    Block::vectorKeyStat = u"12345678901\U0001F6003456";
    const Text with_umlaut = Cryptography::Encryptz(Kind::AES, u"x", u"pw");
    Block::saltKeyStat = u"saltsalts?ltsalt";
    Block::vectorKeyStat = u"12345678901?3456";
    EXPECT_EQ(Cryptography::Encryptz(Kind::AES, u"x", u"pw"), with_umlaut);
    EXPECT_NE(with_umlaut, reference);
    // The password is UTF-8, so it keeps what ASCII would lose.
    EXPECT_NE(Cryptography::Encryptz(Kind::AES, u"x", u"p\u00e4"), Cryptography::Encryptz(Kind::AES, u"x", u"p?"));
}

TEST_F(CryptographyTest, DecryptedBytesThatAreNotUtf8BecomeReplacementCharacters) {
    // Encrypt writes ASCII only, so the invalid UTF-8 is made with plain EVP.
    const Bytes key = reference_key("SHA1", bytes_of("pw"), bytes_of("saltsaltsaltsalt"), 16);
    const Text cipher = Text::from_utf8(evp_base64(evp_encrypt("AES-128-CBC", key, bytes_of("1234567890123456"),
                                                               bytes_of("a\xFF"
                                                                        "b"))));
    EXPECT_EQ(Cryptography::Decrypt(Kind::AES, cipher, u"pw"), Text(u"a\uFFFDb"));
}

TEST_F(CryptographyTest, OwnCopyIsTakenOnceAtTheFirstCallOfAnyOperation) {
    // The first use is a per-call decryption; the copy is taken all the same.
    (void)Cryptography::Decrypt(Kind::AES, u"", u"pw");
    const Text before = Cryptography::Encrypt(Kind::AES, u"text", u"pw");
    EXPECT_EQ(Cryptography::Encryptz(Kind::AES, u"text", u"pw"), before);

    set_block(u"another salt", u"6543210987654321", u"MD5", 256);
    EXPECT_EQ(Cryptography::Encrypt(Kind::AES, u"text", u"pw"), before);
    EXPECT_EQ(Cryptography::Decryptx(Kind::AES, before, u"pw"), Text(u"text"));
    EXPECT_NE(Cryptography::Encryptz(Kind::AES, u"text", u"pw"), before);
    EXPECT_NE(Cryptography::Decrypt(Kind::AES, before, u"pw"), Text(u"text"));
    // A block emptied after the first use does not reach the copy either.
    set_block(Text(), Text(), Text(), 0);
    EXPECT_EQ(Cryptography::Decryptx(Kind::AES, before, u"pw"), Text(u"text"));
    EXPECT_THROW(Cryptography::Decrypt(Kind::AES, before, u"pw"), std::invalid_argument);

    Cryptography::forget_settings_copy();
    set_block(u"another salt", u"6543210987654321", u"MD5", 256);
    EXPECT_EQ(Cryptography::Encrypt(Kind::AES, u"text", u"pw"), Cryptography::Encryptz(Kind::AES, u"text", u"pw"));
}

TEST_F(CryptographyTest, MissingOrInvalidSettingsRaiseOnBothSidesWithoutNamingSecrets) {
    const Text cipher = Cryptography::Encryptz(Kind::AES, u"text", u"hunter2-password");
    struct Case {
        const char* name;
        void (*spoil)(Text& value, Text& password);
        bool both_sides;  // else a fault of decryption only
    };
    const Case cases[] = {
        {"vector none", [](Text&, Text&) { Block::vectorKeyStat = Text(); }, true},
        {"salt none", [](Text&, Text&) { Block::saltKeyStat = Text(); }, true},
        {"value none", [](Text& v, Text&) { v = Text(); }, true},
        {"password none", [](Text&, Text& p) { p = Text(); }, true},
        {"hash none", [](Text&, Text&) { Block::hashLevelselect = Text(); }, true},
        {"hash unknown", [](Text&, Text&) { Block::hashLevelselect = u"SHA-1"; }, true},
        {"hash empty", [](Text&, Text&) { Block::hashLevelselect = Text::empty_text(); }, true},
        {"key size 7", [](Text&, Text&) { Block::keysizeBitsSelect = 7; }, true},
        {"key size 0", [](Text&, Text&) { Block::keysizeBitsSelect = 0; }, true},
        {"key size -128", [](Text&, Text&) { Block::keysizeBitsSelect = -128; }, true},
        {"key size beyond the derivation", [](Text&, Text&) { Block::keysizeBitsSelect = 2'000'000'000; }, true},
        {"not Base64: length", [](Text& v, Text&) { v = u"abc"; }, false},
        {"not Base64: alphabet", [](Text& v, Text&) { v = u"ab-_"; }, false},
        {"not Base64: whitespace", [](Text& v, Text&) { v = u"ab cdefg"; }, false},
        {"not Base64: line break", [](Text& v, Text&) { v = u"abcd\nefgh"; }, false},
        {"not Base64: inner padding", [](Text& v, Text&) { v = u"ab==cdef"; }, false},
        {"not Base64: three pads", [](Text& v, Text&) { v = u"a==="; }, false},
        {"not Base64: wide character", [](Text& v, Text&) { v = u"ab\u00e9d"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool decrypting : {false, true}) {
            set_block(u"salt-secret-xyz", u"vector-secret-16", u"SHA1", 128);
            Text value = decrypting ? cipher : Text(u"text");
            Text password = u"hunter2-password";
            c.spoil(value, password);
            if (!decrypting && !c.both_sides) continue;
            try {
                if (decrypting) (void)Cryptography::Decrypt(Kind::AES, value, password);
                else (void)Cryptography::Encryptz(Kind::AES, value, password);
                ADD_FAILURE() << "no error " << (decrypting ? "decrypting" : "encrypting");
            } catch (const std::invalid_argument& e) {
                const std::string what = e.what();
                EXPECT_THAT(what, testing::StartsWith(decrypting ? "Cryptography::Decrypt: " : "Cryptography::Encryptz: "));
                EXPECT_THAT(what, testing::Not(testing::HasSubstr("hunter2")));
                EXPECT_THAT(what, testing::Not(testing::HasSubstr("secret")));
            }
        }
    }
    EXPECT_THROW(Cryptography::Encryptz(static_cast<Kind>(9), u"text", u"pw"), std::invalid_argument);
    EXPECT_THROW(Cryptography::Decrypt(static_cast<Kind>(9), cipher, u"pw"), std::invalid_argument);
}

TEST_F(CryptographyTest, DamagedCipherTextsAndWrongKeysGiveTheEmptyText) {
    const Text cipher = Cryptography::Encryptz(Kind::AES, u"a secret of some length", u"right");
    ASSERT_EQ(cipher.size(), 44u);
    const std::u16string units(cipher.view());
    struct Case {
        std::u16string text;
        bool always_empty;  // else only "not the plain text": damage may pass the padding check
    };
    for (const Case& c : {Case{u"", true}, Case{u"AAAA", true}, Case{std::u16string(40, u'A'), true},
                          Case{std::u16string(48, u'A'), true}, Case{units.substr(0, 24), false},
                          Case{units.substr(0, 40) + u"AA==", false}, Case{u"A" + units.substr(1), false}}) {
        SCOPED_TRACE(utf8(Text(c.text)));
        const Text result = Cryptography::Decrypt(Kind::AES, c.text, u"right");
        EXPECT_NE(result, Text(u"a secret of some length"));
        if (c.always_empty) {
            EXPECT_EQ(result, Text::empty_text());
        }
    }
    EXPECT_EQ(Cryptography::Decrypt(Kind::TripleDES, u"AAAAAAAAAAA=", u"right"), Text::empty_text());

    int empty = 0;
    for (int i = 0; i < 32; ++i) {
        const Text result = Cryptography::Decrypt(Kind::AES, cipher, Text::from_utf8("wrong" + std::to_string(i)));
        EXPECT_NE(result, Text(u"a secret of some length"));
        empty += result == Text::empty_text() ? 1 : 0;
    }
    // The padding check catches a wrong key except about once in 256 tries.
    EXPECT_GE(empty, 28);
}

TEST(Rc2Provider, AMissingLegacyModuleIsAClearError) {
    try {
        OpensslLegacy legacy("/nonexistent/korvex-no-modules");
        FAIL() << "the legacy provider loaded from a folder without it";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::StartsWith("RC2 needs OpenSSL's legacy provider, which could not be loaded: "));
    }
    EXPECT_NE(OpensslLegacy::rc2_cbc(), nullptr);
}

TEST(Base64, AgreesWithOpensslAndRefusesWhatIsNotBase64) {
    for (std::size_t n = 0; n <= 7; ++n) {
        Bytes data;
        for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<unsigned char>(0xF0 + 3 * i));
        const std::u16string encoded = base64_encode_utf16(data);
        EXPECT_EQ(Text(encoded).to_utf8(), evp_base64(data));
        Bytes back{1, 2, 3};
        base64_decode_utf16(encoded, back);
        EXPECT_EQ(back, data);
    }
    Bytes out;
    base64_decode_utf16(u"QR==", out);  // leftover bits are ignored
    EXPECT_EQ(out, Bytes{'A'});
    for (const char16_t* bad : {u"Q", u"QQ=", u"QQ", u"=QQQ", u"QQ=Q", u"Q===", u"QQ\tQ", u"QQ\u0100Q"})
        EXPECT_THROW(base64_decode_utf16(bad, out), std::invalid_argument) << Text(bad).to_utf8();
}

TEST(Base64, LongTextsAgreeWithOpensslAndNameTheirFirstFault) {
    // Lengths around the 12-byte and 16-character blocks that are worked on at a time.
    std::mt19937 rng(21);
    for (std::size_t n : {11u, 12u, 13u, 15u, 16u, 17u, 23u, 24u, 25u, 36u, 47u, 48u, 49u, 100u, 1000u, 4099u}) {
        Bytes data(n);
        for (auto& b : data) b = static_cast<unsigned char>(rng());
        const std::u16string encoded = base64_encode_utf16(data);
        EXPECT_EQ(Text(encoded).to_utf8(), evp_base64(data)) << n;
        Bytes back;
        base64_decode_utf16(encoded, back);
        EXPECT_EQ(back, data) << n;
    }
    // A fault anywhere in a long text is named where it is.
    std::u16string text(64, u'A');
    const struct {
        std::size_t at;
        char16_t unit;
        const char* what;
    } faults[] = {
        {0, u'!', "outside the alphabet at position 0"},        {37, u'-', "outside the alphabet at position 37"},
        {20, u'\u0141', "outside the alphabet at position 20"}, {17, u'\uFF2B', "outside the alphabet at position 17"},
        {16, u'=', "padding before the end, at position 16"},   {47, u'\0', "outside the alphabet at position 47"}};
    for (const auto& f : faults) {
        std::u16string bad = text;
        bad[f.at] = f.unit;
        Bytes out;
        try {
            base64_decode_utf16(bad, out);
            ADD_FAILURE() << "no fault found at " << f.at;
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(f.what));
        }
    }
}

TEST(Base64, FaultNamesTheFirstBadPlaceOfWhatTheDecoderRefuses) {
    struct Case {
        std::string text;
        std::size_t offset;
    };
    const Case cases[] = {{"not base64!", 3}, {"QUJD\xc3\xa9QUJD", 4}, {"QQ=Q", 2}, {"Q===", 1}, {"====", 0}, {"QUJDR", 5},
                          {"QQ=", 3}};
    for (const Case& c : cases) {
        const auto fault = base64_fault(c.text);
        ASSERT_TRUE(fault) << c.text;
        EXPECT_EQ(fault->offset, c.offset) << c.text;
    }
    // Every text of up to six characters from a small alphabet: a fault exactly where the decoder throws.
    const std::string letters = "AQ=!";
    for (std::size_t n = 0; n <= 6; ++n) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < n; ++i) count *= letters.size();
        for (std::size_t k = 0; k < count; ++k) {
            std::string text;
            for (std::size_t i = 0, x = k; i < n; ++i, x /= letters.size()) text += letters[x % letters.size()];
            Bytes out;
            bool refused = false;
            try {
                base64_decode_utf16(Text::from_utf8(text).view(), out);
            } catch (const std::invalid_argument&) {
                refused = true;
            }
            EXPECT_EQ(base64_fault(text).has_value(), refused) << text;
        }
    }
}

TEST(UuidText, IsVersionFourInLowerCaseHex) {
    const Text a = uuid_text();
    const Text b = uuid_text();
    EXPECT_THAT(a.to_utf8(), testing::MatchesRegex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"));
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace korvex::test
