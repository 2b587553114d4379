#include "korvex/host/core/base64.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVEX_BASE64_SSSE3 1
#endif

namespace korvex {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two letters of every 12-bit half of a group, so that a group of three bytes is two lookups.
template <class Char>
constexpr std::array<std::array<Char, 2>, 4096> make_pairs() {
    std::array<std::array<Char, 2>, 4096> t{};
    for (std::size_t i = 0; i < 4096; ++i)
        t[i] = {static_cast<Char>(kAlphabet[i >> 6]), static_cast<Char>(kAlphabet[i & 63])};
    return t;
}
template <class Char>
constexpr std::array<std::array<Char, 2>, 4096> kPairs = make_pairs<Char>();

#if KORVEX_BASE64_SSSE3
// Sixteen characters at a time where the processor has SSSE3 (every x86-64 made since about 2008;
// others take the loop below alone); each block gives exactly the characters of the loop.
bool has_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}

/// Encodes whole blocks of 12 bytes while 16 can be read; returns the bytes encoded.
template <class Char>
__attribute__((target("ssse3"))) std::size_t encode_blocks(const unsigned char* in, std::size_t size, Char* out) {
    std::size_t done = 0;
    [[maybe_unused]] const __m128i zero = _mm_setzero_si128();
    for (; done + 16 <= size; done += 12, out += 16) {
        // Each 32-bit lane gets the bytes b1 b0 b2 b1 of its group, from which multiplies move
        // the four sextets into the four bytes of the lane.
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        v = _mm_shuffle_epi8(v, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
        const __m128i t0 = _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i t1 = _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i sextets = _mm_or_si128(t0, t1);
        // The letter of each sextet: an offset chosen by its range (A-Z, a-z, 0-9, +, /).
        __m128i range = _mm_subs_epu8(sextets, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), sextets), _mm_set1_epi8(13)));
        const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                              '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
        const __m128i letters = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), sextets);
        if constexpr (sizeof(Char) == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), letters);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(letters, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(letters, zero));
        }
    }
    return done;
}

#endif

template <class Char>
std::basic_string<Char> encode(std::span<const unsigned char> bytes) {
    const auto& pairs = kPairs<Char>;
    std::basic_string<Char> out((bytes.size() + 2) / 3 * 4, static_cast<Char>('='));
    Char* o = out.data();
    const unsigned char* in = bytes.data();
    std::size_t groups = bytes.size() / 3;
#if KORVEX_BASE64_SSSE3
    if (has_ssse3()) {
        const std::size_t done = encode_blocks(in, bytes.size(), o);
        in += done;
        o += done / 3 * 4;
        groups -= done / 3;
    }
#endif
    for (std::size_t g = 0; g < groups; ++g, in += 3, o += 4) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        std::memcpy(o, pairs[v >> 12].data(), 2 * sizeof(Char));
        std::memcpy(o + 2, pairs[v & 4095].data(), 2 * sizeof(Char));
    }
    const std::size_t rest = static_cast<std::size_t>(bytes.data() + bytes.size() - in);
    if (rest > 0) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
        std::memcpy(o, pairs[v >> 12].data(), 2 * sizeof(Char));
        if (rest == 2) o[2] = pairs[v & 4095][0];
    }
    return out;
}

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes) { return encode<char>(bytes); }

std::string base64_encode(std::string_view bytes) {
    return encode<char>({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

std::u16string base64_encode_utf16(std::span<const unsigned char> bytes) { return encode<char16_t>(bytes); }

}  // namespace korvex
