#pragma once
// The report page: one self-contained HTML file (its styles, script and data inside it) that shows
// a run of scene files, written by `korvex report` and `korvex test --html` (docs/report.md).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvex::cli {

/// True when `text` is whole report data as a run writes it: one JSON object on one line, ended by
/// its newline (a run cut short leaves a file without it). Not a parse: the text comes from this
/// command's own runs, and is checked for being whole, not for being JSON.
bool is_report_data(const std::string& text);

/// One scene's entry in the page's data, ready to be written: `head` ({"scene", "outcome",
/// "seconds", "note", "failures", "output", "expectations"}) and the fields of the run's report
/// data (`data`, checked by is_report_data, or empty when the run left none) as one JSON object,
/// escaped for the page. Made as each run ends, so that writing the page is only copying.
std::string report_page_scene(const nlohmann::ordered_json& head, const std::string& data);

/// Writes the page: `summary` holds the counts ({"scenes", "passed", ...}), `scenes` the entries
/// made by report_page_scene. False when a write failed.
bool write_report_page(std::FILE* out, std::string_view title, const nlohmann::ordered_json& summary,
                       const std::vector<std::string>& scenes);

/// Writes the page to `path` ("-": standard output). A regular file (or a new one) is written
/// beside it under a temporary name and renamed over it once whole, so that a failed write leaves
/// what was there; anything else (a device, a pipe) is written in place. The message on failure.
std::string write_report_file(const std::string& path, std::string_view title, const nlohmann::ordered_json& summary,
                              const std::vector<std::string>& scenes);

}  // namespace korvex::cli
