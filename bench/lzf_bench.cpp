// LZF compression and decompression against liblzf on the same inputs in the same run, with LZ4 and
// memcpy beside them. The corpora are made when the program starts, from files on this machine: text
// (licence texts and C headers) and binary (executables), 4 MiB each. At the end the program prints
// each speed as a ratio to liblzf's, and the stream sizes.

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "korvex/data_web/lzf_compress.h"
#include "korvex/data_web/lzf_decompress.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// 4u << 20 is 4,194,304 bytes, well inside the int that the LZ4 calls take and the unsigned that
// the liblzf calls take. The casts below rely on that, so a much larger corpus would need them
// looked at again.
constexpr std::size_t kCorpusSize = 4u << 20;

/// Regular files under `roots` (in name order) whose name passes `keep`, concatenated up to kCorpusSize.
template <class Keep>
Bytes gather(const std::vector<std::string>& roots, Keep keep) {
    std::vector<fs::path> files;
    for (const std::string& root : roots) {
        // With an error code the walk reports failure instead of throwing, so a root that doesn't
        // exist adds no files and the next one is tried.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            // is_regular_file follows links, so the separate is_symlink test is what keeps a link
            // from adding its target's bytes a second time.
            if (it->is_regular_file(ec) && !it->is_symlink(ec) && keep(it->path())) files.push_back(it->path());
        }
    }
    // Directory order is unspecified. Sorting the full paths gives the same corpus on every run as
    // long as the files don't change.
    std::sort(files.begin(), files.end());
    Bytes out;
    for (const fs::path& f : files) {
        // A file that can't be opened reads as empty and adds nothing.
        std::ifstream in(f, std::ios::binary);
        out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Files are appended whole, so the last one may overshoot the limit; the resize below cuts
        // the excess.
        if (out.size() >= kCorpusSize) break;
    }
    // The min leaves a short corpus at its real length, where a plain resize would pad it with
    // zero bytes.
    out.resize(std::min(out.size(), kCorpusSize));
    return out;
}

// One input with its compressed streams, made once during setup. The decoders read these streams,
// and the compressors check the length of their output against them.
struct Corpus {
    std::string name;
    Bytes data;
    Bytes ours;    ///< our stream of data, which both LZF decoders read
    Bytes theirs;  ///< liblzf's stream of data
    // LZ4's stream of data, cut to its exact length because the decoder is given that length.
    Bytes lz4;
};

std::vector<Corpus>& corpora() {
    static std::vector<Corpus> all = [] {
        std::vector<Corpus> c;
        c.push_back({"text",
                     gather({"/usr/share/common-licenses", "/usr/include"},
                            [](const fs::path& p) { return p.extension() == ".h" || !p.has_extension(); }),
                     {},
                     {},
                     {}});
        c.push_back({"binary", gather({"/usr/bin"}, [](const fs::path&) { return true; }), {}, {}, {}});
        for (Corpus& k : c) {
            k.ours = korvex::LZF_Compress::Compress(k.data);
            k.theirs.resize(k.data.size() + k.data.size() / 16 + 64);
            k.theirs.resize(::lzf_compress(k.data.data(), static_cast<unsigned>(k.data.size()), k.theirs.data(),
                                           static_cast<unsigned>(k.theirs.size())));
            k.lz4.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(k.data.size()))));
            k.lz4.resize(static_cast<std::size_t>(
                LZ4_compress_default(reinterpret_cast<const char*>(k.data.data()), reinterpret_cast<char*>(k.lz4.data()),
                                     static_cast<int>(k.data.size()), static_cast<int>(k.lz4.size()))));
        }
        return c;
    }();
    return all;
}

// Called after the timed loop. Speed is counted in uncompressed bytes for both directions, which
// makes the figures comparable across formats whatever the stream sizes. A failed check marks the
// run as an error, and RatioReporter then ignores it.
void finish(benchmark::State& state, const Corpus& c, bool ok) {
    if (!ok) state.SkipWithError("wrong result");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.data.size()));
}

