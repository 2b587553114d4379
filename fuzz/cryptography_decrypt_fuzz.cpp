// Feeds the block cipher's decryption with arbitrary cipher texts, passwords, salts, vectors, cipher
// kinds, hash names and key sizes. Only std::invalid_argument (the errors raised outside the guarded
// step) may leave Decrypt; any other exception, a crash or a sanitizer report is a bug. Where the
// same settings also encrypt, decrypting that cipher text must give back the ASCII form of the text.
//
// Input: kind byte, hash byte, two key-size bytes (big-endian, XOR 0x4141, as signed 16 bits), then
// cipher text, password, salt and vector as UTF-8, separated by 0x1F; a missing field is none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace {

using korvex::Cryptography;
using korvex::Text;
using Block = korvex::PlayerPref_Encryption_Component;

// Each code point above 127 becomes one '?', a lone surrogate too.
Text ascii_form(const Text& t) {
    std::u16string out;
    const std::u16string_view v = t.view();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char16_t c = v[i];
        if (c < 128) {
            out.push_back(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] <= 0xDFFF) ++i;
        out.push_back(u'?');
    }
    return Text(std::move(out));
}

[[noreturn]] void bug(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto kind = static_cast<Cryptography::CipherKind>(data[0] % 4);
    static const Text kHashes[] = {u"SHA1", u"SHA256", u"SHA384", u"SHA512", u"MD5", Text::empty_text(), u"sha1"};
    const std::size_t hash_index = data[1] % 8;
    const auto key_size = static_cast<std::int16_t>(static_cast<std::uint16_t>(((data[2] << 8) | data[3]) ^ 0x4141));

    std::vector<Text> fields;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::size_t start = 0;
    while (fields.size() < 4) {
        const std::size_t end = rest.find('\x1F', start);
        fields.push_back(Text::from_utf8(rest.substr(start, end == std::string_view::npos ? rest.npos : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    fields.resize(4);  // missing fields stay none
    const Text& cipher_text = fields[0];
    const Text& password = fields[1];

    Block::keysizeBitsSelect = key_size;
    Block::hashLevelselect = hash_index < 7 ? kHashes[hash_index] : Text();
    Block::saltKeyStat = fields[2];
    Block::vectorKeyStat = fields[3];

    try {
        const Text plain = Cryptography::Decrypt(kind, cipher_text, password);
        if (plain.is_none()) bug("Decrypt returned none");
    } catch (const std::invalid_argument&) {}

    // The class's own copy, taken afresh from the same block, must behave alike.
    Cryptography::forget_settings_copy();
    try {
        (void)Cryptography::Decryptx(kind, cipher_text, password);
    } catch (const std::invalid_argument&) {}

    Text encrypted;
    try {
        encrypted = Cryptography::Encryptz(kind, cipher_text, password);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (Cryptography::Decrypt(kind, encrypted, password) != ascii_form(cipher_text))
        bug("a text encrypted with the same settings did not decrypt to its ASCII form");
    return 0;
}
