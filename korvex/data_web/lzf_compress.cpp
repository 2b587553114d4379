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

/// A word loaded in native order, as the rolling value holds those bytes: the first one on top.
inline std::uint32_t to_be32(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little)
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    else return v;
}

/// The 4 bytes at `p` as the rolling value holds them: p[0] in the top byte.
inline std::uint32_t load_be32(const std::uint8_t* p) { return to_be32(load32(p)); }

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
    const std::uint32_t far =
        static_cast<std::uint32_t>(reference <= 0) | static_cast<std::uint32_t>(off >= std::int64_t{LZF_Compress::MAX_OFF});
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

/// Input bytes the fast part keeps after its last position: a match of MAX_REF bytes and the 8-byte
/// compares that end it.
constexpr std::int64_t kFastTail = LZF_Compress::MAX_REF + 16;
/// Output bytes the fast part keeps free: a pending run written as 32 bytes after its control byte,
/// then a back-reference of up to 3 bytes.
constexpr std::int64_t kFastRoom = 1 + LZF_Compress::MAX_LIT + 3;

/// Nonzero when bytes 1 to 3 of the word at `a` differ from those of `word` (a native load).
inline std::uint32_t differ_after_first(const std::uint8_t* a, std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) return (load32(a) ^ word) >> 8;
    else return (load32(a) ^ word) << 8;
}

/// match_length with maxlen MAX_REF, where the input holds MAX_REF + 8 more bytes past `b`: word
/// compares with no bound test per word, the result capped at the end.
inline std::int64_t match_length_full(const std::uint8_t* a, const std::uint8_t* b) {
    if constexpr (std::endian::native == std::endian::little) {
        std::int64_t len = 3;
        for (;;) {
            const std::uint64_t diff = load64(a + len) ^ load64(b + len);
            if (diff != 0) {
                len += std::countr_zero(diff) / 8;
                break;
            }
            len += 8;
            if (len >= LZF_Compress::MAX_REF) break;
        }
        return std::min<std::int64_t>(len, LZF_Compress::MAX_REF);
    } else {
        return match_length(a, b, LZF_Compress::MAX_REF);
    }
}

/// The main loop for positions 1 <= iidx < end (end <= n - kFastTail) while oidx < out_limit
/// (out_limit = output length - kFastRoom): the same steps, table accesses and bytes, without the
/// tests that hold there. kNearStart: positions up to MAX_OFF, where slot 0 must be told apart.
/// Returns with iidx >= end or oidx >= out_limit; anchor is the start of the pending literal run.
template <bool kNearStart>
inline void fast_part(const std::uint8_t* in, std::uint8_t* out, std::int64_t* table, std::int64_t end,
                      std::int64_t out_limit, std::int64_t& iidx_io, std::int64_t& oidx_io, std::int64_t& anchor_io) {
    constexpr std::int64_t kMaxLit = LZF_Compress::MAX_LIT;
    std::int64_t iidx = iidx_io, oidx = oidx_io, anchor = anchor_io;
    // The next test of the literal path: the end of the part or a full run, whichever comes first.
    std::int64_t stop = std::min(end, anchor + kMaxLit);
    // The rolling value at iidx is the 4 bytes from iidx - 1, loaded as one word; the same word
    // gives the 3 bytes that a match must share.
    std::uint32_t word = load32(in + iidx - 1);
    std::uint32_t slot = hash_slot(to_be32(word));
    std::int64_t reference = table[slot];
    for (;;) {
        // The next position's slot and entry, read right after this position's write (as the next
        // step would read it): a literal, the common case, then finds both ready.
        const std::uint32_t next_word = load32(in + iidx);
        const std::uint32_t next_slot = hash_slot(to_be32(next_word));
        table[slot] = iidx;
        const std::int64_t next_reference = table[next_slot];
        // All ones when the reference is more than MAX_OFF bytes back, else 0. The outcome is hard
        // to predict, so nothing branches on it before the byte compare: an unreachable reference
        // is replaced by the position itself, whose load does not miss the cache.
        std::int64_t far = (reference - (iidx - std::int64_t{LZF_Compress::MAX_OFF})) >> 63;
        if constexpr (kNearStart) far |= (reference - 1) >> 63;
        const std::int64_t probe = reference ^ ((reference ^ iidx) & far);
        if ((differ_after_first(in + probe - 1, word) | static_cast<std::uint32_t>(far)) == 0) {
            const std::int64_t off = iidx - reference - 1;
            const std::int64_t len = match_length_full(in + reference, in + iidx);
            // The pending run (possibly empty) as its control byte and 32 bytes; an empty run's
            // bytes are overwritten by the reference.
            const std::int64_t lit = iidx - anchor;
            out[oidx] = static_cast<std::uint8_t>(lit - 1);
            std::memcpy(out + oidx + 1, in + anchor, kMaxLit);
            oidx += lit + (lit != 0);
            // Short or long form without a branch: the length byte of the long form is overwritten
            // by the distance byte in the short one.
            const std::int64_t field = len - 2;
            const std::int64_t is_long = field >= 7;
            out[oidx] = static_cast<std::uint8_t>((off >> 8) + (std::min<std::int64_t>(field, 7) << 5));
            out[oidx + 1] = static_cast<std::uint8_t>(field - 7);
            out[oidx + 1 + is_long] = static_cast<std::uint8_t>(off & 0xFF);
            oidx += 2 + is_long;

            const std::int64_t p = iidx + len - 2;
            table[hash_slot(load_be32(in + p - 1) & 0x00FFFFFFu)] = p;
            table[hash_slot(load_be32(in + p))] = p + 1;

            iidx += len;
            anchor = iidx;
            if (iidx >= end || oidx >= out_limit) break;
            stop = std::min(end, anchor + kMaxLit);
            // The entry is read after the re-seeding writes, as the next step reads it.
            word = load32(in + iidx - 1);
            slot = hash_slot(to_be32(word));
            reference = table[slot];
            continue;
        }
        word = next_word;
        slot = next_slot;
        reference = next_reference;
        if (++iidx == stop) {
            if (iidx - anchor == kMaxLit) {
                out[oidx] = kMaxLit - 1;
                std::memcpy(out + oidx + 1, in + anchor, kMaxLit);
                oidx += 1 + kMaxLit;
                anchor = iidx;
                if (oidx >= out_limit) break;
            }
            if (iidx >= end) break;
            stop = std::min(end, anchor + kMaxLit);
        }
    }
    iidx_io = iidx;
    oidx_io = oidx;
    anchor_io = anchor;
}

