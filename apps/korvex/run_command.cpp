#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "commands.h"
#include "memory_limit.h"
#include "option_choices.h"
#include "output_file.h"
#include "pixel_size.h"
#include "report_snapshot.h"
#include "run_report.h"
#include "trace_chain.h"
#include "korvex/host/backends/jni/jni_java_bridge.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/inspect/json_lines_trace.h"
#include "korvex/host/inspect/run_recorder.h"
#include "korvex/host/inspect/trace_buffer.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/scene_file/expectation_check.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/services/calendar_system.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/services/time_settings.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

struct RunOptions {
    std::string file;
    // Numbers are taken as typed and converted here, so that each gets one short message.
    std::optional<std::string> frames;
    std::optional<std::string> seconds;
    std::optional<std::string> dt;
    std::string screen;
    /// "android" or "desktop"; empty: the scene's, else the build's target.
    std::string platform;
    std::string java_classpath;
    std::string dump;
    std::string trace;
    std::string prefs;
    /// "warning" or "error": a line logged at that level or above fails the run; empty: only
    /// unhandled exceptions do.
    std::string fail_on;
    bool check = false;
    std::string report;
    /// What a report page shows of the run (RunRecorder), and the pictures it takes.
    std::string report_data;
    std::optional<std::string> snapshots;
    std::string snapshot_size = "320x180";
    bool log_frames = false;
    // The clock and the locale, pinned over the scene's settings.
    std::optional<std::string> now;
    std::optional<std::string> tz;
    std::optional<std::string> locale;
    std::optional<std::string> first_day;
    std::optional<std::string> week_rule;
    /// The memory statistics pinned to this many bytes; unset: the allocator's own figure.
    std::optional<std::string> memory;
    /// The world's memory budget (memory_limit.h); unset: the default.
    std::optional<std::string> max_memory;
};

/// The most frames one run plays: over 19 days of frame time at 60 frames a second.
constexpr std::uint64_t kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1e7;

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex run: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

/// An output that is the scene itself, or another output: it would be lost, or interleaved.
std::optional<std::string> same_file(const RunOptions& o) {
    const std::string checked = o.prefs.empty() ? std::string() : o.prefs + ".checked";
    return output_clash({{"the scene", o.file}}, {{"--dump", o.dump},
                                                  {"--trace", o.trace},
                                                  {"--report", o.report},
                                                  {"--report-data", o.report_data},
                                                  {"--prefs", o.prefs},
                                                  {"--prefs (its checked store)", checked}});
}

std::string number(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, value >= 1e6 ? "%.0f" : "%g", value);
    return buf;
}

/// The whole of `text` as a number of type T, or nothing (not a number, trailing characters, or
/// beyond the type's range).
template <class T>
std::optional<T> parse_number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

/// The run's frame count and step from the numeric flags, or the message for the first flag out
/// of range. Each is checked as the type the world uses: the step as a float, frames as a count.
struct Timing {
    std::uint64_t frames = 600;
    std::optional<float> dt;
};
std::variant<Timing, std::string> timing(const RunOptions& o, float scene_dt, const SceneTest& scene = {}) {
    Timing t;
    // The scene's own length, unless the command line gives one.
    if (!o.frames && !o.seconds && scene.frames) t.frames = *scene.frames;
    if (o.dt) {
        const auto seconds = parse_number<double>(*o.dt);
        const float dt = seconds ? static_cast<float>(*seconds) : 0.0f;
        if (!seconds || !(dt >= WorldSettings::kMinTimeStep && dt <= WorldSettings::kMaxTimeStep))
            return "--dt must be from " + number(WorldSettings::kMinTimeStep) + " to " +
                   number(WorldSettings::kMaxTimeStep) + " seconds, got " + quote_outside(*o.dt);
        t.dt = dt;
    }
    if (o.frames) {
        const auto frames = parse_number<std::uint64_t>(*o.frames);
        if (!frames || *frames > kMaxFrames)
            return "--frames must be a whole number from 0 to " + std::to_string(kMaxFrames) + ", got " +
                   quote_outside(*o.frames);
        t.frames = *frames;
    }
    std::optional<double> scene_seconds;
    if (!o.frames && !o.seconds && scene.seconds) scene_seconds = scene.seconds;
    if (o.seconds || scene_seconds) {
        const auto seconds = o.seconds ? parse_number<double>(*o.seconds) : scene_seconds;
        if (!seconds || !(*seconds >= 0.0 && *seconds <= kMaxSeconds))
            return "--seconds must be from 0 to " + number(kMaxSeconds) + ", got " + quote_outside(*o.seconds);
        // The frames whose start lies before the end of the span; a hair of rounding is forgiven.
        const double dt = static_cast<double>(t.dt.value_or(scene_dt));
        const double frames = std::max(0.0, std::ceil(*seconds / dt - 1e-9));
        if (frames > static_cast<double>(kMaxFrames))
            return "--seconds " + number(*seconds) + " at a step of " + number(dt) + " s is " +
                   std::to_string(static_cast<std::uint64_t>(frames)) + " frames; a run plays at most " +
                   std::to_string(kMaxFrames);
        t.frames = static_cast<std::uint64_t>(frames);
    }
    return t;
}

