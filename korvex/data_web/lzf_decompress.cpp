#include "korvex/data_web/lzf_decompress.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvex {

namespace {

using Outcome = LZF_Decompress::Outcome;
using Result = LZF_Decompress::Result;

// The fast loop runs while any token fits without a check: a literal reads its control byte and 32
// data bytes (and one byte must stay for the end test to be skipped); a back-reference writes up to
// 264 bytes and its chunked copy may run on to the next 16-byte boundary.
constexpr std::ptrdiff_t kFastInput = 34;
constexpr std::ptrdiff_t kFastOutput = 272;

/// Copies `len` (3 to 264) bytes from `dist` bytes back, byte by byte in effect, so that a source
/// that overlaps its destination repeats a run; may write up to 271 bytes.
inline void copy_match(std::uint8_t* op, std::size_t dist, std::size_t len) {
    const std::uint8_t* src = op - dist;
    if (dist >= 16) {
        // Each 16-byte chunk reads only bytes that earlier chunks or tokens have written. Most
        // matches are at most 32 bytes long: those take no loop.
        std::memcpy(op, src, 16);
        std::memcpy(op + 16, src + 16, 16);
        for (std::size_t i = 32; i < len; i += 16) std::memcpy(op + i, src + i, 16);
    } else if (dist >= 8) {
        for (std::size_t i = 0; i < len; i += 8) std::memcpy(op + i, src + i, 8);
    } else if (dist == 1) {
        std::memset(op, *src, len);
    } else {
        // A period of 2 to 7 bytes: an 8-byte pattern stored at a stride that is a multiple of it.
        std::uint8_t pattern[8];
        for (std::size_t i = 0; i < 8; ++i) pattern[i] = src[i % dist];
        const std::size_t stride = dist * (8 / dist);
        for (std::size_t i = 0; i < len; i += stride) std::memcpy(op + i, pattern, 8);
    }
}

/// Back-references reach at most this far back: past it from the output's start, none can reach
/// before it.
constexpr std::size_t kMaxDistance = 8192;

/// Decodes tokens with a branch on each token's form, while the token at `ip` starts before
/// `in_stop` and `op` is before `out_stop` (where any token fits without a check), and adds the
/// literal runs to `literals`. With `kChecked`, a back-reference must stay within the output from
/// `out_begin`: at one that does not, returns false with `ip` at that token.
template <bool kChecked>
[[gnu::always_inline]] inline bool branching_tokens(const std::uint8_t*& ip_io, std::uint8_t*& op_io,
                                                    const std::uint8_t* in_stop, const std::uint8_t* out_stop,
                                                    const std::uint8_t* out_begin, std::size_t& literals) {
    const std::uint8_t* ip = ip_io;
    std::uint8_t* op = op_io;
    bool ok = true;
    while (ip < in_stop && op < out_stop) {
        const unsigned c = *ip;
        if (c < 32) {
            ++literals;
            std::memcpy(op, ip + 1, 32);
            op += c + 1;
            ip += c + 2;
        } else {
            // The long form's extra length byte is taken without a branch: both bytes are there.
            const std::size_t is_long = (c >> 5) == 7;
            const std::size_t len = (c >> 5) + (ip[1] & (0u - is_long)) + 2;
            const std::size_t dist = ((c & 0x1Fu) << 8) + ip[1 + is_long] + 1;
            if (kChecked && dist > static_cast<std::size_t>(op - out_begin)) {
                ok = false;
                break;
            }
            ip += 2 + is_long;
            copy_match(op, dist, len);
            op += len;
        }
    }
    ip_io = ip;
    op_io = op;
    return ok;
}

/// Decodes tokens like branching_tokens<false>, by one path for both forms: a literal run, or a
/// back-reference from at least 8 bytes back, of up to 32 bytes is four 8-byte copies (each reads
/// only bytes written before it); the rest go to copy_match. Returns the literal runs. Where
/// short tokens of both forms alternate in no fixed order, as in executables, this is faster than
/// a branch on the form, which then mispredicts at every other token.
[[gnu::always_inline]] inline std::size_t uniform_tokens(const std::uint8_t*& ip_io, std::uint8_t*& op_io,
                                                         const std::uint8_t* in_stop, const std::uint8_t* out_stop) {
    const std::uint8_t* ip = ip_io;
    std::uint8_t* op = op_io;
    std::size_t literals = 0;
    while (ip < in_stop && op < out_stop) {
        const unsigned c = ip[0];
        const bool literal = c < 32;
        const bool is_long = c >= 224;
        const std::size_t ref_len = (c >> 5) + 2 + (is_long ? ip[1] : 0u);
        const std::size_t dist = ((c & 0x1Fu) << 8) + (is_long ? ip[2] : ip[1]) + 1;
        const std::size_t len = literal ? c + 1 : ref_len;
        const std::uint8_t* const src = literal ? ip + 1 : op - dist;
        ip += literal ? c + 2 : 2 + static_cast<std::size_t>(is_long);
        literals += literal;
        if (len <= 32 && (literal || dist >= 8)) [[likely]] {
            std::memcpy(op, src, 8);
            std::memcpy(op + 8, src + 8, 8);
            std::memcpy(op + 16, src + 16, 8);
            std::memcpy(op + 24, src + 24, 8);
        } else {
            copy_match(op, dist, len);
        }
        op += len;
    }
    ip_io = ip;
    op_io = op;
    return literals;
}

// Past the first kMaxDistance bytes of output the tokens are decoded in blocks of kBlock input
// bytes, each by the path that suits the block before: the uniform one after a block of at least
// kUniformLiterals literal runs (a literal run is mostly followed by a reference, and a reference
// as often by either form), else the branching one (text, where references mostly follow each
// other, so the branch is mostly right and the path is shorter).
constexpr std::ptrdiff_t kBlock = 2048;
constexpr std::size_t kUniformLiterals = 208;

void far_tokens(const std::uint8_t*& ip, std::uint8_t*& op, const std::uint8_t* in_stop, const std::uint8_t* out_stop) {
    bool uniform = true;
    while (ip < in_stop && op < out_stop) {
        const std::uint8_t* const block_stop = in_stop - ip > kBlock ? ip + kBlock : in_stop;
        std::size_t literals = 0;
        if (uniform) literals = uniform_tokens(ip, op, block_stop, out_stop);
        else branching_tokens<false>(ip, op, block_stop, out_stop, nullptr, literals);
        uniform = literals >= kUniformLiterals;
    }
}

/// Decodes the tokens from input offset `in_pos` (below the input's size) on, writing from output
/// offset `out_pos` on, after the `out_pos` bytes that the tokens before wrote.
Result decode_from(std::span<const std::uint8_t> input, std::size_t in_pos, std::span<std::uint8_t> output,
                   std::size_t out_pos) {
    const std::uint8_t* const in_begin = input.data();
    const std::uint8_t* const in_end = in_begin + input.size();
    std::uint8_t* const out_begin = output.data();
    std::uint8_t* const out_end = out_begin + output.size();
    const std::uint8_t* ip = in_begin + in_pos;
    std::uint8_t* op = out_begin + out_pos;
    // A token that starts before these fits without a check.
    const std::uint8_t* const in_stop = in_end - std::min<std::ptrdiff_t>(kFastInput - 1, in_end - in_begin);
    const std::uint8_t* const out_stop = out_end - std::min<std::ptrdiff_t>(kFastOutput - 1, out_end - out_begin);
    const std::uint8_t* const far = out_begin + std::min(kMaxDistance, output.size());

    for (;;) {
        std::size_t literals = 0;
        if (op < far && !branching_tokens<true>(ip, op, in_stop, std::min(out_stop, far), out_begin, literals))
            return {Outcome::before_start, static_cast<std::uint64_t>(op - out_begin),
                    static_cast<std::uint64_t>(ip - in_begin)};
        if (op >= far) far_tokens(ip, op, in_stop, out_stop);

        // Near the end of either buffer: one token with every check, in the order of the format's
        // reference decoder (output space before a cut-off literal, a cut-off reference before space).
        const auto token = static_cast<std::uint64_t>(ip - in_begin);
        const auto written = static_cast<std::uint64_t>(op - out_begin);
        const unsigned c = *ip++;
        if (c < 32) {
            const std::size_t count = c + 1;
            if (count > static_cast<std::size_t>(out_end - op)) return {Outcome::output_too_small, written, token};
            if (count > static_cast<std::size_t>(in_end - ip)) return {Outcome::truncated, written, token};
            std::memcpy(op, ip, count);
            op += count;
            ip += count;
        } else {
            std::size_t len = c >> 5;
            if (len == 7) {
                if (ip == in_end) return {Outcome::truncated, written, token};
                len += *ip++;
            }
            if (ip == in_end) return {Outcome::truncated, written, token};
            const std::size_t dist = ((c & 0x1Fu) << 8) + *ip++ + 1;
            len += 2;
            if (len > static_cast<std::size_t>(out_end - op)) return {Outcome::output_too_small, written, token};
            if (dist > written) return {Outcome::before_start, written, token};
            const std::uint8_t* const src = op - dist;
            for (std::size_t i = 0; i < len; ++i) op[i] = src[i];
            op += len;
        }
        if (ip >= in_end) return {Outcome::ok, static_cast<std::uint64_t>(op - out_begin), 0};
    }
}

/// Measures the tokens from input offset `in_pos` on, after `size` bytes that the tokens before wrote.
Result measure_from(std::span<const std::uint8_t> input, std::size_t in_pos, std::uint64_t size) {
    const std::uint8_t* const in_begin = input.data();
    const std::uint8_t* const in_end = in_begin + input.size();
    const std::uint8_t* ip = in_begin + in_pos;
    while (ip < in_end) {
        const auto token = static_cast<std::uint64_t>(ip - in_begin);
        const unsigned c = *ip++;
        if (c < 32) {
            const std::size_t count = c + 1;
            if (count > static_cast<std::size_t>(in_end - ip)) return {Outcome::truncated, size, token};
            ip += count;
            size += count;
        } else {
            std::size_t len = c >> 5;
            if (len == 7) {
                if (ip == in_end) return {Outcome::truncated, size, token};
                len += *ip++;
            }
            if (ip == in_end) return {Outcome::truncated, size, token};
            const std::size_t dist = ((c & 0x1Fu) << 8) + *ip++ + 1;
            if (dist > size) return {Outcome::before_start, size, token};
            size += len + 2;
        }
    }
    return {Outcome::ok, size, 0};
}

}  // namespace

