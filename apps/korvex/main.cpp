// korvex: plays authored scenes and state machines headless, frame by frame.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"

namespace {

using namespace korvex::cli;

/// The subcommand that argv names, or nullptr.
CLI::App* chosen_subcommand(CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.empty() || arg.front() == '-') continue;
        try {
            return app.get_subcommand(std::string(arg));
        } catch (const CLI::OptionNotFound&) {
            return nullptr;
        }
    }
    return nullptr;
}

/// "unknown command" with the nearest name, before CLI11 says only that an argument was not expected.
int unknown_command(const CLI::App& app, std::string_view name) {
    std::vector<std::string_view> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    std::fprintf(stderr, "korvex: unknown command %s%s (korvex --help lists them)\n",
                 korvex::quote_outside(name).c_str(), korvex::did_you_mean(name, names).c_str());
    return kExitBadInput;
}

/// For arguments a command does not take: the nearest flag of that command (or of korvex) for each
/// one that looks like a flag. False when none does, so that CLI11's own message is shown.
bool suggest_flags(const CLI::App& app, const CLI::App* sub, const std::vector<std::string>& extras) {
    std::vector<std::string> flags;
    for (const CLI::App* a : {&app, sub}) {
        if (!a) continue;
        for (const CLI::Option* o : a->get_options()) {
            for (const std::string& l : o->get_lnames()) flags.push_back("--" + l);
            for (const std::string& s : o->get_snames()) flags.push_back("-" + s);
        }
    }
    const std::vector<std::string_view> known(flags.begin(), flags.end());
    const std::string who = sub ? "korvex " + sub->get_name() : std::string("korvex");
    bool any = false;
    for (const std::string& extra : extras) {
        if (extra.size() < 2 || extra.front() != '-') continue;
        const std::string flag = extra.substr(0, extra.find('='));
        std::fprintf(stderr, "%s: unknown flag %s%s (%s --help lists them)\n", who.c_str(),
                     korvex::quote_outside(flag).c_str(), korvex::did_you_mean(flag, known).c_str(), who.c_str());
        any = true;
    }
    return any;
}

int run_korvex(int argc, char** argv) {
    korvex::Registry registry;
    register_everything(registry);

    CLI::App app{"korvex: plays authored scenes and state machines headless, frame by frame."};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("korvex ") + KORVEX_VERSION, "Print the version and exit");
    // Logging options may come before or after the command's own.
    app.fallthrough();
    add_log_options(app);
    int status = kExitClean;
    add_run_command(app, registry, status);
    add_test_command(app, registry, status);
    add_report_command(app, registry, status);
    add_merge_command(app, registry, status);
    add_validate_command(app, registry, status);
    add_actions_command(app, registry, status);
    add_keygen_command(app, registry, status);
    add_cipher_commands(app, registry, status);
    add_lzf_command(app, registry, status);
    add_completion_command(app, registry, status);
    add_schema_command(app, registry, status);
    add_diagram_command(app, registry, status);
    add_snapshot_command(app, registry, status);
    add_debug_command(app, registry, status);

    if (argc > 1 && argv[1][0] != '-' && !chosen_subcommand(app, argc, argv)) return unknown_command(app, argv[1]);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        const CLI::App* sub = chosen_subcommand(app, argc, argv);
        // Unknown arguments of a command fall through to korvex itself; gather them from both.
        std::vector<std::string> extras = app.remaining();
        if (sub)
            for (const std::string& x : sub->remaining()) extras.push_back(x);
        if (!suggest_flags(app, sub, extras)) app.exit(e);
        return kExitBadInput;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvex: %s\n", korvex::escape_controls(e.what(), false).c_str());
        return kExitBadInput;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) { return end_process(run_korvex(argc, argv)); }
