#include "scene_diagnostics.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/scene_file/value_lines.h"

namespace korvex::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kInformation = 3;

/// The JSON pointer and each enclosing one, longest first.
std::vector<std::string> with_parents(const std::string& path) {
    std::vector<std::string> out;
    for (std::string p = path; !p.empty(); p.erase(p.rfind('/'))) out.push_back(p);
    out.emplace_back();
    return out;
}

/// The byte offset of a syntax error's line and column (from 1, the column in characters).
std::size_t syntax_offset(const TextDocument& text, int line, int column) {
    if (line <= 0) return 0;
    return text.offset({static_cast<std::size_t>(line - 1), static_cast<std::size_t>(std::max(column, 1) - 1)},
                       PositionEncoding::utf32);
}

}  // namespace

nlohmann::json to_json(Position p) { return {{"line", p.line}, {"character", p.character}}; }

nlohmann::json range_json(const TextDocument& text, std::size_t begin, std::size_t end, PositionEncoding encoding) {
    return {{"start", to_json(text.position(begin, encoding))}, {"end", to_json(text.position(end, encoding))}};
}

bool is_scene(const SourceTree& tree) {
    const auto format = tree.member_string(tree.root(), "format");
    return format && *format == "korvex-scene";
}

std::string suggested_name(std::string_view message) {
    constexpr std::string_view kLead = "did you mean \"";
    const std::size_t at = message.find(kLead);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + kLead.size();
    const std::size_t stop = message.find("\"?", start);
    if (stop == std::string_view::npos) return {};
    const std::string_view name = message.substr(start, stop - start);
    // A shortened or escaped quotation is not the name itself.
    if (name.find('\\') != std::string_view::npos || name.find("...") != std::string_view::npos) return {};
    return std::string(name);
}

SceneCheck check_scene(std::string_view text, std::string_view label, const Registry& registry) {
    SceneCheck check;
    check.errors = validate_scene_text(text, label, registry, &check.warnings);
    return check;
}

nlohmann::json scene_diagnostics(const SceneCheck& check, const TextDocument& text, const SourceTree& tree,
                                 PositionEncoding encoding) {
    const Diagnostics& errors = check.errors;
    const Diagnostics& warnings = check.warnings;
    std::vector<std::string> pointers;
    for (const Diagnostics* list : {&errors, static_cast<const Diagnostics*>(&warnings)})
        for (const Diagnostic& d : *list)
            if (d.column == 0)
                for (std::string& p : with_parents(d.path)) pointers.push_back(std::move(p));
    std::sort(pointers.begin(), pointers.end());
    pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
    std::vector<std::string_view> views(pointers.begin(), pointers.end());
    const bool well_formed = std::none_of(errors.begin(), errors.end(), [](const Diagnostic& d) { return d.column > 0; });
    std::vector<std::optional<scene_file::ValueRange>> ranges;
    if (well_formed && !views.empty()) ranges = scene_file::value_ranges(text.text(), views);

    nlohmann::json out = nlohmann::json::array();
    const auto add = [&](const Diagnostic& d, int severity) {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool exact = false;
        if (d.column > 0 || (d.line > 0 && d.path.empty())) {
            begin = syntax_offset(text, d.line, d.column);
            end = std::min(
                begin + utf8_length(static_cast<unsigned char>(begin < text.text().size() ? text.text()[begin] : 0)),
                text.text().size());
        } else if (!ranges.empty()) {
            for (const std::string& p : with_parents(d.path)) {
                const auto it = std::lower_bound(pointers.begin(), pointers.end(), p);
                const auto& r = ranges[static_cast<std::size_t>(it - pointers.begin())];
                if (!r) continue;
                begin = r->begin.offset;
                end = r->end.offset;
                exact = p == d.path;
                break;
            }
        }
        if (d.message.rfind(kTooManyErrors, 0) == 0) severity = kInformation;
        nlohmann::json diagnostic = {{"range", range_json(text, begin, end, encoding)},
                                     {"severity", severity},
                                     {"source", "korvex"},
                                     {"message", d.message}};
        if (!d.path.empty()) diagnostic["code"] = d.path;
        // The quick fix: the suggested name in place of the value, or of the key when the
        // misspelt name is the key the path ends in.
        const std::string name = suggested_name(d.message);
        if (exact && !name.empty()) {
            const std::uint32_t node = tree.at_pointer(d.path);
            nlohmann::json fix = {{"name", name}};
            const auto quoted = [&](const std::string& s) { return d.message.find(json_quote(s)) != std::string::npos; };
            const bool about_key = node != SourceTree::kNone && tree.node(node).has_key() && quoted(tree.key(node)) &&
                                   !(tree.node(node).kind == SourceTree::Kind::string && quoted(tree.string_value(node)));
            if (about_key) {
                const SourceTree::Node& n = tree.node(node);
                fix["range"] = range_json(text, n.key_begin, n.key_end, encoding);
                diagnostic["data"] = fix;
            } else if (node != SourceTree::kNone && tree.node(node).kind == SourceTree::Kind::string) {
                const SourceTree::Node& n = tree.node(node);
                fix["range"] = range_json(text, n.begin, n.end, encoding);
                diagnostic["data"] = fix;
            }
        }
        out.push_back(std::move(diagnostic));
    };
    for (const Diagnostic& d : errors) add(d, kError);
    for (const Diagnostic& d : warnings) add(d, kWarning);
    return out;
}

nlohmann::json quick_fixes(const nlohmann::json& diagnostics, const std::string& uri) {
    nlohmann::json actions = nlohmann::json::array();
    if (!diagnostics.is_array()) return actions;
    for (const nlohmann::json& d : diagnostics) {
        if (!d.is_object() || !d.contains("data") || !d["data"].is_object()) continue;
        const nlohmann::json& data = d["data"];
        if (!data.contains("name") || !data["name"].is_string() || !data.contains("range") || !data["range"].is_object())
            continue;
        const std::string name = data["name"].get<std::string>();
        nlohmann::json edit = {{"range", data["range"]}, {"newText", json_quote(name)}};
        actions.push_back({{"title", "Change to \"" + name + "\""},
                           {"kind", "quickfix"},
                           {"diagnostics", nlohmann::json::array({d})},
                           {"isPreferred", true},
                           {"edit", {{"changes", {{uri, nlohmann::json::array({edit})}}}}}});
    }
    return actions;
}

}  // namespace korvex::lsp
