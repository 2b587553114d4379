#include "suite_report.h"
#include "report_page.h"

#include <cstdio>

#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string xml_escape(std::string_view text) {
    std::string out;
    const std::string escaped = escape_controls(text, true);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(escaped[i]);
        // After escape_controls the text is well-formed UTF-8 without C0 controls but tab and
        // newline; of what is left, XML 1.0 allows every character but U+FFFE and U+FFFF.
        if (c == 0xEF && i + 2 < escaped.size() && static_cast<unsigned char>(escaped[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(escaped[i + 2]) & 0xFE) == 0xBE) {
            out += escaped[i + 2] == '\xBE' ? "\\ufffe" : "\\uffff";
            i += 2;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += static_cast<char>(c);
        }
    }
    return out;
}

std::string dump(const Json& j, int indent) { return j.dump(indent, ' ', false, Json::error_handler_t::replace); }

/// `text` with every line after the first indented by `by` spaces.
std::string indented(const std::string& text, std::size_t by) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out.append(by, ' ');
    }
    return out;
}

}  // namespace

SuiteTotals count_outcomes(const std::vector<SceneReport>& scenes, double seconds) {
    SuiteTotals t;
    t.seconds = seconds;
    for (const SceneReport& s : scenes) {
        t.passed += s.outcome == "passed";
        t.failed += s.outcome == "failed" || s.outcome == "bad input";
        t.bad_input += s.outcome == "bad input";
        t.skipped += s.outcome == "skipped";
    }
    return t;
}

std::string summary_line(const SuiteTotals& t) {
    std::string line = std::to_string(t.passed) + " passed, " + std::to_string(t.failed) + " failed";
    if (t.skipped) line += ", " + std::to_string(t.skipped) + " skipped";
    return line;
}

std::string page_scene(const SceneReport& r) {
    const bool ran = r.run.is_object() && r.run.contains("expectations");
    return report_page_scene(Json{{"scene", r.scene},
                                  {"outcome", r.outcome},
                                  {"seconds", r.seconds},
                                  {"note", r.note.empty() ? Json(nullptr) : Json(r.note)},
                                  {"failures", r.failures},
                                  {"output", r.output},
                                  {"expectations", ran ? r.run["expectations"] : Json::array()}},
                             r.data);
}

Json page_counts(const SuiteTotals& t, std::size_t scenes) {
    return Json{{"scenes", scenes},         {"passed", t.passed},   {"failed", t.failed - t.bad_input},
                {"bad_input", t.bad_input}, {"skipped", t.skipped}, {"seconds", t.seconds}};
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

std::string junit_xml(const std::vector<SceneReport>& scenes, const SuiteTotals& t) {
    const std::string counts = "tests=\"" + std::to_string(scenes.size()) + "\" failures=\"" +
                               std::to_string(t.failed - t.bad_input) + "\" errors=\"" + std::to_string(t.bad_input) +
                               "\" skipped=\"" + std::to_string(t.skipped) + "\" time=\"" + seconds_text(t.seconds) + "\"";
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<testsuites name=\"korvex test\" " + counts + ">\n";
    x += "  <testsuite name=\"korvex test\" " + counts + ">\n";
    for (const SceneReport& r : scenes) {
        x += "    <testcase classname=\"korvex.scene\" name=\"" + xml_escape(r.scene) + "\" time=\"" +
             seconds_text(r.seconds) + "\"";
        if (r.outcome == "passed" && r.output.empty()) {
            x += "/>\n";
            continue;
        }
        x += ">\n";
        std::string text;
        for (const std::string& l : r.failures) text += l + "\n";
        const std::string first = text.substr(0, text.find('\n'));
        if (r.outcome == "skipped") x += "      <skipped message=\"" + xml_escape(r.note) + "\"/>\n";
        else if (r.outcome == "failed")
            x +=
                "      <failure message=\"" + xml_escape(first) + "\" type=\"failure\">" + xml_escape(text) + "</failure>\n";
        else if (r.outcome == "bad input")
            x += "      <error message=\"" + xml_escape(first) + "\" type=\"bad input\">" + xml_escape(text) + "</error>\n";
        if (!r.output.empty()) x += "      <system-err>" + xml_escape(r.output) + "</system-err>\n";
        x += "    </testcase>\n";
    }
    x += "  </testsuite>\n</testsuites>\n";
    return x;
}

std::string json_report(const std::vector<SceneReport>& scenes, const SuiteTotals& t,
                        const std::optional<ShareRecord>& shard) {
    // Written piece by piece: each scene's report data is copied in as the run wrote it, not parsed.
    const Json head{{"passed", t.passed},
                    {"failed", t.failed},
                    {"bad_input", t.bad_input},
                    {"skipped", t.skipped},
                    {"seconds", t.seconds},
                    {"shard", shard ? Json{{"index", shard->index}, {"count", shard->count}} : Json(nullptr)}};
    std::string out = dump(head, 2);
    out.erase(out.size() - 2);  // "\n}"
    out += ",\n  \"scenes\": [";
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const SceneReport& r = scenes[i];
        const Json entry{
            {"scene", r.scene},       {"argument", r.argument}, {"key", r.key},
            {"outcome", r.outcome},   {"seconds", r.seconds},   {"note", r.note.empty() ? Json(nullptr) : Json(r.note)},
            {"failures", r.failures}, {"run", r.run},           {"output", r.output}};
        std::string text = indented(dump(entry, 2), 4);
        text.erase(text.size() - 6);  // "\n    }"
        text += ",\n      \"data\": ";
        // The run's own text, checked here because one bad text would spoil the whole report.
        if (r.data.empty() || !nlohmann::json::accept(r.data)) text += "null";
        else text.append(r.data, 0, r.data.size() - 1);  // without its newline
        text += "\n    }";
        out += (i ? ",\n    " : "\n    ") + text;
    }
    out += scenes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace korvex::cli
