#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/inspect/catalog.h"
#include "korvex/host/runtime/registry.h"

namespace korvex::cli {

namespace {

struct ActionsOptions {
    std::string name;
    bool json = false;
    bool markdown = false;
};

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int list(const ActionsOptions& o, const Registry& registry) {
    if (o.name.empty()) {
        const auto entries = catalog_entries(registry);
        const auto enums = catalog_enums(registry);
        print(o.markdown ? catalog_markdown(entries, enums) : o.json ? catalog_json(entries, enums) : catalog_text(entries));
        return kExitClean;
    }
    const auto entry = catalog_entry(registry, o.name);
    if (!entry) {
        std::vector<std::string_view> known = registry.action_names();
        for (std::string_view c : registry.component_names()) known.push_back(c);
        // `--json` is a switch here, where `test --json` takes a file: say so for a name that is a path.
        const bool path = o.name.find('/') != std::string::npos || o.name.find('.') != std::string::npos;
        std::fprintf(stderr, "korvex actions: no action or component named %s%s%s\n", quote_outside(o.name).c_str(),
                     did_you_mean(o.name, known).c_str(),
                     path ? "; --json takes no file here, it writes to standard output: korvex actions --json > FILE" : "");
        return kExitBadInput;
    }
    print(o.markdown ? catalog_markdown(*entry) : o.json ? catalog_json(*entry) : catalog_text(*entry));
    return kExitClean;
}

}  // namespace

void add_actions_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<ActionsOptions>();
    auto* cmd =
        app.add_subcommand("actions",
                           "List every registered action and component with its category, parameters, kinds, required flags "
                           "and reset values.");
    cmd->add_option("NAME", o->name, "Only this action or component");
    auto* json = cmd->add_flag("--json", o->json, "Write JSON instead of a text listing");
    cmd->add_flag("--markdown", o->markdown, "Write Markdown: without NAME, the catalog page docs/actions.md")
        ->excludes(json);
    cmd->callback([o, &registry, &status] { status = list(*o, registry); });
}

}  // namespace korvex::cli
