// Overhead of the state-machine runtime per per-frame hook, against calling the same function
// directly and through a plain loop of virtual calls, and heap allocations per frame in steady
// state.
//
// 10,000 objects each carry one state machine whose only state holds one action; the action's
// per-frame hook calls work() on its own member. The peer calls work() on the same members in a
// plain loop. Both are timed in the same iterations, so the overhead counter compares like with like.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "korvex/host/actions/send_event.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"

namespace korvex {
namespace {

/// The scene size of the measurement; the benchmarks also run a scene small enough to stay in cache.
constexpr int kMachines = 10'000;
constexpr int kCachedMachines = 1'000;

struct Work {
    float a = 1.0f;
    float b = 0.5f;
};

// A small fixed amount of work: a few multiply-adds that converge, so values stay normal.
[[gnu::noinline]] void work(Work& w) {
    w.a = w.a * 0.5f + w.b;
    w.b = w.b * 0.75f + 0.25f;
    w.a = w.a * 0.875f + 0.125f;
}

class WorkAction final : public Action {
public:
    static constexpr std::string_view kClassName = "BenchWork";
    Work state;
    void on_update() override { work(state); }
};

// The engine-only peer: the same work from a component's per-frame hook, no state machine. It
// takes part in the per-frame pass alone, as the machines of this scene do.
class WorkComponent final : public Component {
public:
    static constexpr std::string_view kClassName = "BenchWorkComponent";
    Work state;
    unsigned passes() const override { return kUpdatePass; }
    void on_update() override { work(state); }
};

// The floor a frame is measured against: one virtual call per object, on objects apart on the heap.
struct Hooked {
    virtual ~Hooked() = default;
    virtual void hook() = 0;
};
struct WorkHooked final : Hooked {
    Work state;
    void hook() override { work(state); }
};

enum class Host { StateMachine, Component };

struct Setup {
    Registry registry;
    std::unique_ptr<World> world;
    std::vector<Work*> works;

