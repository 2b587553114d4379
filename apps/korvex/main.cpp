// korvex: plays authored scenes and state machines headless, frame by frame.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands.h"
#include "fork_server.h"
#include "option_choices.h"
#include "physics_module.h"
#include "korvex/host/backends/sqlite/sqlite_library.h"
#include "korvex/host/core/crypto_library.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/pcre2_library.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/register_everything.h"

namespace korvex::cli {

extern const char* const kBuildCommit;
extern const char* const kBuildType;

std::string version_text() {
    return std::string("korvex ") + KORVEX_VERSION + " (commit " + kBuildCommit + ", " + kBuildType + " build)";
}

}  // namespace korvex::cli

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
    std::fprintf(stderr, "korvex: unknown command %s%s (korvex --help lists them)\n", korvex::quote_outside(name).c_str(),
                 korvex::did_you_mean(name, names).c_str());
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

/// True when `flag` ("--name" or "-n") is one of the application's own options.
bool known_flag(const CLI::App& app, const std::string& flag) {
    for (const CLI::Option* o : app.get_options()) {
        for (const std::string& l : o->get_lnames())
            if (flag == "--" + l) return true;
        for (const std::string& s : o->get_snames())
            if (flag == "-" + s) return true;
    }
    return false;
}

/// Each command's --help ends with the options every command takes, which CLI11 shows only in
/// korvex --help.
void add_global_options_footer(CLI::App& app) {
    std::string text = "Options of every command (before or after the command's own):\n";
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_lnames().empty() || o->get_lnames().front() == "help") continue;
        std::string names;
        for (const std::string& s : o->get_snames()) names += "-" + s + ", ";
        for (const std::string& l : o->get_lnames()) names += "--" + l + ", ";
        names.resize(names.size() - 2);
        if (takes_value(o)) names += " " + (o->get_option_text().empty() ? o->get_type_name() : o->get_option_text());
        char line[512];
        std::snprintf(line, sizeof line, "  %-30s %s\n", names.c_str(), o->get_description().c_str());
        text += line;
    }
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->footer(text);
        for (CLI::App* nested : sub->get_subcommands({})) nested->footer(text);
    }
}

/// The registry and the command line with every command, made once per process: by the fork server
/// before its first run, so that a forked run starts with them made (each run has its own copy).
struct Runner {
    korvex::Registry registry;
    // Named here, so that usage lines say "korvex" rather than the path the program was started by.
    CLI::App app{"korvex: plays authored scenes and state machines headless, frame by frame.", "korvex"};
    int status = kExitClean;
    bool registered = false;

    Runner() {
        // The classes are registered once a command is to run: not for --help, --version, a
        // command line that is refused, or `lzf`, which converts files and uses no class.
        app.parse_complete_callback([this] {
            if (!app.got_subcommand("lzf")) register_classes();
        });
        app.require_subcommand(1);
        app.set_version_flag("-V,--version", version_text(), "Print the version, commit and build type, and exit");
        // Logging options may come before or after the command's own.
        app.fallthrough();
        add_log_options(app);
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
        add_man_command(app, registry, status);
        add_debug_command(app, registry, status);
        add_lsp_command(app, registry, status);
        add_global_options_footer(app);
    }
    void register_classes() {
        if (registered) return;
        korvex::register_everything(registry);
        registered = true;
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
};

/// Made by the fork server for the runs it forks.
Runner* warmed = nullptr;
/// The process's runner, never taken apart: the process ends right after its command, and taking
/// every command's options apart costs more than some commands do.
Runner* in_use = nullptr;

/// What the fork server does once before its first run: the runner's own set-up, and loading the
/// libraries that scenes' runs load most (protected storage's libcrypto, preference stores'
/// SQLite, the physics module with Bullet, PCRE2), so that a run finds them loaded. OpenSSL reads its configuration and gathers its
/// providers' digests and ciphers at the first fetch of each, which is done here too (without
/// the clean-up at exit that OpenSSL registers otherwise: each run would free its tables as it
/// ends). A library
/// that cannot be loaded is left to the run, which reports it as it would have.
void warm_fork_server() {
    warmed = new Runner;
    warmed->register_classes();
    try {
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr);
        EVP_MD_free(EVP_MD_fetch(nullptr, "SHA256", nullptr));
        EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr));
        ERR_clear_error();
    } catch (const std::exception&) {}
    try {
        korvex::SqliteLibrary::get();
    } catch (const std::exception&) {}
    try {
        load_physics_module();
    } catch (const std::exception&) {}
    try {
        korvex::Pcre2Library8::get();
        korvex::Pcre2Library16::get();
    } catch (const std::exception&) {}
}

int run_korvex(int argc, char** argv) {
    in_use = warmed ? std::exchange(warmed, nullptr) : new Runner;
    CLI::App& app = in_use->app;
    const int& status = in_use->status;

    // `korvex help [COMMAND]` is `korvex [COMMAND] --help`.
    std::vector<char*> args(argv, argv + argc);
    char help_flag[] = "--help";
    if (argc > 1 && std::string_view(argv[1]) == "help") {
        args.erase(args.begin() + 1);
        args.push_back(help_flag);
        argc = static_cast<int>(args.size());
        argv = args.data();
    }
    if (argc > 1 && argv[1][0] != '-' && !chosen_subcommand(app, argc, argv)) return unknown_command(app, argv[1]);
    if (!chosen_subcommand(app, argc, argv)) {
        // Without a command, an unknown flag (--verison) is the error, not the missing command.
        std::vector<std::string> unknown;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.size() > 1 && arg.front() == '-' && !known_flag(app, arg.substr(0, arg.find('='))))
                unknown.push_back(arg);
        }
        if (suggest_flags(app, nullptr, unknown)) return kExitBadInput;
    }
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
        const CLI::App* sub = chosen_subcommand(app, argc, argv);
        const std::string who = sub ? "korvex " + sub->get_name() : std::string("korvex");
        std::fprintf(stderr, "%s: %s (%s --help says more)\n", who.c_str(), korvex::escape_controls(e.what(), false).c_str(),
                     who.c_str());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvex: %s\n", korvex::escape_controls(e.what(), false).c_str());
        return kExitBadInput;
    }
    return status;
}

int run_and_end(int argc, char** argv) { return end_process(run_korvex(argc, argv)); }

}  // namespace

int main(int argc, char** argv) {
    // First, so that the runs it starts begin from the state of a fresh process.
    start_fork_server(argc, argv, run_and_end, warm_fork_server);
    return run_and_end(argc, argv);
}
