#pragma once
// The two light character ciphers: a Caesar shift of every UTF-16 code unit by the settings block's
// caesarKey, and an XOR of every unit with a repeating key.

#include "korvex/host/core/text.h"

namespace korvex {

class SimpleEncryption {
public:
    SimpleEncryption() = delete;
    /// Each unit c becomes (c + caesarKey) mod 65536. Throws std::invalid_argument for none.
    static Text EncryptSetString(const Text& value);
    /// Each unit c becomes (c - caesarKey) mod 65536; undoes EncryptSetString under the same shift.
    static Text EncryptGetString(const Text& value);
    /// Unit i becomes text[i] XOR key[i mod key length]; its own inverse. Throws
    /// std::invalid_argument for none and std::out_of_range for an empty key.
    static Text XorEncrypt(const Text& text, const Text& key);
};

}  // namespace korvex