Result LZF_Decompress::decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    if (input.empty()) return {Outcome::truncated, 0, 0};
    return decode_from(input, 0, output, 0);
}

Result LZF_Decompress::resume(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const Result& so_far) {
    if (so_far.outcome != Outcome::output_too_small || so_far.token_offset >= input.size() || so_far.written > output.size())
        throw std::invalid_argument(
            "LZF resume: the decode to go on with did not stop for want of output space "
            "within this input and output");
    return decode_from(input, static_cast<std::size_t>(so_far.token_offset), output,
                       static_cast<std::size_t>(so_far.written));
}

Result LZF_Decompress::measure(std::span<const std::uint8_t> input) {
    if (input.empty()) return {Outcome::truncated, 0, 0};
    return measure_from(input, 0, 0);
}

Result LZF_Decompress::decode_piece(std::span<const std::uint8_t> input, std::size_t in_pos, std::span<std::uint8_t> output,
                                    std::size_t out_pos) {
    if (in_pos >= input.size()) return {Outcome::ok, out_pos, 0};
    return decode_from(input, in_pos, output, out_pos);
}

Result LZF_Decompress::measure_piece(std::span<const std::uint8_t> input, std::uint64_t size) {
    return measure_from(input, 0, size);
}

std::string LZF_Decompress::describe(std::span<const std::uint8_t> input, const Result& result) {
    const std::string at = " at input offset " + std::to_string(result.token_offset);
    switch (result.outcome) {
        case Outcome::ok: return "the stream decodes to " + std::to_string(result.written) + " bytes";
        case Outcome::output_too_small:
            return "the token" + at + " does not fit the output buffer (" + std::to_string(result.written) +
                   " bytes written)";
        case Outcome::truncated: {
            if (input.empty()) return "the stream is empty";
            const unsigned c = input[result.token_offset];
            const std::size_t left = input.size() - result.token_offset - 1;
            if (c < 32)
                return "the stream ends inside the literal run" + at + ": it needs " + std::to_string(c + 1) +
                       " data bytes, " + std::to_string(left) + " remain";
            return std::string("the stream ends inside the back-reference") + at + ": its " +
                   ((c >> 5) == 7 && left == 0 ? "length" : "distance") + " byte is missing";
        }
        case Outcome::before_start: {
            const unsigned c = input[result.token_offset];
            const std::size_t lo = input[result.token_offset + ((c >> 5) == 7 ? 2 : 1)];
            const std::size_t dist = ((c & 0x1Fu) << 8) + lo + 1;
            return "the back-reference" + at + " reaches " + std::to_string(dist) +
                   " bytes back, before the start of the output (" + std::to_string(result.written) + " bytes written)";
        }
    }
    return "unknown outcome";
}

