#include <cstdio>
#include <string>

#include "commands.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::cli {

void add_validate_command(CLI::App& app, const Registry& registry, int& status) {
    auto* cmd = app.add_subcommand("validate", "Check a scene file without running it; reports every error and warning.");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "Scene file (JSON)")->required();
    cmd->callback([&registry, &status, file] {
        Diagnostics warnings;
        const Diagnostics errors = validate_scene_file(*file, registry, &warnings);
        for (const Diagnostic& d : errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        for (Diagnostic d : warnings) {
            d.message = "warning: " + d.message;
            std::fprintf(stderr, "%s\n", d.to_string().c_str());
        }
        if (errors.empty()) {
            std::printf("%s: ok\n", escape_controls(*file, false).c_str());
            status = kExitClean;
        } else {
            std::fprintf(stderr, "%s: %zu error%s\n", escape_controls(*file, false).c_str(), errors.size(),
                         errors.size() == 1 ? "" : "s");
            status = kExitBadInput;
        }
    });
}

}  // namespace korvex::cli
