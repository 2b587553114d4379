#pragma once
// Raw LZF decompression. Decompress decodes into twice the stream's length; when the data expands
// more, it measures the rest of the stream without writing (which also finds malformed tokens) and
// goes on decoding into a buffer of the exact size, so no part is decoded twice.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvex {

class LZF_Decompress {
public:
    LZF_Decompress() = delete;

    /// Longest stream the convenience operation takes: twice its length must fit a signed 32-bit size.
    static constexpr std::uint32_t kMaxInput = 0x3FFFFFFF;
    /// Longest output the operations write: positions are signed 32-bit.
    static constexpr std::uint32_t kMaxOutput = 0x7FFFFFFF;

    /// How a decode or a measurement ended.
    enum class Outcome : std::uint8_t {
        ok,
        output_too_small,  ///< the next token does not fit the output
        before_start,      ///< a back-reference reaches before the start of the output
        truncated,         ///< the input ends inside a token, or is empty
    };

    /// A decode's or a measurement's end: the bytes written (or counted) before the token at fault,
    /// and that token's input offset (0 when the outcome is ok).
    struct Result {
        Outcome outcome = Outcome::ok;
        std::uint64_t written = 0;
        std::uint64_t token_offset = 0;
    };

    /// The data of the stream `inputBytes`, exactly as long as the data written. Throws
    /// std::out_of_range for an empty stream, std::runtime_error naming the input offset for a
    /// malformed one (cut off inside a token, a back-reference before the start), and
    /// std::length_error for a stream above kMaxInput bytes or data above kMaxOutput bytes.
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> inputBytes);

    /// Decodes `input` into the caller's `output` and returns the bytes written, or 0 when `output`
    /// is too small or a back-reference points before the start. Throws std::out_of_range for an
    /// empty stream or one cut off inside a token, std::length_error for spans above kMaxOutput.
    /// Bytes of `output` past the returned count may be overwritten.
    static std::uint32_t lzf_decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    /// Decodes like lzf_decompress but reports every failure as an outcome and throws nothing.
    static Result decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    /// Goes on with a decode that ended in output_too_small (`so_far`, from decode or an earlier
    /// resume on the same input), into `output`, whose first so_far.written bytes hold what was
    /// decoded so far; it is normally a larger buffer, or the same one grown in place. Throws
    /// std::invalid_argument when `so_far` does not fit `input` and `output`.
    static Result resume(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const Result& so_far);

    /// The exact decoded size of `input` (in `written`), without writing; a malformed stream gives
    /// the same outcome as decode into a large enough buffer.
    static Result measure(std::span<const std::uint8_t> input);

    /// Decodes the tokens of the piece `input` from its offset `in_pos` on, writing `output` from
    /// offset `out_pos` on, where the `out_pos` bytes before hold the data that came before (the last
    /// 8192 bytes of it will do: no back-reference reaches further). Ends as decode does, and with
    /// `truncated` also where the piece ends inside a token, so that a stream read in pieces goes on
    /// from that token in the next piece; offsets and counts in the result are the piece's and the
    /// output's. An in_pos at the piece's end gives ok.
    static Result decode_piece(std::span<const std::uint8_t> input, std::size_t in_pos, std::span<std::uint8_t> output,
                               std::size_t out_pos);

    /// Measures the piece `input` of a stream, after `size` bytes of data from the pieces before:
    /// `written` counts those too; otherwise like decode_piece.
    static Result measure_piece(std::span<const std::uint8_t> input, std::uint64_t size);

    /// A one-line description of a decode's or measurement's outcome for `input`, e.g. "the
    /// back-reference at input offset 3 reaches 3 bytes back, before the start of the output ...".
    static std::string describe(std::span<const std::uint8_t> input, const Result& result);
};

}  // namespace korvex
