// The LZF codec: the exact bytes of known inputs, round trips, reading and being read by liblzf,
// and clear failures on malformed or oversized input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lzf.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "korvex/data_web/lzf_compress.h"
#include "korvex/data_web/lzf_decompress.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// Takes ints so that hex literals can be listed without a cast each; the conversion keeps the low
// eight bits.
Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes repeat(std::string_view unit, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// The values wrap to 0 after 255. Up to 256 bytes no value repeats, so there is nothing to refer
// back to and the stream is all literals.
Bytes counting(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i);
    return out;
}

// A file that cannot be opened gives an empty result, which the caller skips. The whole file is
// read before it is cut to `limit`.
Bytes read_file(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.size() > limit) out.resize(limit);
    return out;
}

/// English-like text: words from a small vocabulary, with line breaks; repetitive as prose is.
Bytes generated_text(std::size_t size, unsigned seed) {
    static const char* const words[] = {"the", "state", "machine",  "runs", "an",   "action", "each",   "frame",
                                        "and", "sends", "FINISHED", "when", "done", "scene",  "object", "of"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const std::string w = words[rng() % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(rng() % 12 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

/// Binary data: random stretches, zero runs, short periodic records and copies of earlier parts,
/// so that every distance class of a back-reference occurs.
Bytes generated_binary(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const unsigned kind = rng() % 4;
        // Up to 300 bytes, which is more than the 264 that one back-reference can cover, so long
        // repeats have to be split.
        const std::size_t len = 1 + rng() % 300;
        if (kind == 0) {
            for (std::size_t i = 0; i < len; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
        } else if (kind == 1) {
            out.insert(out.end(), len, std::uint8_t{0});
        } else if (kind == 2) {
            // A record of 2 to 21 random bytes, repeated until `len` bytes are written, gives
            // matches at short distances.
            const std::size_t period = 2 + rng() % 20;
            Bytes unit(period);
            for (auto& b : unit) b = static_cast<std::uint8_t>(rng());
            for (std::size_t i = 0; i < len; ++i) out.push_back(unit[i % period]);
        } else if (out.size() > 16) {
            // The copy may start near the end and run on into bytes it has just written, because
            // `out` grows by one for each byte read. With 16 bytes or fewer this kind adds nothing
            // and the loop draws again.
            const std::size_t from = rng() % out.size();
            for (std::size_t i = 0; i < len && from + i < out.size(); ++i) out.push_back(out[from + i]);
        }
    }
    out.resize(size);
    return out;
}

Bytes liblzf_compress(const Bytes& in) {
    Bytes out(in.size() + in.size() / 16 + 64);
    const unsigned n =
        ::lzf_compress(in.data(), static_cast<unsigned>(in.size()), out.data(), static_cast<unsigned>(out.size()));
    out.resize(n);
    return out;
}

Bytes liblzf_decompress(const Bytes& in, std::size_t size) {
    Bytes out(size + 1);
    const unsigned n =
        ::lzf_decompress(in.data(), static_cast<unsigned>(in.size()), out.data(), static_cast<unsigned>(out.size()));
    out.resize(n);
    return out;
}

TEST(Lzf, KnownInputsGiveExactBytes) {
    const struct {
        const char* name;
        Bytes input;
        Bytes stream;
    } cases[] = {
        {"two bytes", bytes({0x61, 0x62}), bytes({0x01, 0x61, 0x62})},
        {"three bytes", bytes({0x61, 0x62, 0x63}), bytes({0x02, 0x61, 0x62, 0x63})},
        {"ten a: a run from distance 1", repeat("a", 10), bytes({0x01, 0x61, 0x61, 0x80, 0x00, 0x01, 0x61, 0x61})},
        {"abc x4: the match starts at 4", repeat("abc", 4),
         bytes({0x03, 0x61, 0x62, 0x63, 0x61, 0x80, 0x02, 0x01, 0x62, 0x63})},
        {"300 a: longest match, then 32", repeat("a", 300),
         bytes({0x01, 0x61, 0x61, 0xE0, 0xFF, 0x00, 0xE0, 0x17, 0x00, 0x01, 0x61, 0x61})},
        {"40 counting bytes: two literal runs", counting(40),
         [] {
             Bytes s{0x1F};
             for (int i = 0; i < 32; ++i) s.push_back(static_cast<std::uint8_t>(i));
             s.push_back(0x07);
             for (int i = 32; i < 40; ++i) s.push_back(static_cast<std::uint8_t>(i));
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LZF_Compress::Compress(c.input), c.stream);
        EXPECT_EQ(LZF_Decompress::Decompress(c.stream), c.input);
        EXPECT_EQ(liblzf_decompress(c.stream, c.input.size()), c.input);
    }
}

TEST(Lzf, RoundTripsAndExactSize) {
    std::vector<Bytes> inputs = {bytes({0, 0}),
                                 bytes({0xFF, 0x00, 0xFF}),
                                 repeat("a", 100000),
                                 repeat("0123456789abcdef", 5000),
                                 generated_text(200000, 1),
                                 generated_binary(200000, 2)};
    // Every short period, for the decoder's copies from near distances.
    for (std::size_t period = 1; period <= 20; ++period) {
        Bytes unit = counting(period);
        Bytes in;
        for (std::size_t i = 0; i < 3000; ++i) in.push_back(unit[i % period]);
        inputs.push_back(in);
    }
    for (const Bytes& in : inputs) {
        SCOPED_TRACE(in.size());
        const Bytes stream = LZF_Compress::Compress(in);
        const LZF_Decompress::Result size = LZF_Decompress::measure(stream);
        EXPECT_EQ(size.outcome, LZF_Decompress::Outcome::ok);
        EXPECT_EQ(size.written, in.size());
        EXPECT_EQ(LZF_Decompress::Decompress(stream), in);
    }
}

TEST(Lzf, BuffersOfTheBoundAndResumedDecodesGiveTheSameBytes) {
    for (const Bytes& in : {bytes({0, 0}), generated_binary(200000, 4), generated_text(200000, 5), repeat("a", 100000)}) {
        SCOPED_TRACE(in.size());
        const Bytes stream = LZF_Compress::Compress(in);
        Bytes out(LZF_Compress::max_output_size(in.size()));
        // A buffer of `max_output_size` must be enough, and the return value is the number of
        // bytes used.
        ASSERT_EQ(LZF_Compress::lzf_compress(in, out), stream.size());
        out.resize(stream.size());
        EXPECT_EQ(out, stream);

        // Decode into a buffer that starts small and grows, going on from where each pass stopped.
        Bytes data(16);
        // The returned result is also the place to go on from: `resume` takes it together with the
        // same stream and the enlarged buffer. The two-byte input fits into 16 bytes at once and
        // skips the loop.
        LZF_Decompress::Result r = LZF_Decompress::decode(stream, data);
        while (r.outcome == LZF_Decompress::Outcome::output_too_small) {
            // Growing the vector keeps the bytes decoded so far, which later back-references may
            // still point to.
            data.resize(2 * data.size());
            r = LZF_Decompress::resume(stream, data, r);
        }
        ASSERT_EQ(r.outcome, LZF_Decompress::Outcome::ok);
        data.resize(static_cast<std::size_t>(r.written));
        EXPECT_EQ(data, in);
        EXPECT_THROW(LZF_Decompress::resume(stream, data, r), std::invalid_argument);  // it did not stop short
    }
    // Incompressible bytes are the worst case, all literals.
    std::mt19937 rng(9);
    // 31, 32 and 33 lie around the limit of a literal run, where one more byte of input costs a
    // second control byte.
    for (std::size_t n : {2u, 31u, 32u, 33u, 1000u, 65537u}) {
        Bytes in(n);
        for (auto& b : in) b = static_cast<std::uint8_t>(rng());
        Bytes out(LZF_Compress::max_output_size(n));
        // 0 is the answer for a buffer that is too small, so the bound must prevent it.
        EXPECT_NE(LZF_Compress::lzf_compress(in, out), 0u) << n;
    }
}

/// A source that hands out its bytes at most `step` at a time, and a sink that keeps what it gets.
struct PieceSource final : LZF_Compress::Source {
    const Bytes& data;
    std::size_t step;
    std::size_t at = 0;
    PieceSource(const Bytes& d, std::size_t s) : data(d), step(s) {}
    std::size_t read(std::uint8_t* into, std::size_t room) override {
        const std::size_t n = std::min({room, step, data.size() - at});
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, into);
        at += n;
        return n;
    }
};
struct KeepingSink final : LZF_Compress::Sink {
    Bytes kept;
    int writes = 0;
    void write(std::span<const std::uint8_t> bytes) override {
        kept.insert(kept.end(), bytes.begin(), bytes.end());
        ++writes;
    }
};

TEST(Lzf, AStreamCompressedInPiecesIsTheStreamOfTheWholeInput) {
    // Lengths around the ends of the first buffer (a mebibyte and the 8256 bytes kept behind the
    // position), data whose matches and literal runs cross those ends, and reads of every size.
    constexpr std::size_t kBuffer = (std::size_t{1} << 20) + 8256;
    Bytes mixed = generated_text(1500000, 11);
    const Bytes binary = generated_binary(1500000, 12);
    mixed.insert(mixed.end(), binary.begin(), binary.end());
    const Bytes inputs[] = {bytes({1, 2}),
                            counting(281),
                            counting(8193 + 281),
                            generated_binary(kBuffer - 1, 13),
                            generated_text(kBuffer, 14),
                            generated_binary(kBuffer + 1, 15),
                            mixed,
                            repeat("a", 2500000)};
    for (const Bytes& in : inputs) {
        const Bytes whole = LZF_Compress::Compress(in);
        for (std::size_t step : {std::size_t{1} << 30, std::size_t{4093}}) {
            SCOPED_TRACE(std::to_string(in.size()) + " bytes read " + std::to_string(step) + " at a time");
            PieceSource source(in, step);
            KeepingSink sink;
            EXPECT_EQ(LZF_Compress::compress_stream(source, sink), whole.size());
            EXPECT_TRUE(sink.kept == whole);
        }
    }
    const Bytes one = bytes({7});
    PieceSource source(one, 1);
    KeepingSink sink;
    EXPECT_THROW(LZF_Compress::compress_stream(source, sink), std::out_of_range);
    EXPECT_EQ(sink.writes, 0);
}

TEST(Lzf, APieceMeasuredOrDecodedStopsAtTheTokenItCuts) {
    const Bytes in = generated_binary(3000, 16);
    const Bytes stream = LZF_Compress::Compress(in);
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::span<const std::uint8_t> all(stream);
        const LZF_Decompress::Result first = LZF_Decompress::measure_piece(all.first(cut), 0);
        std::size_t from = cut;
        if (first.outcome == LZF_Decompress::Outcome::truncated) from = static_cast<std::size_t>(first.token_offset);
        else ASSERT_EQ(first.outcome, LZF_Decompress::Outcome::ok);
        const LZF_Decompress::Result rest = LZF_Decompress::measure_piece(all.subspan(from), first.written);
        ASSERT_EQ(rest.outcome, LZF_Decompress::Outcome::ok);
        EXPECT_EQ(rest.written, in.size());

        Bytes out(in.size());
        const LZF_Decompress::Result a = LZF_Decompress::decode_piece(all.first(cut), 0, out, 0);
        ASSERT_EQ(a.outcome, first.outcome);
        ASSERT_EQ(a.written, first.written);
        const LZF_Decompress::Result b = LZF_Decompress::decode_piece(all, from, out, static_cast<std::size_t>(a.written));
        ASSERT_EQ(b.outcome, LZF_Decompress::Outcome::ok);
        EXPECT_TRUE(out == in);
    }
}

TEST(Lzf, ReadsAndIsReadByLiblzf) {
    // Text and binary in turns, so that the decoder changes its way of decoding many times.
    Bytes turns;
    for (unsigned i = 0; i < 24; ++i) {
        const Bytes part = i % 2 ? generated_binary(20000 + 977 * i, 20 + i) : generated_text(30000 - 811 * i, 20 + i);
        turns.insert(turns.end(), part.begin(), part.end());
    }
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"text and binary in turns", turns},
        {"generated text", generated_text(1 << 20, 3)},
        {"generated binary", generated_binary(1 << 20, 4)},
        {"this test's executable", read_file("/proc/self/exe", 4 << 20)},
        {"license text", read_file("/usr/share/common-licenses/GPL-3", 1 << 20)},
    };
    for (const auto& [name, in] : inputs) {
        if (in.size() < 2) continue;  // a file this machine lacks
        SCOPED_TRACE(name);
        const Bytes ours = LZF_Compress::Compress(in);
        EXPECT_LT(ours.size(), in.size());
        EXPECT_EQ(liblzf_decompress(ours, in.size()), in);
        const Bytes theirs = liblzf_compress(in);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(LZF_Decompress::Decompress(theirs), in);
    }
}

// Two worlds may run at once on two threads (the debugger's checkpoint): each compresses with a
// table of its own, so that the streams are those of a single thread.
TEST(Lzf, CompressesOnTwoThreadsAtOnce) {
    const Bytes inputs[2] = {generated_text(1 << 16, 7), generated_binary(1 << 16, 8)};
    const Bytes expected[2] = {LZF_Compress::Compress(inputs[0]), LZF_Compress::Compress(inputs[1])};
    bool same[2] = {true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200 && same[t]; ++i) same[t] = LZF_Compress::Compress(inputs[t]) == expected[t];
        });
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

