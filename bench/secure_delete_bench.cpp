// Secure erase of a 64 MiB file: our TwoPassFileErase (2 rounds of random + zeros, 4 passes) against
// a minimal loop doing the same passes, and `shred -n 2 -z -u` (2 random passes and a zero pass),
// all syncing each pass, on the same disk.
// Compare bytes_per_second: it counts the bytes each one writes, not the file size.
// The folder is KORVEX_BENCH_DIR, or the system's temporary folder.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvex/data_web/delete_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 64u << 20;

fs::path bench_dir() {
    const char* dir = std::getenv("KORVEX_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

/// A 64 MiB file whose contents are on the disk before the timing starts.
fs::path make_file(const std::string& name) {
    const fs::path path = bench_dir() / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    std::vector<char> block(1u << 20, 'd');
    for (std::size_t written = 0; written < kFileSize; written += block.size())
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            throw std::runtime_error("cannot write " + path.string());
    ::fsync(fd);
    ::close(fd);
    return path;
}

void BM_TwoPassFileErase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = make_file("korvex_erase_bench.bin");
        state.ResumeTiming();
        const auto outcome = korvex::DeleteFile::TwoPassFileErase(path, 128, korvex::DeleteFile::pooled_random(), 2);
        if (!outcome) {
            state.SkipWithError(outcome.refusal.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * kFileSize));
}
BENCHMARK(BM_TwoPassFileErase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// The floor under the erase: the same four passes (random, zeros, random, zeros, each from the
/// start and synced) as a plain loop of 64 KiB writes, with the random bytes drawn from the same
/// generator in 64 KiB requests. The erase's time over this one is what its blocks, stream and
/// checks cost.
void BM_MinimalPassLoop(benchmark::State& state) {
    std::vector<unsigned char> chunk(64u << 10);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = make_file("korvex_loop_bench.bin");
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        bool ok = true;
        for (int pass = 0; pass < 4 && ok; ++pass) {
            ::lseek(fd, 0, SEEK_SET);
            const bool random = pass % 2 == 0;
            if (!random) std::fill(chunk.begin(), chunk.end(), static_cast<unsigned char>(0));
            for (std::size_t written = 0; written < kFileSize && ok; written += chunk.size()) {
                if (random) korvex::DeleteFile::fill_random(chunk);
                ok = ::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
            }
            ok = ok && ::fdatasync(fd) == 0;
        }
        ::close(fd);
        fs::remove(path);
        if (!ok) {
            state.SkipWithError("a write or sync failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * kFileSize));
}
BENCHMARK(BM_MinimalPassLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Shred(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = make_file("korvex_shred_bench.bin");
        std::string file = path.string();
        char* argv[] = {const_cast<char*>("shred"),
                        const_cast<char*>("-n"),
                        const_cast<char*>("2"),
                        const_cast<char*>("-z"),
                        const_cast<char*>("-u"),
                        file.data(),
                        nullptr};
        state.ResumeTiming();
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "shred", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("shred could not be started");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("shred failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 3 * kFileSize));
}
BENCHMARK(BM_Shred)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// The CSPRNG alone, per request size: where an erase's CPU time goes.
void BM_RandomBytes(benchmark::State& state) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        korvex::DeleteFile::fill_random(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RandomBytes)->Arg(128)->Arg(64 * 1024);

}  // namespace

BENCHMARK_MAIN();