/// The clock and locale flags as settings, or the message for the first that cannot be read. Zones
/// and locales are checked when they are pinned, against ICU's data.
std::variant<TimeSettings, std::string> time_flags(const RunOptions& o) {
    TimeSettings t;
    if (o.now) {
        auto parsed = parse_wall_time(*o.now);
        if (auto* message = std::get_if<std::string>(&parsed)) return "--now: " + *message;
        t.now = std::get<WallTime>(parsed);
    }
    t.time_zone = o.tz;
    t.locale = o.locale;
    if (o.first_day) {
        t.first_day = parse_day_name(*o.first_day);
        if (!t.first_day)
            return "--first-day must be an English day name, one of " + day_names_list() + ", got " +
                   quote_outside(*o.first_day);
    }
    if (o.week_rule) {
        t.week_rule = parse_week_rule(*o.week_rule);
        if (!t.week_rule)
            return "--week-rule must be one of " + week_rule_names_list() + ", got " + quote_outside(*o.week_rule);
    }
    return t;
}

/// The flag that sets a setting of TimeSettings, by the setting's key.
std::string time_flag(const std::string& key) {
    if (key == "now") return "--now";
    if (key == "time_zone") return "--tz";
    if (key == "locale") return "--locale";
    if (key == "first_day") return "--first-day";
    return "--week-rule";
}

/// Two outputs on standard output would interleave.
std::optional<std::string> stdout_clash(const RunOptions& o) {
    const int on_stdout = (o.dump == "-") + (o.trace == "-") + (o.report == "-") + (o.report_data == "-");
    if (on_stdout > 1)
        return std::string("only one of --dump, --trace, --report and --report-data can write to standard output (-)");
    return std::nullopt;
}

/// The progress line on a terminal's standard error, for runs longer than a second: frames, frame
/// time and frames per second, redrawn in place a few times a second. As a log sink placed before
/// the terminal's, it clears itself before each log line, so that the two never share a line.
/// KORVEX_PROGRESS_AFTER_MS sets the delay before the first line (tests use 0, so that the line does
/// not depend on how fast the machine is).
class Progress final : public LogSink {
public:
    using Clock = std::chrono::steady_clock;
    Progress() : enabled_(::isatty(STDERR_FILENO) == 1), delay_(delay_from_environment()) {}
    ~Progress() override { clear(); }

    /// From now, `frames` frames are played starting at `first_frame`.
    void start(std::uint64_t frames, std::uint64_t first_frame) {
        frames_ = frames;
        first_frame_ = first_frame;
        start_ = Clock::now();
    }
    /// Clears the line; nothing more is drawn.
    void finish() {
        clear();
        enabled_ = false;
    }

    void update(const World& world) {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - start_ < delay_ || now - drawn_ < std::chrono::milliseconds(200)) return;
        drawn_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        char line[160];
        std::snprintf(line, sizeof line, "\r\x1b[Kframe %llu/%llu, %.2f s of frame time, %.0f frames/s",
                      static_cast<unsigned long long>(world.frame()), static_cast<unsigned long long>(frames_), world.time(),
                      static_cast<double>(world.frame() - first_frame_) / elapsed);
        std::fputs(line, stderr);
        std::fflush(stderr);
        shown_ = true;
    }
    void write(const LogLine&) override { clear(); }

private:
    static std::chrono::milliseconds delay_from_environment() {
        const char* text = std::getenv("KORVEX_PROGRESS_AFTER_MS");
        if (!text || !*text) return std::chrono::seconds(1);
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end != '\0' || ms < 0) return std::chrono::seconds(1);
        return std::chrono::milliseconds(ms);
    }
    void clear() {
        if (!shown_) return;
        std::fputs("\r\x1b[K", stderr);
        shown_ = false;
    }
    bool enabled_;
    std::chrono::milliseconds delay_;
    std::uint64_t frames_ = 0;
    std::uint64_t first_frame_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};
    bool shown_ = false;
};