TEST(Lzf, MalformedStreamsFailClearly) {
    // `cut_off`: the low-level form reports the token cut off as out of range; otherwise the
    // reference before the start gives its 0.
    const struct {
        const char* name;
        Bytes stream;
        bool cut_off;
        const char* message;
    } cases[] = {
        {"literal cut off", bytes({0x03, 0x61, 0x62}), true, "ends inside the literal run at input offset 0"},
        {"distance byte missing", bytes({0x01, 0x61, 0x62, 0x20}), true, "back-reference at input offset 3: its distance"},
        {"long length byte missing", bytes({0x01, 0x61, 0x62, 0xE0}), true, "back-reference at input offset 3: its length"},
        {"long distance byte missing", bytes({0x01, 0x61, 0x62, 0xE0, 0x05}), true, "its distance byte is missing"},
        {"reference before the start", bytes({0x01, 0x61, 0x62, 0x20, 0x02}), false,
         "back-reference at input offset 3 reaches 3 bytes back, before the start of the output (2 bytes written)"},
        {"reference first", bytes({0x20, 0x00}), false, "at input offset 0 reaches 1 bytes back"},
        // Found after the data has outgrown twice the stream's length.
        {"cut off after a long run",
         bytes({0x01, 0x61, 0x61, 0xE0, 0xFF, 0x00, 0xE0, 0xFF, 0x00, 0xE0, 0xFF, 0x00, 0xE0, 0xFF, 0x00, 0x05, 0x61}), true,
         "ends inside the literal run at input offset 15: it needs 6 data bytes, 1 remain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { LZF_Decompress::Decompress(c.stream); },
                    testing::ThrowsMessage<std::runtime_error>(HasSubstr(c.message)));
        Bytes out(4096);
        if (c.cut_off) EXPECT_THROW(LZF_Decompress::lzf_decompress(c.stream, out), std::out_of_range);
        else EXPECT_EQ(LZF_Decompress::lzf_decompress(c.stream, out), 0u);
    }
}

