#pragma once
// The password-based block cipher: AES, Rijndael (128-bit block), RC2 and TripleDES in CBC mode
// with PKCS#7 padding, a key derived from the password by a PBKDF1-style derivation, and Base64
// cipher text. Encrypt and Decryptx use the class's one-time copy of the encryption settings block,
// taken at the first call of any operation; Encryptz and Decrypt read the block at every call.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"

namespace korvex {

class Cryptography {
public:
    Cryptography() = delete;

    enum class CipherKind : std::uint8_t { AES, Rijndael, RC2, TripleDES };

    /// Encryption raises std::invalid_argument (missing salt, vector, input, password or hash name;
    /// unknown hash; key size below 8 bits; a vector or key the cipher does not accept) and
    /// std::runtime_error (the cipher is not available, e.g. RC2 without OpenSSL's legacy provider).
    static Text Encrypt(CipherKind kind, const Text& value, const Text& password);
    static Text Encryptz(CipherKind kind, const Text& value, const Text& password);
    /// Decryption raises the errors of encryption that lie outside its guarded step (missing salt,
    /// vector or input, input that is not Base64, missing or unknown hash name, key size below 8
    /// bits; a missing password) and std::runtime_error (the cipher is not available); a wrong key,
    /// a vector or key the cipher does not accept, damaged data or bad padding give the empty text.
    static Text Decrypt(CipherKind kind, const Text& value, const Text& password);
    static Text Decryptx(CipherKind kind, const Text& value, const Text& password);

    /// The key derivation: block 0 = H(H(password || salt)), block k = H(decimal k || H(password || salt)),
    /// the key the first `length` bytes of the blocks in order. `hash` is "SHA1", "SHA256", "SHA384",
    /// "SHA512" or "MD5". Throws std::invalid_argument for an unknown hash or a length below 1.
    static std::vector<unsigned char> derive_key(std::span<const unsigned char> password,
                                                 std::span<const unsigned char> salt, std::string_view hash, int iterations,
                                                 int length);

    /// True when a 16- or 24-byte TripleDES key has equal halves (16 bytes) or equal adjacent thirds
    /// (24 bytes), the parity bit of each byte not counted: such a key degenerates to single DES.
    static bool is_weak_tripledes_key(std::span<const unsigned char> key);

    /// Forgets the one-time copy, so that the next call takes it again (tests, and hosts that
    /// build a scene again).
    static void forget_settings_copy();

    /// The one-time copy as it stands. Like the settings block, there is one per thread that runs
    /// scenes; a host that moves a world to another thread hands it over with the world.
    struct SettingsCopyState {
        bool taken = false;
        std::int32_t key_size = 0;
        Text hash, salt, vector;
    };
    static SettingsCopyState settings_copy_state();
    static void restore_settings_copy(const SettingsCopyState& state);
};

}  // namespace korvex