std::uint32_t LZF_Decompress::lzf_decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    if (input.size() > kMaxOutput || output.size() > kMaxOutput)
        throw std::length_error("LZF decompression works on spans of at most " + std::to_string(kMaxOutput) +
                                " bytes; got " + std::to_string(input.size()) + " in and " + std::to_string(output.size()) +
                                " out");
    const Result r = decode(input, output);
    switch (r.outcome) {
        case Outcome::ok: return static_cast<std::uint32_t>(r.written);
        case Outcome::truncated:
            throw std::out_of_range(input.empty() ? "the LZF stream is empty"
                                                  : "malformed LZF stream: " + describe(input, r));
        case Outcome::output_too_small:
        case Outcome::before_start: break;
    }
    return 0;
}

std::vector<std::uint8_t> LZF_Decompress::Decompress(std::span<const std::uint8_t> inputBytes) {
    if (inputBytes.empty()) throw std::out_of_range("the LZF stream is empty: there is nothing to decompress");
    if (inputBytes.size() > kMaxInput)
        throw std::length_error("LZF decompression takes streams of at most " + std::to_string(kMaxInput) + " bytes, got " +
                                std::to_string(inputBytes.size()));
    // First guess: twice the stream. Most data fits, and then a single decode does all the work.
    const std::size_t guess = 2 * inputBytes.size();
    const auto work = std::make_unique_for_overwrite<std::uint8_t[]>(guess);
    const Result first = decode(inputBytes, {work.get(), guess});
    if (first.outcome == Outcome::ok) return {work.get(), work.get() + first.written};
    if (first.outcome != Outcome::output_too_small)
        throw std::runtime_error("malformed LZF stream: " + describe(inputBytes, first));

    // The data expands more: measure the rest from the token that did not fit, without writing, and
    // go on decoding from there into a buffer of the exact size. Nothing is decoded twice, and a
    // malformed rest fails here instead of growing a buffer.
    const Result total = measure_from(inputBytes, first.token_offset, first.written);
    if (total.outcome != Outcome::ok) throw std::runtime_error("malformed LZF stream: " + describe(inputBytes, total));
    if (total.written > kMaxOutput)
        throw std::length_error("the LZF stream decodes to " + std::to_string(total.written) +
                                " bytes, beyond the largest 32-bit size (" + std::to_string(kMaxOutput) + ")");
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total.written));
    out.assign(work.get(), work.get() + first.written);
    out.resize(static_cast<std::size_t>(total.written));
    [[maybe_unused]] const Result rest = decode_from(inputBytes, first.token_offset, out, first.written);
    assert(rest.outcome == Outcome::ok && rest.written == total.written && "measure and decode disagree");
    return out;
}

}  // namespace korvex
