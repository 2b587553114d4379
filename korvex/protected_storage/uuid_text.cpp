#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "korvex/host/core/crypto_library.h"

#include <stdexcept>

#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex {

Text uuid_text() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("uuid_text: the random number generator failed to give 16 bytes");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string digits(32, u'0');
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        digits[2 * i] = kHex[bytes[i] >> 4];
        digits[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    // The digits become keys: the bytes behind them are not left on the stack.
    OPENSSL_cleanse(bytes, sizeof bytes);
    return Text(std::move(digits));
}

}  // namespace korvex