TEST(Lzf, ReferenceBeforeTheStartInsideALongStream) {
    // Far from either end, where the decoder takes its unchecked path for space.
    Bytes stream = LZF_Compress::Compress(generated_text(10000, 5));
    const std::size_t bad = 33;  // after the first literal run of 32 bytes
    // 0x1F confirms the run of 32 literals, which takes up bytes 0 to 32. Without it, byte 33
    // might be data instead of a control byte.
    ASSERT_EQ(stream[0], 0x1F);
    // The distance is at least 0x1F00 + 1 = 7937, while only 32 bytes have been written by then.
    stream[bad] = 0x3F;  // length field 1, distance 0x1F00 + lo: far before the start
    // The text has 10000 bytes, so the decoder does not come near the end of the buffer before it
    // meets the bad reference.
    Bytes out(100000);
    EXPECT_EQ(LZF_Decompress::lzf_decompress(stream, out), 0u);
    EXPECT_EQ(LZF_Decompress::decode(stream, out).outcome, LZF_Decompress::Outcome::before_start);
    EXPECT_EQ(LZF_Decompress::decode(stream, out).token_offset, bad);
    EXPECT_THAT([&] { LZF_Decompress::Decompress(stream); },
                testing::ThrowsMessage<std::runtime_error>(HasSubstr("input offset 33")));
}

