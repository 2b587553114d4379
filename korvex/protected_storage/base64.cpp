#include "korvex/protected_storage/base64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVEX_BASE64_SSSE3 1
#endif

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

// Units above 255 read the entry of 255, which is kFault like theirs; min() keeps this branch-free.
std::uint32_t place(const std::array<std::uint32_t, 256>& table, char16_t c) { return table[c < 255 ? c : 255]; }

// Names the first fault in text[from, from + count): called once a group is known to hold one.
[[noreturn]] void fault(std::u16string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] == u'=')
            throw std::invalid_argument("not Base64: padding before the end, at position " + std::to_string(i));
        if (place(kPlace3, text[i]) == kFault)
            throw std::invalid_argument("not Base64: a character outside the alphabet at position " + std::to_string(i));
    }
    throw std::logic_error("base64_decode_utf16: fault() called on a valid group");
}

#if KORVEX_BASE64_SSSE3
// Sixteen characters at a time where the processor has SSSE3 (every x86-64 made since about 2008;
// others take the loop below alone). Each block gives exactly the bytes of the scalar loop, and a
// block that holds anything outside the alphabet is left to the scalar loop, which names the first
// fault. (The encoder is the host's, core/base64.cpp.)
bool has_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}

/// Decodes whole blocks of 16 characters while 16 bytes can be written and the block is all
/// Base64 letters; returns the characters decoded.
__attribute__((target("ssse3"))) std::size_t decode_blocks(const char16_t* in, std::size_t size, unsigned char* out,
                                                           std::size_t room) {
    std::size_t done = 0;
    for (std::size_t written = 0; done + 16 <= size && written + 16 <= room; done += 16, written += 12) {
        // Units above 255 saturate to 255 (or 0 from 0x8000 on), neither of them a letter.
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 8));
        const __m128i c = _mm_packus_epi16(lo, hi);
        // Signed compares: bytes from 128 on are negative and fall in no range.
        const __m128i upper =
            _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('A' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('Z' + 1), c));
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), c));
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), c));
        const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
        const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
        const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(_mm_or_si128(digit, plus), slash));
        if (_mm_movemask_epi8(valid) != 0xFFFF) break;
        const __m128i shift = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi8(-'A')), _mm_and_si128(lower, _mm_set1_epi8(26 - 'a'))),
            _mm_or_si128(
                _mm_and_si128(digit, _mm_set1_epi8(52 - '0')),
                _mm_or_si128(_mm_and_si128(plus, _mm_set1_epi8(62 - '+')), _mm_and_si128(slash, _mm_set1_epi8(63 - '/')))));
        const __m128i sextets = _mm_add_epi8(c, shift);
        // Pairs of sextets into 12 bits, pairs of those into the 24 bits of each group, then the
        // three bytes of each group in order.
        const __m128i pairs = _mm_maddubs_epi16(sextets, _mm_set1_epi32(0x01400140));
        const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        const __m128i bytes =
            _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), bytes);
    }
    return done;
}
#endif
}  // namespace

void base64_decode_utf16(std::u16string_view text, std::vector<unsigned char>& out) {
    out.clear();
    if (text.size() % 4 != 0)
        throw std::invalid_argument("not Base64: the length " + std::to_string(text.size()) + " is not a multiple of 4");
    if (text.empty()) return;
    std::size_t pads = 0;
    if (text.back() == u'=') pads = text[text.size() - 2] == u'=' ? 2 : 1;
    out.resize(text.size() / 4 * 3 - pads);
    const std::size_t full = text.size() - (pads > 0 ? 4 : 0);  // groups without padding
    const char16_t* in = text.data();
    unsigned char* o = out.data();
    std::size_t i = 0;
#if KORVEX_BASE64_SSSE3
    if (has_ssse3()) {
        i = decode_blocks(in, full, o, out.size());
        in += i;
        o += i / 4 * 3;
    }
#endif
    for (; i < full; i += 4, in += 4, o += 3) {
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
    const std::uint32_t v = place(kPlace0, in[0]) | place(kPlace1, in[1]) | (pads == 1 ? place(kPlace2, in[2]) : 0);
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
