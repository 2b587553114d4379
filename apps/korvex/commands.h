#pragma once
// The runner's subcommands. Each adds itself to the application and, when chosen, runs and leaves
// its exit status in `status`: 0 clean, 1 an unhandled exception was logged, 2 bad input or usage.

#include <string>

#include <CLI/CLI.hpp>

#include "korvex/host/core/log.h"
#include "korvex/host/core/terminal_sink.h"

namespace korvex {
class Registry;
}

namespace korvex::cli {

inline constexpr int kExitClean = 0;
inline constexpr int kExitUnhandled = 1;
inline constexpr int kExitBadInput = 2;

/// How the runner writes the log on standard error: `-q`, `-v`, `--log-level`, `--color`.
struct LogOptions {
    LogLevel least = LogLevel::Info;
    TerminalSink::Colour colour = TerminalSink::Colour::Auto;
    /// -v: the runner also says what it loaded and how long the run took.
    bool verbose = false;
};
const LogOptions& log_options();
/// Adds the logging options to the application (they apply to every command).
void add_log_options(CLI::App& app);

/// "korvex 0.9.0 (commit 1a2b3c4d5e6f, Release build)": what --version prints.
std::string version_text();

/// Ends the process with `status` where the normal exit cannot run (address sanitizer builds
/// after a Java VM ran); otherwise returns `status` for main to return.
int end_process(int status);

void add_run_command(CLI::App& app, const Registry& registry, int& status);
/// `test`: scene files as tests, in parallel processes, with JUnit and JSON reports.
void add_test_command(CLI::App& app, const Registry& registry, int& status);
/// `report PATH... -o report.html`: the scenes run as by `test`, shown on one HTML page.
void add_report_command(CLI::App& app, const Registry& registry, int& status);
/// `merge RESULT.json...`: the JSON reports of a suite's shares joined into the reports of one run.
void add_merge_command(CLI::App& app, const Registry& registry, int& status);
/// `man`: the manual page korvex.1, from the option tables (not listed among the commands).
void add_man_command(CLI::App& app, const Registry& registry, int& status);
void add_validate_command(CLI::App& app, const Registry& registry, int& status);
void add_actions_command(CLI::App& app, const Registry& registry, int& status);
void add_keygen_command(CLI::App& app, const Registry& registry, int& status);
/// `encrypt` and `decrypt`.
void add_cipher_commands(CLI::App& app, const Registry& registry, int& status);
/// `diagram FILE`: the scene's state machines as Mermaid, DOT, SVG or PNG.
void add_diagram_command(CLI::App& app, const Registry& registry, int& status);
/// `snapshot FILE --frame N -o shot.png`: the scene rendered in software through a camera.
void add_snapshot_command(CLI::App& app, const Registry& registry, int& status);
/// `debug FILE`: the scene under a debugger served to the browser.
void add_debug_command(CLI::App& app, const Registry& registry, int& status);
/// `schema scene|dump|trace`: the JSON Schemas of the runner's formats.
void add_schema_command(CLI::App& app, const Registry& registry, int& status);
/// `lzf compress` and `lzf decompress` on raw LZF files.
void add_lzf_command(CLI::App& app, const Registry& registry, int& status);
/// `completion bash|zsh|fish`: a completion script made from the commands, their flags, the values
/// of their closed sets (option_choices.h) and the catalog.
void add_completion_command(CLI::App& app, const Registry& registry, int& status);
/// `lsp`: the language server of scene files on standard input and output.
void add_lsp_command(CLI::App& app, const Registry& registry, int& status);

}  // namespace korvex::cli
