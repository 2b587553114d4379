#pragma once
// The report page: one self-contained HTML file (its styles, script and data inside it) that shows
// a run of scene files, written by `korvex report` and `korvex test --html` (docs/report.md).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvex::cli {

/// One scene of the page: what the test run knows of it, and what its run recorded.
struct ReportPageScene {
    /// {"scene", "outcome", "seconds", "note", "failures", "output", "expectations"}.
    nlohmann::ordered_json head;
    /// The run's --report-data JSON object as it was written, or empty when there is none.
    std::string data;
};

/// Writes the page: `summary` holds the counts ({"scenes", "passed", ...}). False when a write failed.
bool write_report_page(std::FILE* out, std::string_view title, const nlohmann::ordered_json& summary,
                       const std::vector<ReportPageScene>& scenes);

/// Writes the page to `path` ("-": standard output). A regular file (or a new one) is written
/// beside it under a temporary name and renamed over it once whole, so that a failed write leaves
/// what was there; anything else (a device, a pipe) is written in place. The message on failure.
std::string write_report_file(const std::string& path, std::string_view title, const nlohmann::ordered_json& summary,
                              const std::vector<ReportPageScene>& scenes);

}  // namespace korvex::cli
