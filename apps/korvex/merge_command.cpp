// korvex merge: joins the JSON reports of a suite's shares into the reports of one run: JUnit XML,
// the JSON report and the report page, with the scenes in the order an unsharded run gives them.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "output_file.h"
#include "report_page.h"
#include "suite_report.h"
#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;

struct MergeOptions {
    std::vector<std::string> results;
    std::string junit;
    std::string json;
    std::string html;
};

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex merge: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

/// One shard's report as read: its share (when it took one), its time and its scenes.
struct ShardReport {
    std::string path;
    std::optional<ShareRecord> share;
    double seconds = 0;
    std::vector<SceneReport> scenes;
    /// Scenes that carry no place in the suite (a report from before places were written).
    bool unplaced = false;
};

bool is_outcome(const Json& v) {
    return v.is_string() && (v == "passed" || v == "failed" || v == "bad input" || v == "skipped");
}

/// Reads one report; the message when it is not one that `korvex test --json` writes.
std::optional<ShardReport> read_report(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + quote_outside(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const Json doc = Json::parse(in, nullptr, false);
    const auto not_report = [&](const std::string& why) {
        error = quote_outside(path) + " is not a report of korvex test --json: " + why;
        return std::nullopt;
    };
    if (doc.is_discarded()) return not_report("it is not JSON");
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return not_report("no \"scenes\" list");
    ShardReport r;
    r.path = path;
    if (doc.contains("seconds") && doc["seconds"].is_number()) r.seconds = doc["seconds"].get<double>();
    if (const auto s = doc.find("shard"); s != doc.end() && !s->is_null()) {
        if (!s->is_object() || !(*s)["index"].is_number_unsigned() || !(*s)["count"].is_number_unsigned())
            return not_report("\"shard\" is not {\"index\", \"count\"}");
        r.share = ShareRecord{(*s)["index"].get<std::uint64_t>(), (*s)["count"].get<std::uint64_t>()};
        if (r.share->index < 1 || r.share->index > r.share->count) return not_report("\"shard\" is not a share");
    }
    std::size_t n = 0;
    for (const Json& e : doc["scenes"]) {
        const std::string where = "scene " + std::to_string(n++);
        if (!e.is_object() || !e.contains("scene") || !e["scene"].is_string())
            return not_report(where + " has no \"scene\"");
        if (!e.contains("outcome") || !is_outcome(e["outcome"])) return not_report(where + " has no known \"outcome\"");
        SceneReport s;
        s.scene = e["scene"].get<std::string>();
        s.outcome = e["outcome"].get<std::string>();
        if (e.contains("seconds") && e["seconds"].is_number()) s.seconds = e["seconds"].get<double>();
        if (e.contains("note") && e["note"].is_string()) s.note = e["note"].get<std::string>();
        if (e.contains("failures") && e["failures"].is_array())
            for (const Json& f : e["failures"])
                if (f.is_string()) s.failures.push_back(f.get<std::string>());
        if (e.contains("run")) s.run = e["run"];
        if (e.contains("output") && e["output"].is_string()) s.output = e["output"].get<std::string>();
        if (e.contains("argument") && e["argument"].is_number_unsigned() && e.contains("key") && e["key"].is_string()) {
            s.argument = e["argument"].get<std::uint64_t>();
            s.key = e["key"].get<std::string>();
        } else {
            r.unplaced = true;
        }
        if (e.contains("data") && e["data"].is_object())
            s.data = e["data"].dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        r.scenes.push_back(std::move(s));
    }
    return r;
}

/// The message when the shares do not make one whole suite: of different splits, one twice, or
/// one missing.
std::string check_shares(const std::vector<ShardReport>& reports) {
    const ShardReport* first = nullptr;
    std::map<std::uint64_t, const ShardReport*> seen;
    for (const ShardReport& r : reports) {
        if (!r.share) continue;
        const std::string share = std::to_string(r.share->index) + "/" + std::to_string(r.share->count);
        if (!first) first = &r;
        if (r.share->count != first->share->count)
            return "the results come from different splits: " + quote_outside(first->path) + " is share " +
                   std::to_string(first->share->index) + "/" + std::to_string(first->share->count) + ", " +
                   quote_outside(r.path) + " share " + share;
        if (auto [it, fresh] = seen.emplace(r.share->index, &r); !fresh)
            return quote_outside(it->second->path) + " and " + quote_outside(r.path) + " are both share " + share;
    }
    if (!first) return {};
    // A whole report among shares would hold their scenes again; the scene check names it.
    std::string missing;
    for (std::uint64_t k = 1; k <= first->share->count && missing.size() < 200; ++k)
        if (!seen.count(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty())
        return "share " + missing + " of " + std::to_string(first->share->count) +
               " is missing: give every share's result, or merge them as they are with --partial";
    return {};
}

/// Writes a report beside its file and renames it into place; the message on failure.
bool write_text(const std::string& path, const std::string& text, const char* what) {
    if (const std::string e = write_output_file(path, text); !e.empty()) {
        std::fprintf(stderr, "korvex merge: cannot write %s to %s: %s\n", what, quote_outside(path).c_str(), e.c_str());
        return false;
    }
    return true;
}

int merge(const MergeOptions& o, bool partial) {
    if ((o.junit == "-") + (o.json == "-") + (o.html == "-") > 1)
        return bad_input("only one of --junit, --json and --html can write to standard output (-)");
    {
        // A merged report written over a share's would lose it.
        std::vector<NamedFile> inputs;
        for (const std::string& path : o.results) inputs.push_back({"the result", path});
        if (const auto clash = output_clash(inputs, {{"--junit", o.junit}, {"--json", o.json}, {"--html", o.html}}))
            return bad_input(*clash);
    }
    std::vector<ShardReport> reports;
    for (const std::string& path : o.results) {
        std::string error;
        auto r = read_report(path, error);
        if (!r) return bad_input(error);
        reports.push_back(std::move(*r));
    }
    if (!partial)
        if (const std::string e = check_shares(reports); !e.empty()) return bad_input(e);

    // Each scene once: a scene in two results is refused rather than counted twice.
    std::map<std::string, const std::string*> where;
    for (const ShardReport& r : reports)
        for (const SceneReport& s : r.scenes)
            if (auto [it, fresh] = where.emplace(s.scene, &r.path); !fresh)
                return bad_input("the scene " + quote_outside(s.scene) + " is in both " + quote_outside(*it->second) +
                                 " and " + quote_outside(r.path));

    // The order of one run: by the PATH each scene was found through, then by its path below it.
    // Reports without places keep the order given.
    std::vector<SceneReport> scenes;
    double seconds = 0;
    bool unplaced = false;
    for (ShardReport& r : reports) {
        seconds += r.seconds;
        unplaced = unplaced || r.unplaced;
        for (SceneReport& s : r.scenes) scenes.push_back(std::move(s));
    }
    if (!unplaced)
        std::stable_sort(scenes.begin(), scenes.end(), [](const SceneReport& a, const SceneReport& b) {
            return a.argument != b.argument ? a.argument < b.argument : a.key < b.key;
        });

    const SuiteTotals totals = count_outcomes(scenes, seconds);
    std::FILE* lines = o.junit == "-" || o.json == "-" || o.html == "-" ? stderr : stdout;
    std::fprintf(lines, "%s\n", summary_line(totals).c_str());
    bool written = true;
    if (!o.junit.empty() && !write_text(o.junit, junit_xml(scenes, totals), "the JUnit report")) written = false;
    if (!o.json.empty() && !write_text(o.json, json_report(scenes, totals, std::nullopt), "the JSON report"))
        written = false;
    if (!o.html.empty()) {
        std::vector<std::string> page;
        page.reserve(scenes.size());
        for (SceneReport& s : scenes) {
            page.push_back(page_scene(s));
            s.data.clear();
        }
        if (const std::string e = write_report_file(o.html, "korvex test", page_counts(totals, scenes.size()), page);
            !e.empty()) {
            std::fprintf(stderr, "korvex merge: %s\n", escape_controls(e, false).c_str());
            written = false;
        }
    }
    if (totals.bad_input) return kExitBadInput;
    return totals.failed || !written ? kExitUnhandled : kExitClean;
}

}  // namespace

void add_merge_command(CLI::App& app, const Registry&, int& status) {
    auto o = std::make_shared<MergeOptions>();
    auto partial = std::make_shared<bool>(false);
    auto* cmd = app.add_subcommand("merge",
                                   "Join the JSON reports of a suite's shares (korvex test --shard --json) into "
                                   "the reports of one run.");
    cmd->add_option("RESULT", o->results, "The shares' JSON reports")->required();
    cmd->add_option("--junit", o->junit, "Write the JUnit XML report to FILE (-: standard output)")->option_text("FILE");
    cmd->add_option("--json", o->json, "Write the JSON report to FILE (-: standard output)")->option_text("FILE");
    cmd->add_option("--html", o->html, "Write the report page to FILE (-: standard output)")->option_text("FILE");
    cmd->add_flag("--partial", *partial, "Merge the results given even when shares are missing");
    cmd->callback([o, partial, &status] { status = merge(*o, *partial); });
}

}  // namespace korvex::cli
