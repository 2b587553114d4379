// korvex: plays authored scenes and state machines headless, frame by frame.

#include <cstdio>
#include <exception>

#include "commands.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"

int main(int argc, char** argv) {
    using namespace korvex::cli;
    korvex::Registry registry;
    register_everything(registry);

    CLI::App app{"korvex: plays authored scenes and state machines headless, frame by frame."};
    app.require_subcommand(1);
    int status = kExitClean;
    add_run_command(app, registry, status);
    add_test_command(app, registry, status);
    add_validate_command(app, registry, status);
    add_actions_command(app, registry, status);
    add_keygen_command(app, registry, status);
    add_cipher_commands(app, registry, status);
    add_lzf_command(app, registry, status);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvex: %s\n", korvex::escape_controls(e.what(), false).c_str());
        return kExitBadInput;
    }
    return status;
}
