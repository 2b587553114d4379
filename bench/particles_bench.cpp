// One fixed step of a particle system with 10,000 live particles and a trigger, against a plain
// loop that moves 10,000 positions and tests them against one box, in the same iterations; and
// the heap allocations per frame in steady state.
//
// The system shoots 10,000 particles per second of a 1 s lifetime into a cone, so that about
// 10,000 are alive and 200 are born and 200 die in each step; a trigger box sits in their path
// and a listener on the system's object fetches the entering particles at each notification, as
// a game's component would. The "with a wall" case turns the collision module on too, against a
// solid box beyond the trigger. The peer is the least such a step can do: move each position and
// test it against the trigger's box.

#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "korvex/host/particles/particle_scene.h"
#include "korvex/host/particles/particle_system.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/register_host.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"

namespace korvex {
namespace {

constexpr int kParticles = 10'000;
constexpr float kStep = 0.02f;

/// Fetches the entering particles into a buffer of its own, as a game's component would.
class EnterListener final : public Component {
public:
    static constexpr std::string_view kClassName = "BenchEnterListener";
    ParticleSystem* ps = nullptr;
    std::vector<Particle> enter;
    std::uint64_t entered = 0;
    void on_particle_trigger() override {
        entered += static_cast<std::uint64_t>(ps->get_trigger_particles(ParticleTriggerEventType::Enter, enter));
    }
};

struct Setup {
    Registry registry;
    std::unique_ptr<World> world;
    ParticleSystem* ps = nullptr;
    EnterListener* listener = nullptr;

    explicit Setup(bool wall) {
        register_host(registry);
        WorldSettings settings;
        settings.delta_time = kStep;
        settings.fixed_delta_time = kStep;
        world = std::make_unique<World>(registry, settings);
        GameObject& emitter = world->scene().create("Emitter");
        ps = &emitter.add_component<ParticleSystem>();
        ps->set_max_particles(kParticles);
        ps->set_start_lifetime(1.0f);
        ps->set_rate(static_cast<float>(kParticles));
        ps->set_start_speed(5.0f);
        ps->set_spread_angle(30.0f);
        ps->set_trigger_module(true);
        if (wall) ps->set_collision_module(true, -1, ParticleCollisionResponse::Bounce, 0.3f);
        listener = &emitter.add_component<EnterListener>();
        listener->ps = ps;
        GameObject& zone = world->scene().create("Zone");
        zone.transform().set_position({0, 0, 2.5f});
        auto& box = zone.add_component<BoxCollider>();
        box.set_size({2, 2, 1});
        box.set_trigger(true);
        if (wall) {
            GameObject& w = world->scene().create("Wall");
            w.transform().set_position({0, 0, 4.0f});
            w.add_component<BoxCollider>().set_size({6, 6, 0.5f});
        }
        // One second fills the system; a few more steps settle every buffer.
        for (int i = 0; i < 100; ++i) world->step();
    }
};

/// The peer: positions moved by their velocities and tested against one box.
struct Plain {
    std::vector<Vector3> position, velocity;
    Vector3 lo{-1, -1, 2}, hi{1, 1, 3};
    std::uint64_t inside = 0;
    explicit Plain(std::span<const Particle> from) {
        for (const Particle& p : from) {
            position.push_back(p.position);
            velocity.push_back(p.velocity);
        }
    }
    void step() {
        for (std::size_t i = 0; i < position.size(); ++i) {
            Vector3& p = position[i];
            p += velocity[i] * kStep;
            inside += p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
        }
    }
};

void run_bench(benchmark::State& state, bool wall) {
    Setup setup(wall);
    ParticleScene& particles = setup.world->services().get<ParticleScene>();
    Plain plain(setup.ps->particles());
    using Clock = std::chrono::steady_clock;
    double step_seconds = 0.0, plain_seconds = 0.0;
    std::uint64_t allocations = 0, live = 0;
    for (auto _ : state) {
        // The whole frame (physics step, particle step, notifications) for the allocation count;
        // the particle step alone for the time.
        const std::uint64_t before = bench::allocation_count();
        setup.world->step();
        const auto t0 = Clock::now();
        particles.fixed_step(kStep);
        const auto t1 = Clock::now();
        allocations += bench::allocation_count() - before;
        plain.step();
        const auto t2 = Clock::now();
        live += static_cast<std::uint64_t>(setup.ps->particle_count());
        const double step = std::chrono::duration<double>(t1 - t0).count();
        step_seconds += step;
        plain_seconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(step);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["step_us"] = step_seconds * 1e6 / iterations;
    state.counters["plain_us"] = plain_seconds * 1e6 / iterations;
    state.counters["ratio"] = step_seconds / plain_seconds;
    state.counters["live"] = static_cast<double>(live) / iterations;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
    benchmark::DoNotOptimize(plain.inside);
    benchmark::DoNotOptimize(setup.listener->entered);
}

void BM_ParticleStepWithTrigger(benchmark::State& state) { run_bench(state, false); }
void BM_ParticleStepWithTriggerAndWall(benchmark::State& state) { run_bench(state, true); }

BENCHMARK(BM_ParticleStepWithTrigger)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStepWithTriggerAndWall)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    // Bullet's own allocations count too.
    btAlignedAllocSetCustom(korvex::bench::counted_malloc, [](void* p) { std::free(p); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
