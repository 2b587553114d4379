#pragma once
// The reports of a suite of scenes, as `korvex test` writes them and `korvex merge` joins them:
// JUnit XML and the JSON report (docs/testing.md, "Reports"), made from the same entries so that a
// merged report is written exactly as one run's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvex::cli {

/// One scene's result as the reports give it.
struct SceneReport {
    std::string scene;
    /// "passed", "failed", "bad input" or "skipped".
    std::string outcome;
    double seconds = 0;
    /// Why it was skipped, or how its process ended when not by itself; empty when neither.
    std::string note;
    std::vector<std::string> failures;
    /// The run's own report (run --report), or null.
    nlohmann::ordered_json run;
    std::string output;
    /// Its place in an unsharded run: the PATH it was found through (its position on the command
    /// line), and its path below that folder (its key, which also decides its share).
    std::uint64_t argument = 0;
    std::string key;
    /// What the run recorded for the report page: one JSON object on one line, ended by its
    /// newline, or empty when there is none.
    std::string data;
};

struct SuiteTotals {
    std::size_t passed = 0, failed = 0, bad_input = 0, skipped = 0;
    double seconds = 0;
};

/// The counts of the reports: `failed` includes the scenes in bad input.
SuiteTotals count_outcomes(const std::vector<SceneReport>& scenes, double seconds);

/// The share a run took, as its JSON report records it.
struct ShareRecord {
    std::uint64_t index = 1, count = 1;
};

std::string junit_xml(const std::vector<SceneReport>& scenes, const SuiteTotals& totals);

/// The JSON report: the counts, "shard" (the share taken, or null for the whole suite) and the
/// scenes, each with its run's report data.
std::string json_report(const std::vector<SceneReport>& scenes, const SuiteTotals& totals,
                        const std::optional<ShareRecord>& shard);

/// "3 passed, 1 failed, 2 skipped": the last line on the terminal (", N skipped" only when some were).
std::string summary_line(const SuiteTotals& totals);

/// The scene's entry in the report page's data (report_page_scene).
std::string page_scene(const SceneReport& scene);

/// The counts at the head of the report page.
nlohmann::ordered_json page_counts(const SuiteTotals& totals, std::size_t scenes);

/// "0.012": the seconds as the reports and the terminal lines write them.
std::string seconds_text(double seconds);

}  // namespace korvex::cli
