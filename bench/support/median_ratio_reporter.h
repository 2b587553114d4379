#pragma once
// The console reporter of benchmarks that time ours against a peer with repetitions: it keeps each
// benchmark's median real time and prints the ratio of two of them after the run.
//
//     MedianRatioReporter reporter;
//     benchmark::RunSpecifiedBenchmarks(&reporter);
//     reporter.print_ratio("CombineMeshes / plain loop", "combine/CombineMeshes", "combine/plain_loop");

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace korvex::bench {

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    /// Units of the times printed beside a ratio.
    enum class Unit { Milliseconds, Microseconds };

    /// Median real time per iteration in seconds, by name ("function" or "function/args").
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.aggregate_name == "median")
                seconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    /// "what: 1.04x (72.100 ms against 69.100 ms)"; nothing when either median is missing.
    void print_ratio(const char* what, const std::string& ours, const std::string& peer,
                     Unit unit = Unit::Milliseconds) const {
        const auto a = seconds.find(ours), p = seconds.find(peer);
        if (a == seconds.end() || p == seconds.end() || p->second <= 0) return;
        if (unit == Unit::Milliseconds)
            std::printf("%s: %.2fx (%.3f ms against %.3f ms)\n", what, a->second / p->second, a->second * 1e3,
                        p->second * 1e3);
        else
            std::printf("%s: %.2fx (%.2f us against %.2f us)\n", what, a->second / p->second, a->second * 1e6,
                        p->second * 1e6);
    }
};

}  // namespace korvex::bench
