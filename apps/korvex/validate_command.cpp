#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "option_choices.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::cli {

namespace {

/// Validates one file: its errors, then its warnings, on standard error, and a summary line (on
/// standard output when it passes). True when it has no errors. `last`: no file follows.
bool validate_one(const std::string& file, const Registry& registry, bool last) {
    Diagnostics warnings;
    // The process ends after the last file: its scratch world need not be taken apart.
    const Diagnostics errors = validate_scene_file(file, registry, &warnings, ValidateOptions{.keep_scratch_world = last});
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
    auto* cmd = app.add_subcommand("validate",
                                   "Check scene files without running them; reports every error and warning of each.");
    auto files = std::make_shared<std::vector<std::string>>();
    scene_path(cmd->add_option("FILE", *files, "Scene files (JSON)")->required());
    cmd->callback([&registry, &status, files] {
        bool all_ok = true;
        for (std::size_t i = 0; i < files->size(); ++i)
            all_ok &= validate_one((*files)[i], registry, i + 1 == files->size());
        status = all_ok ? kExitClean : kExitBadInput;
    });
}

}  // namespace korvex::cli
