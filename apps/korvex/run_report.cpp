#include "run_report.h"

#include "korvex/host/core/log.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/expectation_check.h"

namespace korvex::cli {

namespace {

// Steps through the levels by integer value, so they must be consecutive and rise in severity up
// to Exception.
std::size_t lines_at_or_above(const Log& log, LogLevel level) {
    std::size_t n = 0;
    for (int l = static_cast<int>(level); l <= static_cast<int>(LogLevel::Exception); ++l)
        n += log.count(static_cast<LogLevel>(l));
    return n;
}

std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

nlohmann::ordered_json run_report(const RunVerdict& v) {
    using J = nlohmann::ordered_json;
    J failures = J::array();
    if (const std::size_t n = v.log.count(LogLevel::Exception))
        failures.push_back(v.scene + ": the run logged " + plural(n, "unhandled exception"));
    if (!v.fail_on.empty()) {
        const LogLevel level = v.fail_on == "warning" ? LogLevel::Warning : LogLevel::Error;
        // Exceptions are failures of their own, above; this counts the lines at the level up to errors.
        std::size_t n = lines_at_or_above(v.log, level) - v.log.count(LogLevel::Exception);
        if (v.check)
            for (int l = static_cast<int>(level); l < static_cast<int>(LogLevel::Exception); ++l)
                n -= v.check->expected_lines(static_cast<LogLevel>(l));
        if (n)
            failures.push_back(v.scene + ": the run logged " + plural(n, v.fail_on == "warning" ? "line" : "error line") +
                               " at level " + v.fail_on + " or above (--fail-on " + v.fail_on + ")");
    }
    if (!v.saved) failures.push_back(v.scene + ": an output of the run was not written in full (the lines above say which)");
    J expectations = J::array();
    if (v.check)
        for (const ExpectationResult& r : v.check->results()) {
            if (!r.passed) failures.push_back(r.message);
            expectations.push_back(J{{"path", r.expectation->path},
                                     {"line", r.expectation->line},
                                     {"expects", r.expectation->describe()},
                                     {"frame", r.frame},
                                     {"passed", r.passed},
                                     {"expected", r.expected},
                                     {"got", r.got}});
        }
    J log = J::object();
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Exception})
        log[std::string(to_string(l))] = v.log.count(l);
    return J{{"scene", v.scene},
             {"passed", failures.empty()},
             {"frames", v.frames},
             {"fail_on", v.fail_on.empty() ? J(nullptr) : J(v.fail_on)},
             {"log", log},
             {"failures", failures},
             {"expectations", expectations}};
}

bool report_verdict(const RunVerdict& verdict, std::FILE* report) {
    const auto r = run_report(verdict);
    for (const auto& line : r["failures"])
        std::fprintf(stderr, "FAILED %s\n", escape_controls(line.get<std::string>(), false).c_str());
    if (report) {
        // Log text may hold invalid UTF-8, on which dump throws by default; replace writes U+FFFD
        // instead.
        const std::string text = r.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        std::fwrite(text.data(), 1, text.size(), report);
        std::fflush(report);
    }
    // True means failed, the inverse of "passed".
    return !r["passed"].get<bool>();
}

}  // namespace korvex::cli