/// The scene from standard input for "-", else from the file; same limit as a file.
LoadResult load_scene(const std::string& file, World& world) {
    if (file != "-") return load_scene_file(file, world);
    LoadResult result;
    auto text = read_scene_file("/dev/stdin", result.errors, world.settings().max_memory);
    for (Diagnostic& d : result.errors) d.file = "<stdin>";
    if (!text) return result;
    return load_scene_text(*text, "<stdin>", world);
}

/// What the flags give once checked, before there is a world.
struct RunFlags {
    TimeSettings time_pins;
    std::vector<std::uint64_t> shots;
    bool shot_at_end = false;
    int shot_width = 0, shot_height = 0;
    /// 0: the scene's screen.
    int screen_width = 0, screen_height = 0;
    std::optional<std::int64_t> memory_bytes;
};

/// Each entry must be there: a VM started with a mistyped one would only fail at the first class
/// it cannot find. A pipe or a device would hang the VM as it reads it for a jar.
std::optional<std::string> check_java_classpath(const std::string& class_path) {
    std::size_t start = 0;
    while (start <= class_path.size()) {
        const std::size_t end = std::min(class_path.find(':', start), class_path.size());
        const std::string entry = class_path.substr(start, end - start);
        std::error_code ec;
        const auto status = std::filesystem::status(entry, ec);
        if (entry.empty() || !std::filesystem::exists(status))
            return "--java-classpath names no folder or jar " + quote_outside(entry);
        if (!std::filesystem::is_directory(status) && !std::filesystem::is_regular_file(status))
            return "--java-classpath names " + quote_outside(entry) + ", which is neither a folder nor a file such as a jar";
        start = end + 1;
    }
    return std::nullopt;
}

/// The flags that need no scene, checked before the scene is loaded (--seconds with the default
/// step; it is checked again against the scene's own step once that is known); the message of the
/// first that is wrong.
std::variant<RunFlags, std::string> check_flags(const RunOptions& o) {
    RunFlags f;
    if (const auto checked = timing(o, WorldSettings{}.delta_time); std::holds_alternative<std::string>(checked))
        return std::get<std::string>(checked);
    if (const auto clash = stdout_clash(o)) return *clash;
    if (const auto clash = same_file(o)) return *clash;
    const auto time_checked = time_flags(o);
    if (const auto* message = std::get_if<std::string>(&time_checked)) return *message;
    f.time_pins = std::get<TimeSettings>(time_checked);

    if (o.snapshots)
        if (auto e = parse_snapshot_frames(*o.snapshots, f.shots, f.shot_at_end)) return *e;
    if (auto e = parse_snapshot_size(o.snapshot_size, f.shot_width, f.shot_height)) return *e;

    if (!o.screen.empty()) {
        const auto size = parse_pixel_size(o.screen, kMaxScreenSize);
        if (!size)
            return "--screen must be WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxScreenSize) + ", got " +
                   quote_outside(o.screen);
        std::tie(f.screen_width, f.screen_height) = *size;
    }

    if (!o.java_classpath.empty())
        if (auto e = check_java_classpath(o.java_classpath)) return *e;

    if (o.memory) {
        std::int64_t bytes = -1;
        const char* first = o.memory->data();
        const char* last = first + o.memory->size();
        const auto [end, ec] = std::from_chars(first, last, bytes);
        if (ec != std::errc() || end != last || bytes < 0)
            return "--memory must be a count of bytes, 0 or more, got " + quote_outside(*o.memory);
        f.memory_bytes = bytes;
    }
    return f;
}

/// The command line's step, screen, platform and clock pins over the scene's settings; the message
/// when a pin does not apply.
std::optional<std::string> apply_overrides(World& world, const RunOptions& o, const RunFlags& f, const Timing& t) {
    if (t.dt || f.screen_width || !o.platform.empty()) {
        WorldSettings s = world.settings();
        if (!o.platform.empty()) s.platform = *parse_platform(o.platform);
        if (t.dt) s.delta_time = *t.dt;
        if (f.screen_width) {
            s.screen_width = f.screen_width;
            s.screen_height = f.screen_height;
        }
        world.set_settings(s);
    }
    if (!f.time_pins.empty()) {
        // Over the scene's pins: --tz alone moves the scene's wall time into another zone.
        CalendarSystem& calendar = world.services().get<CalendarSystem>();
        const auto problems = calendar.pin(calendar.pinned().overridden_by(f.time_pins), world.services());
        if (!problems.empty()) return time_flag(problems.front().key) + ": " + problems.front().message;
    }
    return std::nullopt;
}

