// Cost of the animation pass per playing clip, against keeping the same clip time by hand in a
// per-frame hook, and heap allocations per frame in steady state: none for clip time alone; clip
// events call their method by name, which is measured per event.
//
// 10,000 objects each carry a player looping a one-second clip at speed 2 (and, with events, one
// event at 0.5 s calling a sibling component's method); the peer's component does the same sums
// and wrap test in its per-frame hook and calls the method's work directly.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "korvex/host/animation/animation_player.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"

namespace korvex {
namespace {

constexpr int kPlayers = 10'000;

/// What a clip event calls, and what the peer calls directly.
struct Hits {
    std::uint64_t count = 0;
};
[[gnu::noinline]] void hit(Hits& h) { ++h.count; }

class Target final : public Component {
public:
    static constexpr std::string_view kClassName = "BenchTarget";
    Hits hits;
    unsigned passes() const override { return 0; }
    void describe_methods(Methods& methods) override {
        methods.add("Hit", [this] { hit(hits); });
    }
};

/// The peer: the same clip time kept by hand in a per-frame hook, with the wrap and the event
/// test written out, and the event's work called directly.
class HandClip final : public Component {
public:
    static constexpr std::string_view kClassName = "BenchHandClip";
    Hits hits;
    bool with_event = false;
    double elapsed = 0.0;
    unsigned passes() const override { return kUpdatePass; }
    void on_update() override {
        const double from = elapsed;
        elapsed += static_cast<double>(world().delta_time()) * 2.0;
        if (with_event && std::floor(from - 0.5) != std::floor(elapsed - 0.5)) hit(hits);
    }
};

enum class Host { Player, Hand };

struct Setup {
    Registry registry;
    std::unique_ptr<World> world;
    std::vector<Hits*> hits;

    Setup(Host host, bool events, int players) {
        world = std::make_unique<World>(registry);
        for (int i = 0; i < players; ++i) {
            GameObject& g = world->scene().create("Clip" + std::to_string(i));
            if (host == Host::Hand) {
                auto& c = g.add_component<HandClip>();
                c.with_event = events;
                hits.push_back(&c.hits);
                continue;
            }
            auto& p = g.add_component<AnimationPlayer>();
            p.add_clip("spin", 1.0f, AnimationPlayer::WrapMode::loop, 2.0f);
            if (events) p.add_event("spin", 0.5f, "Hit");
            hits.push_back(&g.add_component<Target>().hits);
            p.play();
        }
        for (int i = 0; i < 4; ++i) world->step();
    }
};

void run_bench(benchmark::State& state, Host host, bool events) {
    const int players = static_cast<int>(state.range(0));
    Setup setup(host, events, players);
    std::uint64_t allocations = 0;
    const std::uint64_t hits_before = setup.hits.front()->count;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        setup.world->step();
        allocations += bench::allocation_count() - before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ns_per_clip"] =
        benchmark::Counter(iterations * players, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
    const double fired = static_cast<double>(setup.hits.front()->count - hits_before) * players;
    state.counters["events"] = fired;
    state.counters["allocs_per_event"] = fired > 0 ? static_cast<double>(allocations) / fired : 0.0;
}

// Clip time alone: a looping clip per player, no events.
void BM_PlayerFrame(benchmark::State& state) { run_bench(state, Host::Player, false); }
void BM_HandClipFrame(benchmark::State& state) { run_bench(state, Host::Hand, false); }
// With one event per cycle (twice a second) calling a method of a sibling component by name.
void BM_PlayerFrameWithEvents(benchmark::State& state) { run_bench(state, Host::Player, true); }
void BM_HandClipFrameWithEvents(benchmark::State& state) { run_bench(state, Host::Hand, true); }

BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond)->Arg(kPlayers);
BENCHMARK(BM_HandClipFrame)->Unit(benchmark::kMicrosecond)->Arg(kPlayers);
BENCHMARK(BM_PlayerFrameWithEvents)->Unit(benchmark::kMicrosecond)->Arg(kPlayers);
BENCHMARK(BM_HandClipFrameWithEvents)->Unit(benchmark::kMicrosecond)->Arg(kPlayers);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