void compress_ours(benchmark::State& state, const Corpus& c) {
    // Allocated once outside the loop, so the timing covers compression into a buffer that is
    // already there.
    Bytes out(2 * c.data.size());
    std::uint32_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = korvex::LZF_Compress::lzf_compress(c.data, out));
    // Compares only the length with the stream from setup; the decompression benchmarks check the
    // content of that stream.
    finish(state, c, n == c.ours.size());
}

// The same compression through the call that returns its own result, so the cost of producing that
// result is timed as well.
void compress_ours_convenience(benchmark::State& state, const Corpus& c) {
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = korvex::LZF_Compress::Compress(c.data).size());
    finish(state, c, n == c.ours.size());
}

void compress_liblzf(benchmark::State& state, const Corpus& c) {
    Bytes out(2 * c.data.size());
    unsigned n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = ::lzf_compress(c.data.data(), static_cast<unsigned>(c.data.size()), out.data(),
                                                    static_cast<unsigned>(out.size())));
    finish(state, c, n == c.theirs.size());
}

void compress_lz4(benchmark::State& state, const Corpus& c) {
    Bytes out(2 * c.data.size());
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = LZ4_compress_default(reinterpret_cast<const char*>(c.data.data()),
                                                          reinterpret_cast<char*>(out.data()),
                                                          static_cast<int>(c.data.size()), static_cast<int>(out.size())));
    // LZ4 returns 0 on failure, which can't equal the length of a real stream.
    finish(state, c, static_cast<std::size_t>(n) == c.lz4.size());
}

void decompress_ours(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    std::uint32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n = korvex::LZF_Decompress::lzf_decompress(c.ours, out));
        // Makes the compiler assume that memory is read here, so the decoded bytes have to be
        // written in every iteration.
        benchmark::ClobberMemory();
    }
    // The full comparison with the original runs once, after timing, on what the last iteration
    // left in out.
    finish(state, c, n == c.data.size() && out == c.data);
}

// Reads the stream liblzf made, which separates the decoder's speed from the effect of how our
// compressor lays out its stream.
void decompress_ours_liblzf_stream(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    std::uint32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n = korvex::LZF_Decompress::lzf_decompress(c.theirs, out));
        benchmark::ClobberMemory();
    }
    finish(state, c, n == c.data.size() && out == c.data);
}

// Decompress is given only the stream, not the decoded size, so finding that size is part of what
// is timed.
void decompress_ours_convenience(benchmark::State& state, const Corpus& c) {
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = korvex::LZF_Decompress::Decompress(c.ours).size());
    finish(state, c, n == c.data.size());
}

/// The plain sizing rule for comparison: twice the stream, doubled and decoded again on every 0.
void decompress_ours_doubling(benchmark::State& state, const Corpus& c) {
    std::size_t n = 0;
    for (auto _ : state) {
        // For example, a 1.5 MiB stream of 4 MiB of data starts at 3 MiB, gets 0, and decodes from
        // the beginning again into 6 MiB.
        std::size_t size = 2 * c.ours.size();
        for (;;) {
            Bytes work(size);
            if (const std::uint32_t got = korvex::LZF_Decompress::lzf_decompress(c.ours, work)) {
                // The copy to the exact length is part of the scheme's cost, so it stays inside
                // the timed loop.
                Bytes exact(work.begin(), work.begin() + got);
                benchmark::DoNotOptimize(n = exact.size());
                break;
            }
            size *= 2;
        }
    }
    finish(state, c, n == c.data.size());
}

// Decodes our stream, the same input as decompress_ours, so the ratio of the two compares decoders
// alone. The check also shows that liblzf can read what our compressor writes.
void decompress_liblzf(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n = ::lzf_decompress(c.ours.data(), static_cast<unsigned>(c.ours.size()), out.data(),
                                                      static_cast<unsigned>(out.size())));
        benchmark::ClobberMemory();
    }
    finish(state, c, n == c.data.size() && out == c.data);
}

void decompress_liblzf_liblzf_stream(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n = ::lzf_decompress(c.theirs.data(), static_cast<unsigned>(c.theirs.size()), out.data(),
                                                      static_cast<unsigned>(out.size())));
        benchmark::ClobberMemory();
    }
    finish(state, c, n == c.data.size() && out == c.data);
}

