#pragma once
// The outcome of one run: whether it failed (an unhandled exception, a line at the --fail-on
// level, an expectation, unsaved preferences), the failure lines on standard error, and the JSON
// report that `run --report` writes and `korvex test` gathers (docs/testing.md).

#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace korvex {
class ExpectationCheck;
class Log;
}  // namespace korvex

namespace korvex::cli {

struct RunVerdict {
    std::string scene;
    /// "warning", "error" or empty.
    std::string fail_on;
    std::uint64_t frames = 0;
    /// Null when the expectations were not checked.
    const ExpectationCheck* check = nullptr;
    const Log& log;
    bool saved = true;
};

/// The report of a run as JSON: {"scene", "passed", "frames", "log": {level: count}, "fail_on",
/// "failures": [line...], "expectations": [...]}.
nlohmann::ordered_json run_report(const RunVerdict& verdict);

/// Prints each failure on standard error and writes the report to `report` (when not null).
/// True when the run failed.
bool report_verdict(const RunVerdict& verdict, std::FILE* report);

}  // namespace korvex::cli