/// Positions iidx to n - 1 with every test: the last ones of the input, and those of an output close
/// to full. Returns the length of the whole stream, or 0 when it does not fit out_len bytes.
inline std::int64_t slow_part(const std::uint8_t* in, std::int64_t n, std::uint8_t* out, std::int64_t out_len,
                              std::int64_t* table, std::int64_t iidx, std::int64_t oidx, std::int64_t anchor) {
    constexpr std::int64_t MAX_LIT = LZF_Compress::MAX_LIT;
    constexpr std::int64_t MAX_REF = LZF_Compress::MAX_REF;
    // The rolling value is rebuilt from the input: a step shifts in one byte, so the 3 before it.
    std::int64_t lit = iidx - anchor;
    std::uint32_t hval = 0;
    if (iidx < n - 2) hval = (std::uint32_t{in[iidx - 1]} << 16) | (std::uint32_t{in[iidx]} << 8) | in[iidx + 1];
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
                    else std::memcpy(out + oidx, in + iidx - lit, static_cast<std::size_t>(lit));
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
    return oidx;
}

}  // namespace

std::int64_t* LZF_Compress::HashTable() {
    static thread_local const std::unique_ptr<std::int64_t[]> table = std::make_unique<std::int64_t[]>(HSIZE);
    return table.get();
}

std::vector<std::uint8_t> LZF_Compress::Compress(std::span<const std::uint8_t> inputBytes) {
    if (inputBytes.size() < 2)
        throw std::out_of_range("LZF compression needs at least 2 input bytes, got " + std::to_string(inputBytes.size()));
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
        throw std::length_error("LZF compression works on spans of at most " + std::to_string(kMaxSpan) + " bytes; got " +
                                std::to_string(input.size()) + " in and " + std::to_string(output.size()) + " out");

    std::int64_t* const table = HashTable();
    std::fill_n(table, HSIZE, std::int64_t{0});

    const std::uint8_t* const in = input.data();
    std::uint8_t* const out = output.data();
    const auto n = static_cast<std::int64_t>(input.size());
    const auto out_len = static_cast<std::int64_t>(output.size());
    // Position 0 is always a literal, and what it stores in the table is 0, which the cleared
    // table already holds; so every path starts at position 1 with one pending literal.
    std::int64_t iidx = 1;
    std::int64_t oidx = 0;
    std::int64_t anchor = 0;  // start of the pending literal run

    // Fast part: positions far enough from the end that a match of MAX_REF bytes and the word
    // compares past it stay inside the input, and an output with room for the most written at once
    // (a pending run copied as 32 bytes with its control byte, then a 3-byte reference). There every
    // bound and output-space test holds, so none is made. Up to position MAX_OFF a distance in reach
    // does not rule out the empty slot 0; from there on it does, so that test is left out.
    const std::int64_t fast_end = n - kFastTail;
    const std::int64_t out_limit = out_len - kFastRoom;
    const std::int64_t early_end = std::min<std::int64_t>(fast_end, MAX_OFF + 1);
    if (iidx < early_end && oidx < out_limit) fast_part<true>(in, out, table, early_end, out_limit, iidx, oidx, anchor);
    if (iidx >= MAX_OFF + 1 && iidx < fast_end && oidx < out_limit)
        fast_part<false>(in, out, table, fast_end, out_limit, iidx, oidx, anchor);

    // The rest, with every test: the last positions, and an output close to full.
    oidx = slow_part(in, n, out, out_len, table, iidx, oidx, anchor);
    return static_cast<std::uint32_t>(oidx);
}