/// The run's output files, each written beside its file and put in its place at the end, so that
/// a run that is killed or fails to write leaves the files of the run before.
struct RunOutputs {
    OutputFile dump, trace, report, report_data;

    /// Opens those the options name; the message for the first that cannot be written.
    std::optional<std::string> open(const RunOptions& o) {
        const std::pair<OutputFile*, std::pair<const char*, const std::string*>> outputs[] = {
            {&dump, {"the dump", &o.dump}},
            {&trace, {"the trace", &o.trace}},
            {&report, {"the report", &o.report}},
            {&report_data, {"the report data", &o.report_data}}};
        for (const auto& [file, named] : outputs)
            if (!named.second->empty())
                if (const std::string e = file->open(*named.second); !e.empty())
                    return std::string("cannot write ") + named.first + " to " + quote_outside(*named.second) + ": " + e;
        return std::nullopt;
    }
};

/// What watches a run besides the log: the expectations (--check) and the report's recorder
/// (--report-data), with the pictures it takes at the frames due.
struct RunWatchers {
    ExpectationCheck* expectations = nullptr;
    RunRecorder* recorder = nullptr;
    std::vector<std::uint64_t> shots;
    bool shot_at_end = false;
    int shot_width = 0, shot_height = 0;
    std::size_t next_shot = 0;

    void take_due_snapshots(World& world) {
        while (recorder && next_shot < shots.size() && shots[next_shot] <= world.frame()) {
            if (shots[next_shot] == world.frame())
                take_report_snapshot(world, *recorder, world.frame(), shot_width, shot_height);
            ++next_shot;
        }
    }
};

/// Plays up to `frames` frames (fewer when the scene asks to quit), with the watchers told of
/// each, and the picture of the end when one is due.
void play(World& world, std::uint64_t frames, RunWatchers& w, Progress& progress) {
    progress.start(frames, world.frame());
    for (std::uint64_t i = 0; i < frames && !world.quit_requested(); ++i) {
        world.step();
        if (w.expectations) w.expectations->frame_done();
        if (w.recorder) {
            w.recorder->frame_done();
            w.take_due_snapshots(world);
        }
        progress.update(world);
    }
    if (w.recorder && w.shot_at_end && !(w.next_shot > 0 && w.shots[w.next_shot - 1] == world.frame()))
        take_report_snapshot(world, *w.recorder, world.frame(), w.shot_width, w.shot_height);
    progress.finish();  // clears the line before anything else is written
    if (w.expectations) w.expectations->run_done();
}

/// Writes what the run leaves (the trace, the preferences, the dump, the report data, the report)
/// and gives the exit status.
int finish_run(World& world, const RunOptions& o, RunOutputs& out, const RunWatchers& w) {
    bool saved = true;
    const auto committed = [&saved](OutputFile& file, const char* what, const std::string& path) {
        if (const std::string e = file.commit(); !e.empty()) {
            std::fprintf(stderr, "korvex run: %s was not written in full to %s: %s\n", what, quote_outside(path).c_str(),
                         e.c_str());
            saved = false;
        }
    };
    committed(out.trace, "the trace", o.trace);
    if (!o.prefs.empty()) {
        try {
            world.preferences().save();  // one commit for both files; the second call finds nothing to do
            world.checked_preferences().save();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "korvex run: the preferences were not saved: %s\n",
                         escape_controls(e.what(), false).c_str());
            saved = false;
        }
    }
    if (out.dump.get()) {
        const std::string text = dump_world(world);
        std::fwrite(text.data(), 1, text.size(), out.dump.get());
        committed(out.dump, "the dump", o.dump);
    }
    if (w.recorder) {
        const std::string text = w.recorder->to_json() + "\n";
        std::fwrite(text.data(), 1, text.size(), out.report_data.get());
        committed(out.report_data, "the report data", o.report_data);
    }
    const RunVerdict verdict{o.file, o.fail_on, world.frame(), w.expectations, world.log(), saved};
    const bool failed = report_verdict(verdict, out.report.get());
    bool reported = true;
    if (const std::string e = out.report.commit(); !e.empty()) {
        std::fprintf(stderr, "korvex run: the report was not written in full to %s: %s\n", quote_outside(o.report).c_str(),
                     e.c_str());
        reported = false;
    }
    return failed || !reported ? kExitUnhandled : kExitClean;
}

