#include "korvex/data_web/lzf_compress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvex {

namespace {

constexpr std::int64_t kMaxSpan = std::numeric_limits<std::int32_t>::max();

/// The slot of a rolling value. The shift count depends on the value itself (taken modulo 32), which
/// fixes which matches are found; a fixed shift would give other, equally valid, streams.
inline std::uint32_t hash_slot(std::uint32_t h) {
    const std::uint32_t shift = (24u - LZF_Compress::HLOG - 5u * h) & 31u;
    return ((h ^ (h << 5)) >> shift) & (LZF_Compress::HSIZE - 1);
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// Whether `reference` is a match source for `iidx`: not the empty slot 0, within MAX_OFF, and
/// starting with the same 3 bytes (a fourth byte at both may be read). Computed without branches:
/// the outcome is hard to predict, and a reference out of reach is replaced by a near position so
/// that its load does not miss the cache.
inline bool candidate(const std::uint8_t* in, std::int64_t reference, std::int64_t iidx, std::int64_t off) {
    const std::uint32_t far = static_cast<std::uint32_t>(reference <= 0) |
                              static_cast<std::uint32_t>(off >= std::int64_t{LZF_Compress::MAX_OFF});
    const std::int64_t probe = reference ^ ((reference ^ iidx) & -static_cast<std::int64_t>(far));
    std::uint32_t differ;
    if constexpr (std::endian::native == std::endian::little)
        differ = (load32(in + probe) ^ load32(in + iidx)) & 0x00FFFFFFu;
    else
        differ = static_cast<std::uint32_t>(in[probe] != in[iidx]) | (in[probe + 1] != in[iidx + 1]) |
                 (in[probe + 2] != in[iidx + 2]);
    return (differ | far) == 0;
}

/// Length of the match of `a` and `b` that is known to hold 3 bytes, at most `maxlen`; compares a
/// word at a time where the hardware order lets the first differing byte be found from the low bits.
inline std::int64_t match_length(const std::uint8_t* a, const std::uint8_t* b, std::int64_t maxlen) {
    std::int64_t len = 3;
    if constexpr (std::endian::native == std::endian::little) {
        while (len + 8 <= maxlen) {
            const std::uint64_t diff = load64(a + len) ^ load64(b + len);
            if (diff != 0) return len + std::countr_zero(diff) / 8;
            len += 8;
        }
    }
    while (len < maxlen && a[len] == b[len]) ++len;
    return len;
}

}  // namespace

std::int64_t* LZF_Compress::HashTable() {
    static const std::unique_ptr<std::int64_t[]> table = std::make_unique<std::int64_t[]>(HSIZE);
    return table.get();
}

std::vector<std::uint8_t> LZF_Compress::Compress(std::span<const std::uint8_t> inputBytes) {
    if (inputBytes.size() < 2)
        throw std::out_of_range("LZF compression needs at least 2 input bytes, got " +
                                std::to_string(inputBytes.size()));
    if (inputBytes.size() > kMaxInput)
        throw std::length_error("LZF compression takes at most " + std::to_string(kMaxInput) + " bytes, got " +
                                std::to_string(inputBytes.size()));
    // For 2 bytes or more the worst case fits twice the input; the doubling stays for completeness.
    std::int64_t size = 2 * static_cast<std::int64_t>(inputBytes.size());
    for (;;) {
        const auto work = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
        const std::uint32_t written = lzf_compress(inputBytes, {work.get(), static_cast<std::size_t>(size)});
        if (written != 0) return {work.get(), work.get() + written};
        if (2 * size > kMaxSpan)
            throw std::length_error("LZF compression of " + std::to_string(inputBytes.size()) +
                                    " bytes needs a buffer beyond 32-bit sizes");
        size *= 2;
    }
}

std::uint32_t LZF_Compress::lzf_compress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    if (input.size() < 2)
        throw std::out_of_range("LZF compression needs at least 2 input bytes, got " + std::to_string(input.size()));
    if (input.size() > static_cast<std::size_t>(kMaxSpan) || output.size() > static_cast<std::size_t>(kMaxSpan))
        throw std::length_error("LZF compression works on spans of at most " + std::to_string(kMaxSpan) +
                                " bytes; got " + std::to_string(input.size()) + " in and " +
                                std::to_string(output.size()) + " out");