TEST(Lzf, AReferenceOfTheLongestReachIsBeforeTheStartOneByteShortOfIt) {
    // Literal runs give `written` bytes, then a reference 8192 bytes back, then more literals, so
    // that the reference is decoded where no buffer end is near.
    for (const std::size_t written : {std::size_t{8191}, std::size_t{8192}, std::size_t{8193}}) {
        SCOPED_TRACE(written);
        Bytes stream;
        for (std::size_t left = written; left > 0;) {
            const std::size_t run = std::min<std::size_t>(left, 32);
            stream.push_back(static_cast<std::uint8_t>(run - 1));
            for (std::size_t i = 0; i < run; ++i) stream.push_back(static_cast<std::uint8_t>((written - left + i) * 7));
            left -= run;
        }
        const std::size_t reference = stream.size();
        stream.insert(stream.end(), {0x3F, 0xFF});  // length 3, distance 8192
        for (int k = 0; k < 4; ++k) {
            stream.push_back(31);
            stream.insert(stream.end(), 32, std::uint8_t{0x55});
        }
        Bytes out(100000);
        const LZF_Decompress::Result r = LZF_Decompress::decode(stream, out);
        if (written < 8192) {
            EXPECT_EQ(r.outcome, LZF_Decompress::Outcome::before_start);
            EXPECT_EQ(r.written, written);
            EXPECT_EQ(r.token_offset, reference);
        } else {
            ASSERT_EQ(r.outcome, LZF_Decompress::Outcome::ok);
            EXPECT_EQ(r.written, written + 3 + 4 * 32);
            const std::size_t from = written - 8192;
            EXPECT_EQ(Bytes(out.begin() + written, out.begin() + written + 3),
                      Bytes(out.begin() + from, out.begin() + from + 3));
        }
    }
}

