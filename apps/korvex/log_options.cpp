#include <map>
#include <string>

#include "commands.h"
#include "option_choices.h"

namespace korvex::cli {

namespace {
LogOptions options;
std::string level_name;
std::string colour_name;
}  // namespace

const LogOptions& log_options() {
    // The names were checked when parsed; read here so that the order of the parser's callbacks
    // does not matter.
    static const std::map<std::string, LogLevel> levels = {{"info", LogLevel::Info},
                                                           {"warning", LogLevel::Warning},
                                                           {"error", LogLevel::Error},
                                                           {"exception", LogLevel::Exception}};
    static const std::map<std::string, TerminalSink::Colour> colours = {{"auto", TerminalSink::Colour::Auto},
                                                                        {"always", TerminalSink::Colour::Always},
                                                                        {"never", TerminalSink::Colour::Never}};
    // A name that was never given is empty and matches no key, so the value already in `options`
    // stands.
    if (auto it = levels.find(level_name); it != levels.end()) options.least = it->second;
    if (auto it = colours.find(colour_name); it != colours.end()) options.colour = it->second;
    return options;
}

void add_log_options(CLI::App& app) {
    auto* level =
        choices(app.add_option("--log-level", level_name,
                               "Write log lines of this level and above: info (default), warning, error, exception"),
                {"info", "warning", "error", "exception"})
            ->option_text("LEVEL");
    auto* quiet = app.add_flag_callback(
        "-q,--quiet", [] { level_name = "error"; }, "Write only error and exception lines");
    auto* verbose = app.add_flag_callback(
        "-v,--verbose", [] { options.verbose = true; }, "Also say what was loaded and how long the run took");
    quiet->excludes(verbose)->excludes(level);
    choices(app.add_option("--color", colour_name,
                           "Colour the log: auto (on a terminal, unless NO_COLOR is set), always, never"),
            {"auto", "always", "never"})
        ->option_text("WHEN");
}

}  // namespace korvex::cli
