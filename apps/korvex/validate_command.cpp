#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "option_choices.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::cli {

namespace {

/// How validate reports: lines for people, or one document for a CI system.
enum class ValidateFormat { Text, Json, Github, Sarif };

/// One file's outcome, kept for the machine-readable formats.
struct FileReport {
    std::string file;
    Diagnostics errors;
    Diagnostics warnings;
    /// The loader stopped collecting errors (its last line says so and is not an error of the file).
    bool capped = false;
};

nlohmann::ordered_json diagnostic_json(const Diagnostic& d) {
    return {{"path", d.path}, {"line", d.line}, {"column", d.column}, {"message", d.message}};
}

std::string json_text(const std::vector<FileReport>& files) {
    using J = nlohmann::ordered_json;
    J list = J::array();
    std::size_t errors = 0, warnings = 0;
    for (const FileReport& f : files) {
        J e = J::array(), w = J::array();
        for (const Diagnostic& d : f.errors) e.push_back(diagnostic_json(d));
        for (const Diagnostic& d : f.warnings) w.push_back(diagnostic_json(d));
        errors += f.errors.size();
        warnings += f.warnings.size();
        list.push_back(J{{"file", f.file}, {"ok", f.errors.empty()}, {"capped", f.capped}, {"errors", e}, {"warnings", w}});
    }
    return J{{"files", list}, {"errors", errors}, {"warnings", warnings}}.dump(2, ' ', false, J::error_handler_t::replace) +
           "\n";
}

/// A value of a workflow command's property (file=...): its own separators escaped too.
std::string github_property(std::string_view text) {
    std::string out;
    for (unsigned char c : escape_controls(text, true)) {
        switch (c) {
            case '%': out += "%25"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            case ':': out += "%3A"; break;
            case ',': out += "%2C"; break;
            default: out += static_cast<char>(c);
        }
    }
    return out;
}

std::string github_message(std::string_view text) {
    std::string out;
    for (unsigned char c : escape_controls(text, true)) {
        switch (c) {
            case '%': out += "%25"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += static_cast<char>(c);
        }
    }
    return out;
}

/// GitHub Actions workflow commands: `::error file=F,line=L,col=C::PATH: MESSAGE`, which the
/// runner of a workflow shows on the file's line.
std::string github_text(const std::vector<FileReport>& files) {
    std::string out;
    const auto one = [&out](const char* kind, const Diagnostic& d) {
        out += std::string("::") + kind + " file=" + github_property(d.file);
        if (d.line > 0) out += ",line=" + std::to_string(d.line);
        if (d.column > 0) out += ",col=" + std::to_string(d.column);
        out += ",title=korvex validate::" + github_message(d.path.empty() ? d.message : d.path + ": " + d.message) + "\n";
    };
    for (const FileReport& f : files) {
        for (const Diagnostic& d : f.errors) one("error", d);
        for (const Diagnostic& d : f.warnings) one("warning", d);
    }
    return out;
}

/// A file's path as a URI reference: percent-encoded but for the unreserved characters and '/';
/// an absolute path as a file: URI.
std::string file_uri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = !path.empty() && path.front() == '/' ? "file://" : "";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') out += static_cast<char>(c);
        else out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

/// SARIF 2.1.0: one run of the tool, one result per error and warning, located in its file by line
/// and column, and in the document by its JSON pointer (a logical location).
std::string sarif_text(const std::vector<FileReport>& files) {
    using J = nlohmann::ordered_json;
    J artifacts = J::array(), results = J::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReport& f = files[i];
        artifacts.push_back(J{{"location", J{{"uri", file_uri(f.file)}}}});
        const auto one = [&](const Diagnostic& d, bool error) {
            J physical{{"artifactLocation", J{{"uri", file_uri(f.file)}, {"index", i}}}};
            if (d.line > 0) {
                J region{{"startLine", d.line}};
                if (d.column > 0) region["startColumn"] = d.column;
                physical["region"] = region;
            }
            J location{{"physicalLocation", physical}};
            if (!d.path.empty()) location["logicalLocations"] = J::array({J{{"fullyQualifiedName", d.path}}});
            results.push_back(J{{"ruleId", error ? "korvex.scene.error" : "korvex.scene.warning"},
                                {"ruleIndex", error ? 0 : 1},
                                {"level", error ? "error" : "warning"},
                                {"message", J{{"text", d.path.empty() ? d.message : d.path + ": " + d.message}}},
                                {"locations", J::array({location})}});
        };
        for (const Diagnostic& d : f.errors) one(d, true);
        for (const Diagnostic& d : f.warnings) one(d, false);
    }
    const J rules = J::array(
        {J{{"id", "korvex.scene.error"},
           {"shortDescription", J{{"text", "The scene file does not load: an error of its JSON or of its content."}}},
           {"defaultConfiguration", J{{"level", "error"}}}},
         J{{"id", "korvex.scene.warning"},
           {"shortDescription", J{{"text", "A part of the scene that can never matter (a state, event or transition)."}}},
           {"defaultConfiguration", J{{"level", "warning"}}}}});
    const J log{
        {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
        {"version", "2.1.0"},
        {"runs",
         J::array({J{{"tool", J{{"driver", J{{"name", "korvex validate"}, {"version", KORVEX_VERSION}, {"rules", rules}}}}},
                     {"artifacts", artifacts},
                     {"results", results}}})}};
    return log.dump(2, ' ', false, J::error_handler_t::replace) + "\n";
}

/// Validates one file. As text: its errors, then its warnings, on standard error, and a summary
/// line (on standard output when it passes). In the other formats the file's outcome is kept in
/// `report` and nothing is printed. True when it has no errors. `last`: no file follows.
bool validate_one(const std::string& file, const Registry& registry, bool last, ValidateFormat format,
                  std::vector<FileReport>& report) {
    Diagnostics warnings;
    // The process ends after the last file: its scratch world need not be taken apart.
    Diagnostics errors = validate_scene_file(file, registry, &warnings, ValidateOptions{.keep_scratch_world = last});
    if (format != ValidateFormat::Text) {
        FileReport r{file, std::move(errors), std::move(warnings), false};
        if (!r.errors.empty() && r.errors.back().message.rfind(kTooManyErrors, 0) == 0) {
            r.capped = true;
            r.errors.pop_back();
        }
        const bool ok = r.errors.empty() && !r.capped;
        report.push_back(std::move(r));
        return ok;
    }
    for (const Diagnostic& d : errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
    for (Diagnostic d : warnings) {
        d.message = "warning: " + d.message;
        std::fprintf(stderr, "%s\n", d.to_string().c_str());
    }
    const std::string shown = escape_controls(file, false);
    if (errors.empty()) {
        std::printf("%s: ok\n", shown.c_str());
        return true;
    }
    // The loader's last line says when it stopped collecting; that line is not an error of the file.
    const bool capped = errors.back().message.rfind(kTooManyErrors, 0) == 0;
    const std::size_t n = errors.size() - (capped ? 1 : 0);
    std::fprintf(stderr, "%s: %s%zu error%s\n", shown.c_str(), capped ? "more than " : "", n, n == 1 ? "" : "s");
    return false;
}

}  // namespace

void add_validate_command(CLI::App& app, const Registry& registry, int& status) {
    auto* cmd =
        app.add_subcommand("validate", "Check scene files without running them; reports every error and warning of each.");
    auto files = std::make_shared<std::vector<std::string>>();
    scene_path(cmd->add_option("FILE", *files, "Scene files (JSON)")->required());
    auto format = std::make_shared<std::string>("text");
    choices(cmd->add_option("--format", *format,
                            "text (default: lines on standard error), or on standard output json, github (workflow "
                            "annotations) or sarif (SARIF 2.1.0)"),
            {"text", "json", "github", "sarif"});
    cmd->callback([&registry, &status, files, format] {
        const ValidateFormat f = *format == "json"     ? ValidateFormat::Json
                                 : *format == "github" ? ValidateFormat::Github
                                 : *format == "sarif"  ? ValidateFormat::Sarif
                                                       : ValidateFormat::Text;
        bool all_ok = true;
        std::vector<FileReport> report;
        for (std::size_t i = 0; i < files->size(); ++i)
            all_ok &= validate_one((*files)[i], registry, i + 1 == files->size(), f, report);
        std::string text;
        if (f == ValidateFormat::Json) text = json_text(report);
        else if (f == ValidateFormat::Github) text = github_text(report);
        else if (f == ValidateFormat::Sarif) text = sarif_text(report);
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "korvex validate: cannot write the report to standard output\n");
            status = kExitUnhandled;
            return;
        }
        status = all_ok ? kExitClean : kExitBadInput;
    });
}

}  // namespace korvex::cli
