#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "commands.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/inspect/json_lines_trace.h"
#include "korvex/host/inspect/machine_dump.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

struct RunOptions {
    std::string file;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::optional<double> dt;
    std::string screen;
    std::string dump;
    std::string trace;
    std::string prefs;
};

/// A file given on the command line, or standard output for "-".
class Output {
public:
    bool open(const std::string& path) {
        if (path == "-") {
            stream_ = stdout;
            return true;
        }
        stream_ = std::fopen(path.c_str(), "wb");
        owned_ = stream_ != nullptr;
        return owned_;
    }
    ~Output() {
        if (owned_) std::fclose(stream_);
    }
    std::FILE* get() const { return stream_; }

private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
};

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex run: %s\n", message.c_str());
    return kExitBadInput;
}

int run(const RunOptions& o, const Registry& registry) {
    if (o.dt && !(std::isfinite(*o.dt) && *o.dt > 0.0 && *o.dt <= 10.0))
        return bad_input("--dt must be a number of seconds above 0 and at most 10, got " + std::to_string(*o.dt));
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds >= 0.0 && *o.seconds <= 1e7))
        return bad_input("--seconds must be a number of seconds from 0 to 1e7, got " + std::to_string(*o.seconds));

    int screen_width = 0, screen_height = 0;
    if (!o.screen.empty()) {
        // WxH in pixels, each 1..kMaxScreenSize, e.g. 1280x720.
        unsigned long long w = 0, h = 0;
        char x = 0;
        int used = 0;
        const bool parsed = o.screen.find_first_not_of("0123456789x") == std::string::npos &&
                            std::sscanf(o.screen.c_str(), "%llu%c%llu%n", &w, &x, &h, &used) == 3 && x == 'x' &&
                            used == static_cast<int>(o.screen.size());
        if (!parsed || w < 1 || h < 1 || w > kMaxScreenSize || h > kMaxScreenSize)
            return bad_input("--screen must be WIDTHxHEIGHT in pixels, each from 1 to " +
                             std::to_string(kMaxScreenSize) + ", got \"" + o.screen + "\"");
        screen_width = static_cast<int>(w);
        screen_height = static_cast<int>(h);
    }

    World world(registry);
    auto terminal = std::make_shared<TerminalSink>(stderr);
    world.log().add_sink(terminal);

    if (!o.prefs.empty()) {
        // Before loading: components' creation hooks may already hand keys to the checked store.
        try {
            PreferenceStores stores = open_preference_stores(o.prefs, world.log());
            world.set_preferences(std::move(stores.plain));
            world.set_checked_preferences(std::move(stores.checked));
        } catch (const std::runtime_error& e) {
            return bad_input(e.what());
        }
    }

    const LoadResult loaded = load_scene_file(o.file, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    if (o.dt || screen_width) {
        WorldSettings s = world.settings();
        if (o.dt) s.delta_time = static_cast<float>(*o.dt);
        if (screen_width) {
            s.screen_width = screen_width;
            s.screen_height = screen_height;
        }
        world.set_settings(s);
    }

    Output dump, trace;
    if (!o.dump.empty() && !dump.open(o.dump)) return bad_input("cannot write the dump to \"" + o.dump + "\"");
    if (!o.trace.empty() && !trace.open(o.trace)) return bad_input("cannot write the trace to \"" + o.trace + "\"");
    std::unique_ptr<JsonLinesTrace> trace_sink;
    if (trace.get()) {
        trace_sink = std::make_unique<JsonLinesTrace>(trace.get());
        world.set_trace(trace_sink.get());
    }

    std::uint64_t frames = 600;
    if (o.frames) frames = *o.frames;
    if (o.seconds) frames = static_cast<std::uint64_t>(std::ceil(*o.seconds / static_cast<double>(world.delta_time()) - 1e-9));
    world.run(frames);

    world.set_trace(nullptr);
    bool saved = true;
    if (!o.prefs.empty()) {
        try {
            world.preferences().save();  // one commit for both files; the second call finds nothing to do
            world.checked_preferences().save();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "korvex run: the preferences were not saved: %s\n", e.what());
            saved = false;
        }
    }
    if (dump.get()) {
        const std::string text = dump_machines(world);
        std::fwrite(text.data(), 1, text.size(), dump.get());
    }
    return world.log().count(LogLevel::Exception) > 0 || !saved ? kExitUnhandled : kExitClean;
}

}  // namespace

void add_run_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<RunOptions>();
    auto* cmd = app.add_subcommand("run", "Play a scene headless, frame by frame, with a fixed time step.");
    cmd->add_option("FILE", o->file, "Scene file (JSON)")->required();
    auto* frames = cmd->add_option("--frames", o->frames, "Frames to run (default 600)")->check(CLI::NonNegativeNumber);
    auto* secs = cmd->add_option("--seconds", o->seconds, "Seconds of frame time to run (instead of --frames)");
    frames->excludes(secs);
    cmd->add_option("--dt", o->dt, "Frame time step in seconds (default: the scene's, else 1/60)");
    cmd->add_option("--screen", o->screen, "Screen size in pixels as WIDTHxHEIGHT (default: the scene's, else 1920x1080)");
    cmd->add_option("--dump", o->dump, "Write every machine's variables at the end as JSON to FILE, or - for stdout");
    cmd->add_option("--prefs", o->prefs,
                    "Keep the preference stores in FILE and FILE.checked (SQLite), saved at the end; default in memory")
        // An empty name (an unset variable, say) would keep nothing without a word.
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? std::string("needs a file name") : std::string(); },
                               "FILE"));
    cmd->add_option("--trace", o->trace, "Write state entries, events and transitions as JSON Lines to FILE, or -");
    cmd->callback([o, &registry, &status] { status = run(*o, registry); });
}

}  // namespace korvex::cli