int run(const RunOptions& o, const Registry& registry) {
    auto flags_checked = check_flags(o);
    if (const auto* message = std::get_if<std::string>(&flags_checked)) return bad_input(*message);
    RunFlags& flags = std::get<RunFlags>(flags_checked);

    World world(registry);
    if (auto e = apply_max_memory(o.max_memory, world)) return bad_input(*e);
    // Before loading, so that every reading of the run, the first frame's too, is the pinned one.
    if (flags.memory_bytes)
        world.services().set<MemoryStatistics>(std::make_unique<FixedMemoryStatistics>(*flags.memory_bytes));
    const LogOptions& logging = log_options();
    auto progress = std::make_shared<Progress>();
    world.log().add_sink(progress);
    auto terminal = std::make_shared<TerminalSink>(stderr, logging.colour, logging.least);
    if (o.log_frames) terminal->show_frames([&world] { return world.frame(); });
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

    // Before loading, so that a behaviour reaching Java while the scene is created uses this class
    // path; the VM starts when one first does.
    if (!o.java_classpath.empty())
        world.services().set(make_jni_java_bridge({.library = {}, .class_path = o.java_classpath}));

    const auto load_start = std::chrono::steady_clock::now();
    // What happens while the scene loads (a component that logs as it is created) is kept, and
    // handed to the trace, the expectations and the report once they exist, as frame 0.
    TraceBuffer during_load;
    auto lines_during_load = std::make_shared<CaptureSink>();
    const LoadResult loaded = [&] {
        const TraceScope keeping(world, during_load);  // the world outlives the buffer, however the load ends
        world.log().add_sink(lines_during_load);
        struct Unhook {
            World& world;
            const LogSink* sink;
            ~Unhook() { world.log().remove_sink(sink); }
        } unhook{world, lines_during_load.get()};
        return load_scene(o.file, world);
    }();
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    const auto checked = timing(o, world.delta_time(), loaded.test);
    if (std::holds_alternative<std::string>(checked)) return bad_input(std::get<std::string>(checked));
    const Timing& t = std::get<Timing>(checked);
    if (auto e = apply_overrides(world, o, flags, t)) return bad_input(*e);

    RunOutputs out;
    if (auto e = out.open(o)) return bad_input(*e);
    // Declared after the world, so that it goes first and takes the world's trace with it.
    TraceChain chain(world);
    if (out.trace.get()) chain.add(std::make_unique<JsonLinesTrace>(out.trace.get()));
    RunWatchers watchers{.shots = std::move(flags.shots),
                         .shot_at_end = flags.shot_at_end,
                         .shot_width = flags.shot_width,
                         .shot_height = flags.shot_height};
    if (o.check) watchers.expectations = &chain.add(std::make_unique<ExpectationCheck>(world, loaded.test, o.file));
    if (out.report_data.get()) {
        watchers.recorder = &chain.add(std::make_unique<RunRecorder>(world));
        // The scene's own frames unless the command line names others.
        if (!o.snapshots) {
            watchers.shots = loaded.test.snapshots;
            std::sort(watchers.shots.begin(), watchers.shots.end());
            watchers.shots.erase(std::unique(watchers.shots.begin(), watchers.shots.end()), watchers.shots.end());
        }
    }
    if (watchers.expectations)
        for (const LogLine& line : lines_during_load->lines) watchers.expectations->earlier_line(line);
    if (chain.front()) during_load.replay(*chain.front());
    watchers.take_due_snapshots(world);

    const auto run_start = std::chrono::steady_clock::now();
    if (logging.verbose)
        std::fprintf(stderr, "korvex run: loaded %s in %.1f ms: %zu objects, %zu machines; playing %llu frames of %g s\n",
                     escape_controls(o.file, false).c_str(),
                     std::chrono::duration<double, std::milli>(run_start - load_start).count(), world.scene().object_count(),
                     world.machines().size(), static_cast<unsigned long long>(t.frames),
                     static_cast<double>(world.delta_time()));
    play(world, t.frames, watchers, *progress);
    if (logging.verbose) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - run_start).count();
        std::fprintf(stderr, "korvex run: played %llu frames in %.1f ms\n", static_cast<unsigned long long>(world.frame()),
                     ms);
    }
    chain.detach();
    return finish_run(world, o, out, watchers);
}

}  // namespace

