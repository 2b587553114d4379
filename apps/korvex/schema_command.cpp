// korvex schema scene|dump|trace: writes a JSON Schema of one of the runner's formats.

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "option_choices.h"
#include "korvex/host/inspect/schemas.h"

namespace korvex::cli {

void add_schema_command(CLI::App& app, const Registry& registry, int& status) {
    auto format = std::make_shared<std::string>();
    auto* cmd =
        app.add_subcommand("schema", "Write the JSON Schema of scene files, the dump or the trace to standard output.");
    choices(cmd->add_option("FORMAT", *format, "scene, dump or trace")->required(), {"scene", "dump", "trace"});
    cmd->callback([format, &registry, &status] {
        const std::string text = *format == "scene"  ? scene_schema(registry)
                                 : *format == "dump" ? dump_schema()
                                                     : trace_schema();
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        if (std::fflush(stdout) != 0 || !written) {
            std::fprintf(stderr, "korvex schema: the schema was not written in full to standard output\n");
            status = kExitUnhandled;
            return;
        }
        status = kExitClean;
    });
}

}  // namespace korvex::cli