    Setup(Host host, bool fixed_steps, int machines) {
        WorldSettings settings;
        // The world refuses a fixed step of 0; the smallest frame step under the largest fixed step
        // leaves one fixed step in 100,000 frames, none within a measurement.
        if (!fixed_steps) {
            settings.delta_time = WorldSettings::kMinTimeStep;
            settings.fixed_delta_time = WorldSettings::kMaxTimeStep;
        }
        world = std::make_unique<World>(registry, settings);
        works.reserve(static_cast<std::size_t>(machines));
        for (int i = 0; i < machines; ++i) {
            GameObject& g = world->scene().create("Machine" + std::to_string(i));
            if (host == Host::Component) {
                works.push_back(&g.add_component<WorkComponent>().state);
                continue;
            }
            auto& m = g.add_component<StateMachine>();
            m.set_name("Main");
            State& run = m.add_state("Run");
            works.push_back(&m.add_action<WorkAction>(run).state);
        }
        // Start hooks run in the first frame; a few more settle every buffer into steady state.
        for (int i = 0; i < 4; ++i) world->step();
    }
};

/// A plain loop of virtual calls over `count` objects, each allocated on its own, timed per frame
/// like the world's step; the direct calls on the same members beside it.
void BM_PlainVirtualCalls(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<Hooked>> objects;
    std::vector<Work*> works;
    for (std::size_t i = 0; i < count; ++i) {
        auto h = std::make_unique<WorkHooked>();
        works.push_back(&h->state);
        objects.push_back(std::move(h));
    }
    using Clock = std::chrono::steady_clock;
    double loop_seconds = 0.0, direct_seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& h : objects) h->hook();
        const auto t1 = Clock::now();
        for (Work* w : works) work(*w);
        const auto t2 = Clock::now();
        const double loop = std::chrono::duration<double>(t1 - t0).count();
        loop_seconds += loop;
        direct_seconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(loop);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.counters["virtual_ns_per_call"] = loop_seconds * 1e9 / calls;
    state.counters["direct_ns_per_call"] = direct_seconds * 1e9 / calls;
    benchmark::DoNotOptimize(works.front()->a);
}

void run_bench(benchmark::State& state, Host host, bool fixed_steps) {
    const int machines = static_cast<int>(state.range(0));
    Setup setup(host, fixed_steps, machines);
    using Clock = std::chrono::steady_clock;
    double frame_seconds = 0.0;
    double direct_seconds = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        const auto t0 = Clock::now();
        setup.world->step();
        const auto t1 = Clock::now();
        allocations += bench::allocation_count() - before;
        for (Work* w : setup.works) work(*w);
        const auto t2 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        frame_seconds += frame;
        direct_seconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(frame);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double hooks = iterations * machines;
    state.counters["frame_ns_per_hook"] = frame_seconds * 1e9 / hooks;
    state.counters["direct_ns_per_call"] = direct_seconds * 1e9 / hooks;
    state.counters["overhead_ns_per_hook"] = (frame_seconds - direct_seconds) * 1e9 / hooks;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
    benchmark::DoNotOptimize(setup.works.front()->a);
}

/// A chain of `count` machines, each in Idle until GO takes it to Fire, whose enter hook sends GO on
/// (to the machine before it, or as a broadcast); the last one starts in Fire. The first frame runs
/// the whole chain.
void run_chain(benchmark::State& state, bool broadcast) {
    const int count = static_cast<int>(state.range(0));
    Registry registry;
    register_host(registry);
    double seconds = 0.0;
    for (auto _ : state) {
        World world(registry);
        GameObject* before = nullptr;
        for (int i = 0; i < count; ++i) {
            GameObject& g = world.scene().create("Chain" + std::to_string(i));
            auto& m = g.add_component<StateMachine>();
            m.set_name("Main");
            State& idle = m.add_state("Idle");
            State& fire = m.add_state("Fire");
            State& done = m.add_state("Done");
            m.add_transition(idle, "GO", fire);
            m.add_transition(fire, "FINISHED", done);
            if (i == count - 1) m.set_start_state(fire);
            if (i > 0 || broadcast) {
                auto& send = m.add_action<SendEvent>(fire);
                send.sendEvent = EventParam("GO");
                send.target = broadcast ? SendEvent::Target::broadcast : SendEvent::Target::gameObject;
                if (!broadcast) send.gameObject = GameObjectParam(ObjectRef(before));
            }
            before = &g;
        }
        const auto t0 = std::chrono::steady_clock::now();
        world.step();
        const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += frame;
        state.SetIterationTime(frame);
        if (world.machines().front()->active_state()->name() != "Done") state.SkipWithError("the chain did not run through");
    }
    state.counters["ns_per_machine"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * count);
}

// Every machine of the chain broadcasts: each of the `count` broadcasts reaches every machine.
void BM_BroadcastChain(benchmark::State& state) { run_chain(state, true); }
// The peer: the same chain passed on by sends to one object each.
void BM_SendChain(benchmark::State& state) { run_chain(state, false); }

// The whole frame with the default settings: fixed steps, per-frame, late and interface passes.
void BM_StateMachineFrame(benchmark::State& state) { run_bench(state, Host::StateMachine, true); }
// Without fixed steps, closer to the cost of the per-frame pass alone.
void BM_StateMachineFrameNoFixedStep(benchmark::State& state) { run_bench(state, Host::StateMachine, false); }
// The engine's share: the same hooks from plain components.
void BM_ComponentFrame(benchmark::State& state) { run_bench(state, Host::Component, true); }

BENCHMARK(BM_StateMachineFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(kMachines)->Arg(kCachedMachines);
BENCHMARK(BM_StateMachineFrameNoFixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(kMachines);
BENCHMARK(BM_ComponentFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(kMachines)->Arg(kCachedMachines);
BENCHMARK(BM_BroadcastChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(4000);
BENCHMARK(BM_SendChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(4000);
BENCHMARK(BM_PlainVirtualCalls)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(kMachines)->Arg(kCachedMachines);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