void add_run_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<RunOptions>();
    auto* cmd = app.add_subcommand("run", "Play a scene headless, frame by frame, with a fixed time step.");
    scene_path(cmd->add_option("FILE", o->file, "Scene file (JSON), or - for standard input")->required());
    auto* frames = cmd->add_option("--frames", o->frames, "Frames to run, 0 to 100000000 (default 600)");
    auto* secs = cmd->add_option("--seconds", o->seconds, "Seconds of frame time to run, 0 to 1e7 (instead of --frames)");
    frames->excludes(secs);
    cmd->add_option("--dt", o->dt, "Frame time step in seconds, 0.0001 to 10 (default: the scene's, else 1/60)");
    cmd->add_option("--screen", o->screen, "Screen size in pixels as WIDTHxHEIGHT (default: the scene's, else 1920x1080)");
    choices(
        cmd->add_option("--platform", o->platform,
                        "What the behaviours run on: android or desktop (default: the scene's, else the build's target)"),
        {"android", "desktop"});
    cmd->add_option("--java-classpath", o->java_classpath,
                    "Class path (folders and jars, separated by ':') of the Java VM that the Java bridge starts");
    cmd->add_option("--dump", o->dump,
                    "Write every machine, object and component at the end as JSON to FILE, or - for stdout");
    cmd->add_option("--prefs", o->prefs,
                    "Keep the preference stores in FILE and FILE.checked (SQLite), saved at the end; default in memory")
        // An empty name (an unset variable, say) would keep nothing without a word.
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? std::string("needs a file name") : std::string(); },
                               "FILE"));
    cmd->add_option("--trace", o->trace,
                    "Write state entries, events, transitions, input, log lines, activations and destroys as JSON "
                    "Lines to FILE, or -");
    choices(cmd->add_option("--fail-on", o->fail_on, "Fail (exit 1) when the run logs a line at this level or above"),
            {"warning", "error"});
    cmd->add_flag("--check", o->check, "Check the scene's expectations (its \"expect\" array); exit 1 when one fails");
    cmd->add_option("--report", o->report, "Write the run's outcome as JSON to FILE, or - for stdout (docs/testing.md)");
    auto* data = cmd->add_option("--report-data", o->report_data,
                                 "Write what a report page shows of the run (machines, timeline, log, variables, "
                                 "pictures) as JSON to FILE, or - (docs/report.md)");
    cmd->add_option("--snapshots", o->snapshots,
                    "With --report-data: pictures after these frames, as 60,120,end, or none (default: the scene's \"test\" "
                    "snapshots)")
        ->needs(data);
    cmd->add_option("--snapshot-size", o->snapshot_size,
                    "With --report-data: the pictures' size, WIDTHxHEIGHT (default 320x180)")
        ->needs(data);
    cmd->add_flag("--log-frames", o->log_frames, "Start each log line on standard error with its frame number");
    cmd->add_option("--now", o->now,
                    "Pin the clock to this wall time, local in the time zone (YYYY-MM-DDTHH:MM:SS); with a trailing Z "
                    "or an offset such as +01:00, that instant");
    cmd->add_option("--tz", o->tz,
                    "The clock's IANA time zone, such as Europe/Berlin (default: the scene's, else TZ or the system's)");
    cmd->add_option("--locale", o->locale,
                    "The device locale, such as de_DE or fa-IR (default: the scene's, else LC_ALL, LC_TIME or LANG)");
    std::vector<std::string> days, rules;
    for (int d = 0; d < 7; ++d) days.emplace_back(day_name(static_cast<DayOfWeek>(d)));
    for (int r = 0; r < 3; ++r) rules.emplace_back(week_rule_name(static_cast<WeekRule>(r)));
    choices(cmd->add_option("--first-day", o->first_day,
                            "The first day of the week, an English day name (default: the locale's)"),
            days);
    choices(cmd->add_option("--week-rule", o->week_rule,
                            "The week rule: FirstDay, FirstFullWeek or FirstFourDayWeek (default: the locale's)"),
            rules);
    add_max_memory_option(*cmd, o->max_memory);
    cmd->add_option("--memory", o->memory,
                    "Pin the memory statistics to BYTES allocated bytes, so that RAMUsage reads the same figure on every "
                    "machine (default: the C library allocator's bytes in use)");
    cmd->callback([o, &registry, &status] { status = run(*o, registry); });
}

}  // namespace korvex::cli