// Two bytes are the least that can be compressed. Such inputs throw instead of returning 0, which
// stands for an output that is too small.
TEST(Lzf, EmptyAndOneByteInputsAreOutOfRange) {
    const Bytes one = bytes({0x61});
    Bytes out(16);
    EXPECT_THROW(LZF_Compress::Compress({}), std::out_of_range);
    EXPECT_THROW(LZF_Compress::Compress(one), std::out_of_range);
    EXPECT_THROW(LZF_Compress::lzf_compress(one, out), std::out_of_range);
    EXPECT_THROW(LZF_Decompress::Decompress({}), std::out_of_range);
    EXPECT_THROW(LZF_Decompress::lzf_decompress({}, out), std::out_of_range);
}

TEST(Lzf, TooSmallOutputGivesZero) {
    // The compressor fails at equality: 4 bytes of stream need a 5-byte buffer, for a literal run
    // at the end, one at 32 bytes and one before a match.
    const struct {
        Bytes input;
        std::size_t stream_size;
    } cases[] = {{bytes({0x61, 0x62, 0x63}), 4}, {counting(32), 33}, {repeat("a", 10), 8}, {repeat("abc", 4), 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream_size);
        // The stream would fit exactly, yet the compressor needs one byte to spare. For
        // `counting(32)` that is 1 + 32 = 33 bytes of stream and a buffer of 34.
        Bytes out(c.stream_size);
        EXPECT_EQ(LZF_Compress::lzf_compress(c.input, out), 0u);
        out.resize(c.stream_size + 1);
        ASSERT_EQ(LZF_Compress::lzf_compress(c.input, out), c.stream_size);

        // The buffer is cut back to the stream itself, as the spare byte would be read as another
        // token.
        out.resize(c.stream_size);
        Bytes data(c.input.size());
        // Unlike the compressor, the decoder succeeds when its output fits exactly, and fails only
        // with one byte less.
        EXPECT_EQ(LZF_Decompress::lzf_decompress(out, data), c.input.size());
        EXPECT_EQ(data, c.input);
        data.resize(c.input.size() - 1);
        EXPECT_EQ(LZF_Decompress::lzf_decompress(out, data), 0u);
    }
}

TEST(Lzf, InputsBeyondThirtyTwoBitSizesAreRefused) {
    // 1 GiB of zero pages that are never touched: the size is refused before anything is read.
    const std::size_t size = std::size_t{1} << 30;
    // Read-only anonymous memory with no swap reserved gives a valid range of this size without
    // using up real memory.
    void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The span only refers to the mapping, so no copy is made, and it must not be used after the
    // munmap below.
    const std::span<const std::uint8_t> huge(static_cast<const std::uint8_t*>(pages), size);
    EXPECT_THROW(LZF_Compress::Compress(huge), std::length_error);
    EXPECT_THROW(LZF_Decompress::Decompress(huge), std::length_error);
    ::munmap(pages, size);

    // 25 MiB of longest back-references would decode to more than 2 GiB.
    Bytes stream = bytes({0x00, 0x61});
    while (stream.size() < 25u << 20) stream.insert(stream.end(), {0xE0, 0xFF, 0x00});
    // Each reference takes 3 bytes and gives 264. 25 MiB hold about 8.7 million of them, or
    // roughly 2.3 billion bytes, above the 2,147,483,647 of a signed 32-bit size. The stream
    // itself is far smaller than the 1 GiB refused above, so here it is the decoded size that
    // counts.
    EXPECT_THAT([&] { LZF_Decompress::Decompress(stream); },
                testing::ThrowsMessage<std::length_error>(HasSubstr("beyond the largest 32-bit size")));
}

}  // namespace
}  // namespace korvex
