#include "korvex/protected_storage/base64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvex {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t kFault = 1u << 24;  // above any 24-bit group

// Decoding: for each of the four places in a group, the sextet of every code unit below 256
// already shifted into place, or kFault for '=' and every character outside the alphabet. The OR
// of a group's four entries is its 24 bits, with kFault set when any of them is not a sextet.
constexpr std::array<std::uint32_t, 256> make_place(int shift) {
    std::array<std::uint32_t, 256> t{};
    for (auto& v : t) v = kFault;
    for (std::uint32_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
    return t;
}
constexpr std::array<std::uint32_t, 256> kPlace0 = make_place(18);
constexpr std::array<std::uint32_t, 256> kPlace1 = make_place(12);
constexpr std::array<std::uint32_t, 256> kPlace2 = make_place(6);
constexpr std::array<std::uint32_t, 256> kPlace3 = make_place(0);

// Encoding: the two letters of every 12-bit half of a group.
constexpr std::array<std::array<char16_t, 2>, 4096> make_pairs() {
    std::array<std::array<char16_t, 2>, 4096> t{};
    for (std::size_t i = 0; i < 4096; ++i)
        t[i] = {static_cast<char16_t>(kAlphabet[i >> 6]), static_cast<char16_t>(kAlphabet[i & 63])};
    return t;
}
constexpr std::array<std::array<char16_t, 2>, 4096> kPairs = make_pairs();

// Units above 255 read the entry of 255, which is kFault like theirs; min() keeps this branch-free.
std::uint32_t place(const std::array<std::uint32_t, 256>& table, char16_t c) {
    return table[c < 255 ? c : 255];
}

// Names the first fault in text[from, from + count): called once a group is known to hold one.
[[noreturn]] void fault(std::u16string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] == u'=')
            throw std::invalid_argument("not Base64: padding before the end, at position " + std::to_string(i));
        if (place(kPlace3, text[i]) == kFault)
            throw std::invalid_argument("not Base64: a character outside the alphabet at position " +
                                        std::to_string(i));
    }
    throw std::logic_error("base64_decode_utf16: fault() called on a valid group");
}
}  // namespace

std::u16string base64_encode_utf16(std::span<const unsigned char> bytes) {
    std::u16string out((bytes.size() + 2) / 3 * 4, u'=');
    char16_t* o = out.data();
    const unsigned char* in = bytes.data();
    const std::size_t groups = bytes.size() / 3;
    for (std::size_t g = 0; g < groups; ++g, in += 3, o += 4) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        std::memcpy(o, kPairs[v >> 12].data(), 4);
        std::memcpy(o + 2, kPairs[v & 4095].data(), 4);
    }
    const std::size_t rest = bytes.size() - groups * 3;
    if (rest > 0) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
        std::memcpy(o, kPairs[v >> 12].data(), 4);
        if (rest == 2) o[2] = kPairs[v & 4095][0];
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
    const char16_t* in = text.data();
    unsigned char* o = out.data();
    for (std::size_t i = 0; i < full; i += 4, in += 4, o += 3) {
        const std::uint32_t a = in[0];
        const std::uint32_t b = in[1];
        const std::uint32_t c = in[2];
        const std::uint32_t d = in[3];
        if ((a | b | c | d) > 255) fault(text, i, 4);
        const std::uint32_t v = kPlace0[a] | kPlace1[b] | kPlace2[c] | kPlace3[d];
        if (v >= kFault) fault(text, i, 4);
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    if (pads == 0) return;
    const std::uint32_t v =
        place(kPlace0, in[0]) | place(kPlace1, in[1]) | (pads == 1 ? place(kPlace2, in[2]) : 0);
    if (v >= kFault) fault(text, full, 4 - pads);
    o[0] = static_cast<unsigned char>(v >> 16);
    if (pads == 1) o[1] = static_cast<unsigned char>(v >> 8);
}

std::optional<Base64Fault> base64_fault(std::string_view text) {
    // One or two '=' may end the text; any other '=' is padding before the end.
    std::size_t pads = 0;
    while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=') ++pads;
    // A group of four holds at least two sextets: "Q===" and "====" pad too early.
    if (pads > 0 && text.size() % 4 == 0 && text.size() >= 4) {
        const std::size_t group = text.size() - 4;
        for (std::size_t i = group; i < group + 2; ++i)
            if (text[i] == '=') return Base64Fault{i, "padding before the end"};
    }
    const std::size_t body = text.size() - pads;
    for (std::size_t i = 0; i < body; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '=') return Base64Fault{i, "padding before the end"};
        if (kPlace3[c] == kFault) return Base64Fault{i, "a character outside the alphabet"};
    }
    if (text.size() % 4 != 0) return Base64Fault{text.size(), "a length that is not a multiple of 4"};
    return std::nullopt;
}

}  // namespace korvex
