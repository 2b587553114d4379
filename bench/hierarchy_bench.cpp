// The hierarchy actions against direct loops over the same scene graph:
// - ActivateChildren with recursiveDepth -1 on a tree of 100,000 objects (a 10-ary tree under the
//   parent, breadth first), switching every descendant off and on in turn, against a recursive
//   loop that calls the scene graph's own set_active on the same objects in the same order;
// - GetChildrenByName over 1,000, 10,000 and 100,000 children of which half match, reported as time
//   per child (flat across sizes: linear), against a loop that collects the matching children into
//   a vector, and the copy-per-match form (AddToFsmArray per match) at the smaller sizes, to show
//   the growth it avoids.
// Each pair runs in one process, repetitions interleaved; the program prints the ratios of the
// medians at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvex/hierarchy/activate_children.h"
#include "korvex/hierarchy/get_children_by_name.h"
#include "korvex/hierarchy/register_hierarchy.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kTreeObjects = 100'000;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_hierarchy(reg);
        return reg;
    }();
    return r;
}

/// A world with one machine on "Driver" whose state "Run" holds the actions under test.
struct Driver {
    std::unique_ptr<World> world = std::make_unique<World>(registry());
    StateMachine* machine = nullptr;
    State* state = nullptr;
    Driver() {
        machine = &world->scene().create("Driver").add_component<StateMachine>();
        state = &machine->add_state("Run");
    }
};

struct TreeBench : Driver {
    GameObject* parent = nullptr;
    ActivateChildren* action = nullptr;
    TreeBench() {
        std::vector<GameObject*> nodes;
        nodes.reserve(kTreeObjects);
        nodes.push_back(&world->scene().create("P"));
        for (int i = 1; i < kTreeObjects; ++i)
            nodes.push_back(&world->scene().create("N" + std::to_string(i), &nodes[(i - 1) / 10]->transform()));
        parent = nodes[0];
        action = &machine->add_action<ActivateChildren>(*state);
        action->gameObject.object = GameObjectParam(ObjectRef(parent));
        action->recursiveDepth = IntParam(-1);
    }
};

TreeBench& tree() {
    static TreeBench b;
    return b;
}

void set_all(Transform& t, bool state) {
    for (Transform* child : t.children()) {
        child->game_object().set_active(state);
        set_all(*child, state);
    }
}

void ActivateChildren_Action(benchmark::State& state) {
    TreeBench& b = tree();
    bool on = false;
    for (auto _ : state) {
        b.action->activate = BoolParam(on);
        b.action->on_enter();
        on = !on;
    }
    state.counters["objects"] = kTreeObjects;
}

void ActivateChildren_DirectLoop(benchmark::State& state) {
    TreeBench& b = tree();
    bool on = false;
    for (auto _ : state) {
        set_all(b.parent->transform(), on);
        on = !on;
    }
    state.counters["objects"] = kTreeObjects;
}

/// A parent with `children` children, every other one named "Match".
struct ChildrenBench : Driver {
    GameObject* parent = nullptr;
    GetChildrenByName* action = nullptr;
    Variable* result = nullptr;
    explicit ChildrenBench(int children) {
        parent = &world->scene().create("Parent");
        for (int i = 0; i < children; ++i)
            world->scene().create(i % 2 == 0 ? "Match" : "Other" + std::to_string(i), &parent->transform());
        result = &machine->add_variable(Variable::make_array("found", Kind::GameObject));
        action = &machine->add_action<GetChildrenByName>(*state);
        action->gameObject.object = GameObjectParam(ObjectRef(parent));
        action->childName = TextParam(Text::from_utf8("Match"));
        action->storeResult.bind(result);
    }
};

ChildrenBench& children(int n) {
    static std::map<int, std::unique_ptr<ChildrenBench>> benches;
    auto& b = benches[n];
    if (!b) b = std::make_unique<ChildrenBench>(n);
    return *b;
}

void per_child(benchmark::State& state, int n) {
    state.counters["per_child"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void GetChildrenByName_Action(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ChildrenBench& b = children(n);
    for (auto _ : state) {
        b.action->on_enter();
        benchmark::DoNotOptimize(b.result->array().size());
    }
    if (b.result->array().size() != static_cast<std::size_t>(n / 2)) state.SkipWithError("wrong match count");
    per_child(state, n);
}

void GetChildrenByName_DirectLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ChildrenBench& b = children(n);
    std::vector<GameObject*> found;
    for (auto _ : state) {
        found.clear();
        for (Transform* child : b.parent->transform().children())
            if (child->game_object().name() == "Match") found.push_back(&child->game_object());
        benchmark::DoNotOptimize(found.data());
    }
    per_child(state, n);
}

void GetChildrenByName_CopyPerMatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ChildrenBench& b = children(n);
    Array& a = b.result->array();
    for (auto _ : state) {
        a.resize(0);
        for (Transform* child : b.parent->transform().children()) {
            if (child->game_object().name() != "Match") continue;
            a = GetChildrenByName::AddToFsmArray(a, child->game_object());
            a.commit();
        }
    }
    per_child(state, n);
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    benchmark::RegisterBenchmark("activate/ActivateChildren", &ActivateChildren_Action)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("activate/direct_set_active_loop", &ActivateChildren_DirectLoop)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    for (int n : {1'000, 10'000, 100'000}) {
        benchmark::RegisterBenchmark("children/GetChildrenByName", &GetChildrenByName_Action)
            ->Arg(n)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("children/direct_loop", &GetChildrenByName_DirectLoop)
            ->Arg(n)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int n : {1'000, 10'000})
        benchmark::RegisterBenchmark("children/copy_per_match", &GetChildrenByName_CopyPerMatch)
            ->Arg(n)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    tree();  // build the tree before the first timing
    for (int n : {1'000, 10'000, 100'000}) children(n);
    korvex::bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("ActivateChildren (depth -1, 100,000 objects) / direct set_active loop",
                         "activate/ActivateChildren", "activate/direct_set_active_loop");
    for (const char* n : {"1000", "10000", "100000"})
        reporter.print_ratio((std::string("GetChildrenByName / direct loop, ") + n + " children").c_str(),
                             std::string("children/GetChildrenByName/") + n, std::string("children/direct_loop/") + n);
    benchmark::Shutdown();
    return 0;
}
