#pragma once
// Raw LZF compression: literal runs and back-references with no header, framing or checksum. The
// matches are fixed by a 14-bit hash with one candidate per position, so an input always gives the
// same bytes, and any LZF decoder reads them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvex {

class LZF_Compress {
public:
    LZF_Compress() = delete;

    /// Width of a hash slot index, in bits.
    static constexpr std::uint32_t HLOG = 14;
    /// Number of hash slots.
    static constexpr std::uint32_t HSIZE = 1u << HLOG;
    /// Longest literal run, in bytes.
    static constexpr std::uint32_t MAX_LIT = 32;
    /// Back-reference distances run from 1 to MAX_OFF bytes.
    static constexpr std::uint32_t MAX_OFF = 8192;
    /// Longest match, in bytes.
    static constexpr std::uint32_t MAX_REF = 264;
    /// Longest input the convenience operation takes: its first buffer, twice the input, must fit
    /// a signed 32-bit size.
    static constexpr std::uint32_t kMaxInput = 0x3FFFFFFF;

    /// An output buffer of this many bytes always takes the stream of `input_size` bytes: 33 bytes
    /// for every 32 of literals at worst, and room to spare. Only the bytes written are touched,
    /// so a large bound costs address space, not memory.
    static constexpr std::size_t max_output_size(std::size_t input_size) { return input_size + input_size / 16 + 64; }

    /// The compressed stream of `inputBytes`, exactly as long as the data written. Throws
    /// std::out_of_range for fewer than 2 bytes and std::length_error above kMaxInput bytes.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> inputBytes);

    /// Compresses `input` into the caller's `output` and returns the bytes written, or 0 when
    /// `output` is too small (at least one byte of it always stays free). Throws std::out_of_range
    /// for fewer than 2 input bytes and std::length_error for spans beyond 32-bit signed sizes.
    /// Bytes of `output` past the returned count may be overwritten. Uses the class-wide hash
    /// table, one per thread: calls on one thread must not nest.
    static std::uint32_t lzf_compress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    /// Where compress_stream reads its input.
    class Source {
    public:
        virtual ~Source() = default;
        /// Puts up to `room` (> 0) next bytes of the input at `into` and returns their count; 0 at the end.
        virtual std::size_t read(std::uint8_t* into, std::size_t room) = 0;
    };
    /// Where compress_stream writes the stream.
    class Sink {
    public:
        virtual ~Sink() = default;
        /// Takes the next bytes of the stream.
        virtual void write(std::span<const std::uint8_t> bytes) = 0;
    };

    /// Compresses all that `source` gives into `sink` a piece at a time, in about a megabyte and a
    /// quarter whatever the input's length; the stream is the one lzf_compress makes of the whole
    /// input. Returns the stream's length. Throws std::out_of_range for fewer than 2 input bytes
    /// (before anything is written), and lets what the source and the sink throw through. Uses the
    /// class-wide hash table like lzf_compress.
    static std::uint64_t compress_stream(Source& source, Sink& sink);

private:
    /// The class-wide table of HSIZE input positions, allocated on a thread's first use and cleared
    /// per call; one per thread, so that worlds run at once on two threads compress apart.
    static std::int64_t* HashTable();
};

}  // namespace korvex
