// Feeds arbitrary bytes to the LZF decoder (both forms, and the sizing pass) and to the compressor.
// Checks: nothing crashes or reads or writes out of bounds; a successful decode's size is the
// measured one; the low-level form agrees with the convenience one in a small buffer; a decode
// into buffers of several sizes ends exactly as a plain byte-by-byte reading of the format does
// (outcome, bytes written, token offset) and writes the same bytes; the
// compressor writes exactly the bytes of a plain byte-by-byte reading of its algorithm (also into a
// buffer that is too small), and its stream decodes back to the input.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "korvex/data_web/lzf_compress.h"
#include "korvex/data_web/lzf_decompress.h"

namespace {

using korvex::LZF_Compress;
using korvex::LZF_Decompress;
using Bytes = std::vector<std::uint8_t>;

void check(bool ok) {
    if (!ok) std::abort();
}

/// The compressor's algorithm step by step with byte loops and no shortcuts, as the reference.
std::uint32_t plain_compress(const Bytes& in, std::uint8_t* out, std::int64_t out_len) {
    static std::vector<std::int64_t> table(LZF_Compress::HSIZE);
    std::fill(table.begin(), table.end(), 0);
    const auto hash = [](std::uint32_t h) {
        return ((h ^ (h << 5)) >> ((24u - LZF_Compress::HLOG - 5u * h) & 31u)) & (LZF_Compress::HSIZE - 1);
    };
    const auto n = static_cast<std::int64_t>(in.size());
    std::int64_t iidx = 0, oidx = 0, lit = 0;
    std::uint32_t hval = (std::uint32_t{in[0]} << 8) | in[1];
    for (;;) {
        if (iidx < n - 2) {
            hval = (hval << 8) | in[iidx + 2];
            const std::uint32_t slot = hash(hval);
            const std::int64_t ref = table[slot];
            table[slot] = iidx;
            const std::int64_t off = iidx - ref - 1;
            if (off < LZF_Compress::MAX_OFF && iidx + 4 < n && ref > 0 && in[ref] == in[iidx] &&
                in[ref + 1] == in[iidx + 1] && in[ref + 2] == in[iidx + 2]) {
                std::int64_t maxlen = n - iidx - 2;
                if (maxlen > LZF_Compress::MAX_REF) maxlen = LZF_Compress::MAX_REF;
                if (oidx + lit + 4 >= out_len) return 0;
                std::int64_t len = 3;
                while (len < maxlen && in[ref + len] == in[iidx + len]) ++len;
                if (lit > 0) {
                    out[oidx++] = static_cast<std::uint8_t>(lit - 1);
                    for (std::int64_t i = iidx - lit; i < iidx; ++i) out[oidx++] = in[i];
                }
                const std::int64_t l = len - 2;
                if (l < 7) {
                    out[oidx++] = static_cast<std::uint8_t>((off >> 8) + (l << 5));
                } else {
                    out[oidx++] = static_cast<std::uint8_t>((off >> 8) + (7 << 5));
                    out[oidx++] = static_cast<std::uint8_t>(l - 7);
                }
                out[oidx++] = static_cast<std::uint8_t>(off & 0xFF);
                const std::int64_t p = iidx + len - 2;
                hval = (std::uint32_t{in[p]} << 16) | (std::uint32_t{in[p + 1]} << 8) | in[p + 2];
                table[hash(hval)] = p;
                hval = (hval << 8) | in[p + 3];
                table[hash(hval)] = p + 1;
                iidx += len;
                lit = 0;
                continue;
            }
        } else if (iidx == n) {
            break;
        }
        ++lit;
        ++iidx;
        if (lit == LZF_Compress::MAX_LIT) {
            if (oidx + 1 + LZF_Compress::MAX_LIT >= out_len) return 0;
            out[oidx++] = LZF_Compress::MAX_LIT - 1;
            for (std::int64_t i = iidx - lit; i < iidx; ++i) out[oidx++] = in[i];
            lit = 0;
        }
    }
    if (lit > 0) {
        if (oidx + lit + 1 >= out_len) return 0;
        out[oidx++] = static_cast<std::uint8_t>(lit - 1);
        for (std::int64_t i = iidx - lit; i < iidx; ++i) out[oidx++] = in[i];
    }
    return static_cast<std::uint32_t>(oidx);
}

/// The format read byte by byte with every check, into at most `capacity` bytes, as the reference.
LZF_Decompress::Result plain_decode(const Bytes& in, std::size_t capacity, Bytes& out) {
    using Outcome = LZF_Decompress::Outcome;
    out.clear();
    if (in.empty()) return {Outcome::truncated, 0, 0};
    std::size_t ip = 0;
    while (ip < in.size()) {
        const std::size_t token = ip, written = out.size();
        const unsigned c = in[ip++];
        if (c < 32) {
            const std::size_t count = c + 1;
            if (written + count > capacity) return {Outcome::output_too_small, written, token};
            if (count > in.size() - ip) return {Outcome::truncated, written, token};
            for (std::size_t i = 0; i < count; ++i) out.push_back(in[ip++]);
        } else {
            std::size_t len = c >> 5;
            if (len == 7) {
                if (ip == in.size()) return {Outcome::truncated, written, token};
                len += in[ip++];
            }
            if (ip == in.size()) return {Outcome::truncated, written, token};
            const std::size_t dist = ((c & 0x1Fu) << 8) + in[ip++] + 1;
            len += 2;
            if (written + len > capacity) return {Outcome::output_too_small, written, token};
            if (dist > written) return {Outcome::before_start, written, token};
            for (std::size_t i = 0; i < len; ++i) out.push_back(out[written - dist + i]);
        }
    }
    return {Outcome::ok, out.size(), 0};
}

/// decode into a heap block of exactly `capacity` bytes against the plain reading.
void check_decode(const Bytes& data, std::size_t capacity) {
    Bytes expected;
    const LZF_Decompress::Result want = plain_decode(data, capacity, expected);
    const auto buffer = std::make_unique<std::uint8_t[]>(capacity + 1);
    const LZF_Decompress::Result got = LZF_Decompress::decode(data, {buffer.get(), capacity});
    check(got.outcome == want.outcome && got.written == want.written && got.token_offset == want.token_offset);
    check(got.written == 0 || std::memcmp(buffer.get(), expected.data(), static_cast<std::size_t>(got.written)) == 0);
}

void fuzz_decoder(const Bytes& data) {
    const LZF_Decompress::Result measured = LZF_Decompress::measure(data);
    Bytes decoded;
    bool decoded_ok = false;
    try {
        decoded = LZF_Decompress::Decompress(data);
        decoded_ok = true;
    } catch (const std::out_of_range&) {
        check(data.empty());
    } catch (const std::length_error&) {
        check(measured.outcome == LZF_Decompress::Outcome::ok);
    } catch (const std::runtime_error&) {
        check(measured.outcome != LZF_Decompress::Outcome::ok);
    }
    if (decoded_ok) check(measured.outcome == LZF_Decompress::Outcome::ok && decoded.size() == measured.written);

    // Exactly the measured size (all of it, or up to the fault), and sizes that cut it short.
    const auto whole = static_cast<std::size_t>(std::min<std::uint64_t>(measured.written, 64u << 20));
    check_decode(data, whole);
    check_decode(data, whole + 300);
    if (!data.empty()) check_decode(data, whole - std::min<std::size_t>(whole, 1 + data.back() % 300));
    check_decode(data, whole / 2);

    // A small buffer of its own heap block, so that the sanitizer sees any write past it.
    constexpr std::size_t kSmall = 64;
    const auto small = std::make_unique<std::uint8_t[]>(kSmall);
    try {
        const std::uint32_t n = LZF_Decompress::lzf_decompress(data, {small.get(), kSmall});
        if (n != 0) {
            check(decoded_ok && n == decoded.size() && std::memcmp(small.get(), decoded.data(), n) == 0);
        } else if (decoded_ok) {
            check(decoded.size() > kSmall);
        }
    } catch (const std::out_of_range&) {
        check(!decoded_ok);
    }
}

void fuzz_compressor(const Bytes& data) {
    if (data.size() < 2) return;
    const Bytes stream = LZF_Compress::Compress(data);
    Bytes expected(2 * data.size());
    const std::uint32_t n = plain_compress(data, expected.data(), static_cast<std::int64_t>(expected.size()));
    check(n == stream.size() && std::memcmp(expected.data(), stream.data(), n) == 0);
    check(LZF_Decompress::Decompress(stream) == data);

    // A buffer that may be too small: the same 0 or the same bytes.
    const std::size_t tight = stream.size() - (data[0] % 4);
    const auto out = std::make_unique<std::uint8_t[]>(tight);
    const std::uint32_t got = LZF_Compress::lzf_compress(data, {out.get(), tight});
    const std::uint32_t want = plain_compress(data, expected.data(), static_cast<std::int64_t>(tight));
    check(got == want && std::memcmp(out.get(), expected.data(), got) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    fuzz_decoder(bytes);
    fuzz_compressor(bytes);
    return 0;
}
