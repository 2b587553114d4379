/*
 * Implements two character ciphers that work on UTF-16 units and keep the text's length. The
 * Caesar pair shares one template and reads its shift from the settings block, so caesarKey must
 * be set before the call and be the same in both directions.
 */
#include "korvex/protected_storage/simple_encryption.h"

#include <stdexcept>

#include "korvex/protected_storage/encryption_settings.h"

namespace korvex {

namespace {
void require_text(const Text& t, const char* operation, const char* argument) {
    if (t.is_none()) throw std::invalid_argument(std::string(operation) + ": " + argument + " is none");
}

// The shift is read for every unit, as callers may expect of a shared setting; only its low 16
// bits matter.
template <int Sign>
Text shift(const Text& value) {
    std::u16string out;
    out.reserve(value.size());
    for (char16_t c : value.view()) {
        // Unsigned arithmetic makes wrapping well defined, also for a negative shift. With shift
        // 7, unit 3 decrypts to 0xFFFC, and encrypting that gives 0x10003, which the mask cuts
        // back to 3.
        const auto k = static_cast<std::uint32_t>(encryption_settings.caesarKey);
        const std::uint32_t u = Sign > 0 ? c + k : c - k;
        out.push_back(static_cast<char16_t>(u & 0xFFFFu));
    }
    return Text(std::move(out));
}
}  // namespace

Text SimpleEncryption::EncryptSetString(const Text& value) {
    require_text(value, "EncryptSetString", "the value");
    return shift<1>(value);
}

Text SimpleEncryption::EncryptGetString(const Text& value) {
    require_text(value, "EncryptGetString", "the value");
    return shift<-1>(value);
}

Text SimpleEncryption::XorEncrypt(const Text& text, const Text& key) {
    require_text(text, "XorEncrypt", "the text");
    require_text(key, "XorEncrypt", "the key");
    // Without this check the modulo by k.size() below would divide by zero as soon as the text had
    // a unit.
    if (key.empty()) throw std::out_of_range("XorEncrypt: the key is empty, so it has no unit to combine with");
    const std::u16string_view t = text.view();
    const std::u16string_view k = key.view();
    std::u16string out(t.size(), u'\0');
    for (std::size_t i = 0; i < t.size(); ++i) out[i] = static_cast<char16_t>(t[i] ^ k[i % k.size()]);
    return Text(std::move(out));
}

}  // namespace korvex