std::uint64_t LZF_Compress::compress_stream(Source& source, Sink& sink) {
    // The input lives in one buffer: the bytes that back-references may still reach and the pending
    // literal run (kKeep before the position), then up to kPiece newly read ones. When the fast part
    // reaches the end of what was read, the buffer slides down by whole bytes and every position,
    // the table's included, moves with it; a table entry that falls below 0 lies out of reach, as
    // it did before, so the steps and the bytes are those of lzf_compress on the whole input.
    constexpr std::int64_t kKeep = MAX_OFF + 64;
    constexpr std::int64_t kPiece = std::int64_t{1} << 20;
    constexpr std::int64_t kOutPiece = std::int64_t{1} << 18;
    // Room for the most that the slow part writes at the end: its positions as literals and a
    // pending run, with some to spare.
    constexpr std::int64_t kTailRoom = 2 * (kFastTail + LZF_Compress::MAX_REF) + 64;
    const auto in_buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(kKeep + kPiece));
    const auto out_buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(kOutPiece));
    std::uint8_t* const in = in_buf.get();
    std::uint8_t* const out = out_buf.get();

    std::int64_t n = 0;  // bytes in the buffer
    bool at_end = false;
    std::uint64_t base = 0;  // input position of in[0]
    const auto fill = [&] {
        while (!at_end && n < kKeep + kPiece) {
            const std::size_t got = source.read(in + n, static_cast<std::size_t>(kKeep + kPiece - n));
            if (got == 0) at_end = true;
            n += static_cast<std::int64_t>(got);
        }
    };
    fill();
    if (n < 2) throw std::out_of_range("LZF compression needs at least 2 input bytes, got " + std::to_string(n));

    std::int64_t* const table = HashTable();
    std::fill_n(table, HSIZE, std::int64_t{0});
    std::uint64_t written = 0;
    const auto flush = [&](std::int64_t& oidx) {
        sink.write({out, static_cast<std::size_t>(oidx)});
        written += static_cast<std::uint64_t>(oidx);
        oidx = 0;
    };

    std::int64_t iidx = 1;
    std::int64_t oidx = 0;
    std::int64_t anchor = 0;
    const std::int64_t out_limit = kOutPiece - kFastRoom;
    for (;;) {
        const std::int64_t fast_end = n - kFastTail;
        // The same parts as lzf_compress, an output piece at a time: near the start (only before the
        // first slide), then the rest of what was read.
        for (;;) {
            const std::int64_t early_end = std::min<std::int64_t>(fast_end, MAX_OFF + 1);
            if (base == 0 && iidx < early_end) fast_part<true>(in, out, table, early_end, out_limit, iidx, oidx, anchor);
            else if (iidx >= MAX_OFF + 1 && iidx < fast_end)
                fast_part<false>(in, out, table, fast_end, out_limit, iidx, oidx, anchor);
            if (oidx >= out_limit) {
                flush(oidx);
                continue;
            }
            if (iidx < fast_end) continue;
            break;
        }
        if (at_end) break;
        // Slide: keep kKeep bytes before the position, read more behind them.
        const std::int64_t shift = iidx - kKeep;
        std::memmove(in, in + shift, static_cast<std::size_t>(n - shift));
        n -= shift;
        iidx -= shift;
        anchor -= shift;
        base += static_cast<std::uint64_t>(shift);
        for (std::uint32_t i = 0; i < HSIZE; ++i) table[i] -= shift;
        fill();
    }

    if (kOutPiece - oidx < kTailRoom) flush(oidx);
    oidx = slow_part(in, n, out, kOutPiece, table, iidx, oidx, anchor);
    flush(oidx);
    return written;
}

}  // namespace korvex
