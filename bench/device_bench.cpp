// Cost of RAMUsage's per-frame reading of the allocator's in-use bytes, against calling the same
// measure directly in a plain loop, and heap allocations per frame in steady state (none).
//
// 1,000 objects each carry a RAMUsage on the default memory statistics (glibc's mallinfo2); the peer
// is a component whose per-frame hook calls mallinfo2 itself and does the same conversion. Both run
// through the same frame loop, so the ratio is what the service and the component add per reading.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>

#include "korvex/device/ram_usage.h"
#include "korvex/device/register_device.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kComponents = 1'000;

/// The peer: the allocator's figure read and converted in a per-frame hook, without a service.
class DirectReading final : public Component {
public:
    static constexpr std::string_view kClassName = "BenchDirectReading";
    float figure = 0.0f;
    unsigned passes() const override { return kUpdatePass; }
    void on_update() override {
        const struct mallinfo2 info = ::mallinfo2();
        figure = static_cast<float>(static_cast<std::int64_t>(info.uordblks + info.hblkhd)) * RAMUsage::kBytesToMebibytes;
    }
};

enum class Host { RamUsage, Direct };

struct Setup {
    Registry registry;
    std::unique_ptr<World> world;

    explicit Setup(Host host) {
        register_device(registry);
        world = std::make_unique<World>(registry);
        for (int i = 0; i < kComponents; ++i) {
            GameObject& g = world->scene().create("Probe" + std::to_string(i));
            if (host == Host::RamUsage) g.add_component<RAMUsage>();
            else g.add_component<DirectReading>();
        }
        for (int i = 0; i < 4; ++i) world->step();
    }
};

void run_bench(benchmark::State& state, Host host) {
    Setup setup(host);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        setup.world->step();
        allocations += bench::allocation_count() - before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ns_per_reading"] =
        benchmark::Counter(iterations * kComponents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
}

void BM_RamUsageFrame(benchmark::State& state) { run_bench(state, Host::RamUsage); }
void BM_DirectReadingFrame(benchmark::State& state) { run_bench(state, Host::Direct); }

BENCHMARK(BM_RamUsageFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectReadingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvex::bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("RAMUsage frame / direct mallinfo2 frame", "BM_RamUsageFrame", "BM_DirectReadingFrame",
                         korvex::bench::MedianRatioReporter::Unit::Microseconds);
    benchmark::Shutdown();
    return 0;
}