    std::int64_t* const table = HashTable();
    std::fill_n(table, HSIZE, std::int64_t{0});

    const std::uint8_t* const in = input.data();
    std::uint8_t* const out = output.data();
    const auto n = static_cast<std::int64_t>(input.size());
    const auto out_len = static_cast<std::int64_t>(output.size());
    std::int64_t iidx = 0;
    std::int64_t oidx = 0;
    std::int64_t lit = 0;
    std::uint32_t hval = (std::uint32_t{in[0]} << 8) | in[1];

    for (;;) {
        if (iidx < n - 2) {
            hval = (hval << 8) | in[iidx + 2];
            const std::uint32_t slot = hash_slot(hval);
            const std::int64_t reference = table[slot];
            table[slot] = iidx;
            const std::int64_t off = iidx - reference - 1;
            // Slot 0 counts as empty; iidx + 4 < n also keeps the 4-byte loads inside the input. The
            // other tests are combined without branches: their outcomes are hard to predict.
            if (iidx + 4 < n && candidate(in, reference, iidx, off)) {
                const std::int64_t maxlen = std::min<std::int64_t>(n - iidx - 2, MAX_REF);
                if (oidx + lit + 4 >= out_len) return 0;
                const std::int64_t len = match_length(in + reference, in + iidx, maxlen);

                if (lit > 0) {
                    out[oidx++] = static_cast<std::uint8_t>(lit - 1);
                    // A pending run is under 32 bytes: copy 32 where both buffers have room, as one
                    // fixed-size move instead of a call; the bytes past the run are overwritten later
                    // or lie past the result.
                    if (out_len - oidx >= MAX_LIT && n - (iidx - lit) >= MAX_LIT)
                        std::memcpy(out + oidx, in + iidx - lit, MAX_LIT);
                    else
                        std::memcpy(out + oidx, in + iidx - lit, static_cast<std::size_t>(lit));
                    oidx += lit;
                }
                const std::int64_t field = len - 2;
                if (field < 7) {
                    out[oidx++] = static_cast<std::uint8_t>((off >> 8) + (field << 5));
                } else {
                    out[oidx++] = static_cast<std::uint8_t>((off >> 8) + (7 << 5));
                    out[oidx++] = static_cast<std::uint8_t>(field - 7);
                }
                out[oidx++] = static_cast<std::uint8_t>(off & 0xFF);

                const std::int64_t p = iidx + len - 2;
                hval = (std::uint32_t{in[p]} << 16) | (std::uint32_t{in[p + 1]} << 8) | in[p + 2];
                table[hash_slot(hval)] = p;
                hval = (hval << 8) | in[p + 3];
                table[hash_slot(hval)] = p + 1;

                iidx += len;
                lit = 0;
                continue;
            }
        } else if (iidx == n) {
            break;
        }

        ++lit;
        ++iidx;
        if (lit == MAX_LIT) {
            if (oidx + 1 + MAX_LIT >= out_len) return 0;
            out[oidx++] = MAX_LIT - 1;
            std::memcpy(out + oidx, in + iidx - MAX_LIT, MAX_LIT);
            oidx += MAX_LIT;
            lit = 0;
        }
    }

    if (lit > 0) {
        if (oidx + lit + 1 >= out_len) return 0;
        out[oidx++] = static_cast<std::uint8_t>(lit - 1);
        std::memcpy(out + oidx, in + iidx - lit, static_cast<std::size_t>(lit));
        oidx += lit;
    }
    return static_cast<std::uint32_t>(oidx);
}

}  // namespace korvex
