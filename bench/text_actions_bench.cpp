// The text actions against a plain loop doing the same appends: 10,000 texts built every frame from
// constants and text variables, in one machine, each into its own text variable, and the heap
// allocations per frame once the texts have their size (none expected: a result that does not
// grow is written into its variable's own buffer).
// - BuildText: parts "Score: ", {score}, " / best ", {best};
// - FormatText: "Score: {0} / best {1}" with the same two arguments;
// - IntToText_BuildText: an int written as text, then built as above (20,000 actions);
// - empty_frame: World::step of the same world, one machine and no actions;
// - plain_loop / plain_loop_int: the same appends into 10,000 reused std::u16string (the int
//   written with std::to_chars first).
// Each runs in one process, repetitions interleaved; the program prints the ratios of the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "korvex/host/actions/convert/int_to_text.h"
#include "korvex/host/actions/text/build_text.h"
#include "korvex/host/actions/text/format_text.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kTexts = 10'000;
// Longer than a string's inline buffer, so that a text written anew each frame would allocate.
constexpr std::u16string_view kScore = u"1234567890", kBest = u"9999999999";
constexpr int kPoints = 1234567890;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        return reg;
    }();
    return r;
}

TextParam bound(Variable& v) {
    TextParam p;
    p.bind(&v);
    return p;
}

enum class Builder { build, format, int_then_build };

/// One machine with the score and best variables and kTexts label variables, and in its state
/// one builder per label.
struct TextWorld {
    World world{registry()};
    StateMachine* machine = nullptr;

    explicit TextWorld(Builder builder) {
        machine = &world.scene().create("Labels").add_component<StateMachine>();
        StateMachine& m = *machine;
        State& run = m.add_state("Run");
        Variable& score = m.add_variable(Variable("score", Kind::Text));
        Variable& best = m.add_variable(Variable("best", Kind::Text));
        Variable& points = m.add_variable(Variable("points", Kind::Int));
        score.get<Text>() = Text(kScore);
        best.get<Text>() = Text(kBest);
        points.get<int>() = kPoints;
        for (int i = 0; i < kTexts; ++i) {
            Variable& label = m.add_variable(Variable("label" + std::to_string(i), Kind::Text));
            Variable* shown = &score;
            if (builder == Builder::int_then_build) {
                shown = &m.add_variable(Variable("score" + std::to_string(i), Kind::Text));
                auto& convert = m.add_action<IntToText>(run);
                convert.intValue.bind(&points);
                convert.storeResult = bound(*shown);
                convert.everyFrame = true;
            }
            if (builder == Builder::format) {
                auto& f = m.add_action<FormatText>(run);
                f.format = Text(u"Score: {0} / best {1}");
                f.arguments = {bound(*shown), bound(best)};
                f.storeResult = bound(label);
                f.everyFrame = true;
            } else {
                auto& b = m.add_action<BuildText>(run);
                b.parts = {TextParam(Text(u"Score: ")), bound(*shown), TextParam(Text(u" / best ")), bound(best)};
                b.storeResult = bound(label);
                b.everyFrame = true;
            }
        }
        // The start pass and the first frames out of the timing: the labels get their size.
        for (int i = 0; i < 3; ++i) world.step();
    }
};

void run_frames(benchmark::State& state, Builder builder) {
    TextWorld w(builder);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        w.world.step();
        allocations += bench::allocation_count() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    const Variable* last = w.machine->find_variable("label" + std::to_string(kTexts - 1));
    if (!last || last->get<Text>().view() != u"Score: 1234567890 / best 9999999999") state.SkipWithError("wrong text built");
}

void BuildText_frame(benchmark::State& state) { run_frames(state, Builder::build); }
void FormatText_frame(benchmark::State& state) { run_frames(state, Builder::format); }
void IntToText_BuildText_frame(benchmark::State& state) { run_frames(state, Builder::int_then_build); }

void Empty_frame(benchmark::State& state) {
    World world(registry());
    world.scene().create("Labels").add_component<StateMachine>().add_state("Run");
    world.step();
    for (auto _ : state) world.step();
}

void plain(benchmark::State& state, bool from_int) {
    std::vector<std::u16string> labels(kTexts);
    const std::u16string score(kScore), best(kBest);
    std::u16string shown;
    const auto frame = [&] {
        for (std::u16string& label : labels) {
            const std::u16string* part = &score;
            if (from_int) {
                char digits[16];
                const auto end = std::to_chars(digits, digits + sizeof digits, kPoints).ptr;
                // Widened in place: assign from a range of chars would build a temporary string.
                shown.resize(static_cast<std::size_t>(end - digits));
                std::copy(digits, end, shown.begin());
                part = &shown;
            }
            label.clear();
            label.append(u"Score: ");
            label.append(*part);
            label.append(u" / best ");
            label.append(best);
        }
        benchmark::ClobberMemory();
    };
    frame();  // the labels get their size, as the actions' do before the timing
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        frame();
        allocations += bench::allocation_count() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void Plain_loop(benchmark::State& state) { plain(state, false); }
void Plain_loop_int(benchmark::State& state) { plain(state, true); }

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    for (auto [name, fn] :
         {std::pair{"text/BuildText", &BuildText_frame}, std::pair{"text/FormatText", &FormatText_frame},
          std::pair{"text/IntToText_BuildText", &IntToText_BuildText_frame}, std::pair{"text/empty_frame", &Empty_frame},
          std::pair{"text/plain_loop", &Plain_loop}, std::pair{"text/plain_loop_int", &Plain_loop_int}})
        benchmark::RegisterBenchmark(name, fn)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    using Unit = bench::MedianRatioReporter::Unit;
    reporter.print_ratio("10,000 BuildText (whole frame) / plain loop", "text/BuildText", "text/plain_loop",
                         Unit::Microseconds);
    reporter.print_ratio("10,000 FormatText (whole frame) / plain loop", "text/FormatText", "text/plain_loop",
                         Unit::Microseconds);
    reporter.print_ratio("10,000 IntToText + BuildText (whole frame) / plain loop with to_chars", "text/IntToText_BuildText",
                         "text/plain_loop_int", Unit::Microseconds);
    reporter.print_ratio("Empty frame / plain loop", "text/empty_frame", "text/plain_loop", Unit::Microseconds);
}
