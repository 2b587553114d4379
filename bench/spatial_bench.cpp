// ConvertStringToVector3 per parse with an unchanged format (the action keeps the compiled
// expression) against compiling the format for every parse, in the same run; and how long a parse
// takes that a hostile format stops at the match limit. At the end the program prints the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "korvex/spatial/convert_string_to_vector3.h"
#include "korvex/spatial/register_spatial.h"
#include "korvex/spatial/vector3_format.h"

namespace {

using korvex::ConvertStringToVector3;
using korvex::Vector3Format;

constexpr std::u16string_view kSource = u"Vector3(1.5,-2,3e2)";

const korvex::Registry& registry() {
    static const korvex::Registry r = [] {
        korvex::Registry x;
        korvex::register_spatial(x);
        return x;
    }();
    return r;
}

/// The action as a scene binds it: source and result are machine variables, the format its reset value.
void parse_cached(benchmark::State& state) {
    korvex::World world(registry());
    const korvex::LoadResult loaded = korvex::load_scene_text(
        R"J({"format": "korvex-scene", "version": 1, "objects": [{"name": "P", "machines": [{"name": "M",
            "variables": [{"name": "text", "type": "text", "value": "Vector3(1.5,-2,3e2)"},
                          {"name": "v", "type": "vector"}],
            "states": [{"name": "Parse", "actions": [{"class": "ConvertStringToVector3", "params": {
                "source": {"var": "text"}, "storeResult": {"var": "v"}, "everyFrame": true}}]}]}]}]})J",
        "bench.json", world);
    if (!loaded.ok()) throw std::runtime_error(loaded.errors.front().to_string());
    world.step();
    korvex::StateMachine& m = *world.machines().at(0);
    auto& action = dynamic_cast<ConvertStringToVector3&>(*m.active_state()->actions().at(0));
    const korvex::Variable& v = *m.find_variable("v");
    for (auto _ : state) {
        action.DoParsing();
        benchmark::DoNotOptimize(v.get<korvex::Vector3>());
    }
    if (!(v.get<korvex::Vector3>() == korvex::Vector3(1.5f, -2, 300))) state.SkipWithError("wrong result");
}

/// What the action would do without keeping the expression: build and compile it for each parse.
void parse_compiling_each_time(benchmark::State& state) {
    korvex::Vector3 result;
    for (auto _ : state) {
        result = Vector3Format(ConvertStringToVector3::kDefaultFormat).parse(kSource).value;
        benchmark::DoNotOptimize(result);
    }
    if (!(result == korvex::Vector3(1.5f, -2, 300))) state.SkipWithError("wrong result");
}

/// Catastrophic backtracking, stopped by the match limit.
void parse_hostile_format(benchmark::State& state) {
    const Vector3Format format(u"(a*)*[bc]");
    const std::u16string source = std::u16string(40, u'a') + u"!";
    for (auto _ : state) {
        Vector3Format::Result r = format.parse(source);
        benchmark::DoNotOptimize(r);
        if (r.error.empty()) state.SkipWithError("the match limit was not reached");
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;  ///< real time per iteration
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool usable = r.run_type == Run::RT_Iteration || r.aggregate_name == "median";
            if (!r.error_occurred && usable && r.iterations > 0)
                seconds[r.run_name.str()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("parse/cached", parse_cached)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("parse/compiling_each_time", parse_compiling_each_time)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("parse/hostile_format_to_match_limit", parse_hostile_format)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    const auto cached = s.find("parse/cached");
    const auto compiling = s.find("parse/compiling_each_time");
    if (cached != s.end() && compiling != s.end() && cached->second > 0)
        std::printf("\nper parse, compiling each time / cached: %.1fx (%.0f ns against %.0f ns)\n",
                    compiling->second / cached->second, compiling->second * 1e9, cached->second * 1e9);
    benchmark::Shutdown();
    return 0;
}
