#include "korvex/protected_storage/base64.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvex {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kPad = 0xFE;

constexpr std::array<std::uint8_t, 128> make_table() {
    std::array<std::uint8_t, 128> t{};
    for (auto& v : t) v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    t['='] = kPad;
    return t;
}
constexpr std::array<std::uint8_t, 128> kTable = make_table();

std::uint8_t sextet(char16_t c) { return c < 128 ? kTable[c] : kInvalid; }

[[noreturn]] void fault(std::size_t position, const char* what) {
    throw std::invalid_argument("not Base64: " + std::string(what) + " at position " + std::to_string(position));
}
}  // namespace

std::u16string base64_encode_utf16(std::span<const unsigned char> bytes) {
    std::u16string out((bytes.size() + 2) / 3 * 4, u'=');
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out[o++] = static_cast<char16_t>(kAlphabet[v >> 18]);
        out[o++] = static_cast<char16_t>(kAlphabet[(v >> 12) & 63]);
        out[o++] = static_cast<char16_t>(kAlphabet[(v >> 6) & 63]);
        out[o++] = static_cast<char16_t>(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        out[o++] = static_cast<char16_t>(kAlphabet[v >> 18]);
        out[o++] = static_cast<char16_t>(kAlphabet[(v >> 12) & 63]);
        if (rest == 2) out[o] = static_cast<char16_t>(kAlphabet[(v >> 6) & 63]);
    }
    return out;
}

void base64_decode_utf16(std::u16string_view text, std::vector<unsigned char>& out) {
    out.clear();
    if (text.size() % 4 != 0)
        throw std::invalid_argument("not Base64: the length " + std::to_string(text.size()) +
                                    " is not a multiple of 4");
    if (text.empty()) return;
    std::size_t pads = 0;
    if (text.back() == u'=') pads = text[text.size() - 2] == u'=' ? 2 : 1;
    out.resize(text.size() / 4 * 3 - pads);
    const std::size_t full = text.size() - (pads > 0 ? 4 : 0);  // groups without padding
    std::size_t o = 0;
    for (std::size_t i = 0; i < full; i += 4) {
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const std::uint8_t s = sextet(text[i + j]);
            if (s == kPad) fault(i + j, "padding before the end");
            if (s == kInvalid) fault(i + j, "a character outside the alphabet");
            v = v << 6 | s;
        }
        out[o++] = static_cast<unsigned char>(v >> 16);
        out[o++] = static_cast<unsigned char>(v >> 8);
        out[o++] = static_cast<unsigned char>(v);
    }
    if (pads == 0) return;
    const std::size_t i = full;
    std::uint32_t v = 0;
    for (std::size_t j = 0; j < 4 - pads; ++j) {
        const std::uint8_t s = sextet(text[i + j]);
        if (s == kPad) fault(i + j, "padding before the end");
        if (s == kInvalid) fault(i + j, "a character outside the alphabet");
        v = v << 6 | s;
    }
    v <<= 6 * pads;
    out[o++] = static_cast<unsigned char>(v >> 16);
    if (pads == 1) out[o] = static_cast<unsigned char>(v >> 8);
}

}  // namespace korvex
