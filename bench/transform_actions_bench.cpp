// Translate against a plain loop doing the same work: 10,000 objects, each moved by a speed every
// frame.
// - Translate_machines: one machine per object, whose state holds one Translate (world space, per
//   second, every frame); the time of a whole frame (World::step);
// - Translate_one_machine: one machine whose state holds 10,000 Translates, one per object;
// - empty_frame: World::step over the same objects with one machine and no actions;
// - plain_loop: a loop over the same objects that sets each position to position + speed * dt.
// Each runs in one process, repetitions interleaved; the program prints the ratios of the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "korvex/host/actions/transform/translate.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kObjects = 10'000;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        return reg;
    }();
    return r;
}

Translate& add_translate(StateMachine& m, State& s) {
    auto& t = m.add_action<Translate>(s);
    t.vector = Vector3{1.0f, 0.0f, 0.5f};
    t.space = TransformAction::Space::world;
    t.perSecond = true;
    t.everyFrame = true;
    return t;
}

void Translate_machines(benchmark::State& state) {
    World world(registry());
    for (int i = 0; i < kObjects; ++i) {
        auto& m = world.scene().create("Mover").add_component<StateMachine>();
        add_translate(m, m.add_state("Run"));
    }
    world.step();  // start pass and first entry out of the timing
    for (auto _ : state) world.step();
}

void Translate_one_machine(benchmark::State& state) {
    World world(registry());
    auto& m = world.scene().create("Driver").add_component<StateMachine>();
    State& run = m.add_state("Run");
    for (int i = 0; i < kObjects; ++i) {
        GameObject& g = world.scene().create("Mover");
        auto& t = add_translate(m, run);
        t.gameObject.mode = OwnerParam::Mode::Specified;
        t.gameObject.object = ObjectRef(&g);
    }
    world.step();
    for (auto _ : state) world.step();
}

// What a frame of the same world costs without the actions: the floor under the two above.
void Empty_frame(benchmark::State& state) {
    World world(registry());
    world.scene().create("Driver").add_component<StateMachine>().add_state("Run");
    for (int i = 0; i < kObjects; ++i) world.scene().create("Mover");
    world.step();
    for (auto _ : state) world.step();
}

void Plain_loop(benchmark::State& state) {
    World world(registry());
    std::vector<Transform*> transforms;
    for (int i = 0; i < kObjects; ++i) transforms.push_back(&world.scene().create("Mover").transform());
    const Vector3 speed{1.0f, 0.0f, 0.5f};
    for (auto _ : state) {
        const float dt = world.delta_time();
        for (Transform* t : transforms) t->set_position(t->position() + speed * dt);
        benchmark::ClobberMemory();
    }
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    for (auto [name, fn] :
         {std::pair{"translate/Translate_machines", &Translate_machines},
          std::pair{"translate/Translate_one_machine", &Translate_one_machine},
          std::pair{"translate/empty_frame", &Empty_frame}, std::pair{"translate/plain_loop", &Plain_loop}})
        benchmark::RegisterBenchmark(name, fn)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("Translate, a machine per object (whole frame) / plain loop", "translate/Translate_machines",
                         "translate/plain_loop", bench::MedianRatioReporter::Unit::Microseconds);
    reporter.print_ratio("Translate, 10,000 in one machine (whole frame) / plain loop", "translate/Translate_one_machine",
                         "translate/plain_loop", bench::MedianRatioReporter::Unit::Microseconds);
    reporter.print_ratio("Empty frame of 10,000 objects / plain loop", "translate/empty_frame", "translate/plain_loop",
                         bench::MedianRatioReporter::Unit::Microseconds);
}