void decompress_lz4(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n = LZ4_decompress_safe(reinterpret_cast<const char*>(c.lz4.data()),
                                                         reinterpret_cast<char*>(out.data()), static_cast<int>(c.lz4.size()),
                                                         static_cast<int>(out.size())));
        benchmark::ClobberMemory();
    }
    finish(state, c, static_cast<std::size_t>(n) == c.data.size());
}

// The reference for moving the bytes with no decoding at all.
void copy_memcpy(benchmark::State& state, const Corpus& c) {
    Bytes out(c.data.size());
    for (auto _ : state) {
        std::memcpy(out.data(), c.data.data(), c.data.size());
        benchmark::ClobberMemory();
    }
    finish(state, c, true);
}

/// Keeps each benchmark's bytes per second for the ratio table: the median where repetitions give
/// one, else the last run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> speed;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            // With repetitions the library also reports aggregates such as mean and stddev; of
            // those only the median may enter the table.
            const bool usable = r.run_type == Run::RT_Iteration || r.aggregate_name == "median";
            // run_name carries no aggregate suffix, so the median is stored under the same key as
            // the single runs and replaces their value.
            if (it != r.counters.end() && !r.error_occurred && usable) speed[r.run_name.str()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    using Fn = void (*)(benchmark::State&, const Corpus&);
    const std::pair<const char*, Fn> cases[] = {
        {"compress/ours", compress_ours},
        {"compress/ours_Compress", compress_ours_convenience},
        {"compress/liblzf", compress_liblzf},
        {"compress/lz4", compress_lz4},
        {"decompress/ours", decompress_ours},
        {"decompress/ours_on_liblzf_stream", decompress_ours_liblzf_stream},
        {"decompress/ours_Decompress", decompress_ours_convenience},
        {"decompress/ours_doubling", decompress_ours_doubling},
        {"decompress/liblzf", decompress_liblzf},
        {"decompress/liblzf_on_liblzf_stream", decompress_liblzf_liblzf_stream},
        {"decompress/lz4", decompress_lz4},
        {"memcpy", copy_memcpy},
    };
    for (const Corpus& c : corpora())
        for (const auto& [name, fn] : cases)
            benchmark::RegisterBenchmark((std::string(name) + "/" + c.name).c_str(), fn, c)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nspeed as a ratio to liblzf on the same input (> 1: faster)\n");
    for (const Corpus& c : corpora()) {
        auto& s = reporter.speed;
        const auto ratio = [&](const std::string& a, const std::string& b) {
            const auto x = s.find(a + "/" + c.name), y = s.find(b + "/" + c.name);
            return x != s.end() && y != s.end() && y->second > 0 ? x->second / y->second : 0.0;
        };
        std::printf("%s (%zu bytes; streams: ours %zu, liblzf %zu, lz4 %zu)\n", c.name.c_str(), c.data.size(), c.ours.size(),
                    c.theirs.size(), c.lz4.size());
        std::printf("  compress    ours/liblzf %.2f  Compress/liblzf %.2f  lz4/liblzf %.2f\n",
                    ratio("compress/ours", "compress/liblzf"), ratio("compress/ours_Compress", "compress/liblzf"),
                    ratio("compress/lz4", "compress/liblzf"));
        std::printf(
            "  decompress  ours/liblzf %.2f  (liblzf's stream %.2f)  Decompress/liblzf %.2f  lz4/liblzf %.2f"
            "  memcpy/liblzf %.2f\n",
            ratio("decompress/ours", "decompress/liblzf"),
            ratio("decompress/ours_on_liblzf_stream", "decompress/liblzf_on_liblzf_stream"),
            ratio("decompress/ours_Decompress", "decompress/liblzf"), ratio("decompress/lz4", "decompress/liblzf"),
            ratio("memcpy", "decompress/liblzf"));
        std::printf("  Decompress / doubling and decoding the whole stream again %.2f\n",
                    ratio("decompress/ours_Decompress", "decompress/ours_doubling"));
    }
    benchmark::Shutdown();
    return 0;
}
