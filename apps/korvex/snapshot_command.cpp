// korvex snapshot FILE: plays a scene headless to a frame and renders it through a camera in
// software (host/raster/), as a PNG; with --frames, a contact sheet of several frames.

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands.h"
#include "memory_limit.h"
#include "option_choices.h"
#include "output_file.h"
#include "pixel_size.h"
#include "korvex/host/backends/png/png_file.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/inspect/object_path.h"
#include "korvex/host/raster/contact_sheet.h"
#include "korvex/host/raster/scene_snapshot.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/services/text_measurement.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

namespace fs = std::filesystem;

struct SnapshotCommandOptions {
    std::string file;
    std::optional<std::string> frame;
    std::optional<std::string> frames;
    std::string camera;
    std::string size;
    std::string output;
    std::optional<std::string> max_memory;
};

/// The most frames a snapshot plays to, as for `run`.
constexpr std::uint64_t kMaxFrames = 100'000'000;
/// Each side of a picture (a contact sheet included) is at most this many pixels...
constexpr std::uint64_t kMaxSide = 16384;
/// ...and the whole at most this many, 8192 x 8192 (512 MiB while it is drawn).
constexpr std::uint64_t kMaxPixels = std::uint64_t{8192} * 8192;
/// The most cells a contact sheet holds.
constexpr std::uint64_t kMaxSheetFrames = 1024;

// Returns the exit status as well, so that a caller can report and leave in one statement.
int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex snapshot: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

// Accepts the text only when digits fill it: "12" gives 12, while "", "12a", "-1" and a number too
// large for 64 bits give nothing. `stop` has to reach `end`, since from_chars is content with a
// leading number and leaves the rest unread.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

/// The frames to draw, in order, or the message for a bad --frame or --frames.
std::optional<std::string> parse_frames(const SnapshotCommandOptions& o, std::vector<std::uint64_t>& out) {
    if (o.frame) {
        const auto n = whole_number(*o.frame);
        if (!n || *n > kMaxFrames)
            return "--frame must be a whole number from 0 to " + std::to_string(kMaxFrames) + ", got " +
                   quote_outside(*o.frame);
        out.push_back(*n);
        return std::nullopt;
    }
    if (!o.frames) return std::string("give the frame to draw: --frame N, or --frames A:B:STEP for a contact sheet");
    const std::string& t = *o.frames;
    const auto first = t.find(':');
    const auto second = first == std::string::npos ? std::string::npos : t.find(':', first + 1);
    const std::string usage = "--frames must be A:B:STEP, whole numbers with A <= B <= " + std::to_string(kMaxFrames) +
                              " and STEP >= 1, got " + quote_outside(t);
    // One test covers both no colon and a single colon, as `second` is npos in either case.
    if (second == std::string::npos) return usage;
    // For "10:50:20", `first` is 2 and `second` is 5, which gives a = 10, b = 50 and step = 20. A
    // third colon would fall into the last part, where whole_number() refuses it.
    const auto a = whole_number(std::string_view(t).substr(0, first));
    const auto b = whole_number(std::string_view(t).substr(first + 1, second - first - 1));
    const auto step = whole_number(std::string_view(t).substr(second + 1));
    if (!a || !b || !step || *a > *b || *b > kMaxFrames || *step < 1) return usage;
    // Both ends count: 0:100:25 is 100 / 25 + 1 = 5 frames, and 0:10:4 is 2 + 1 = 3, namely 0, 4
    // and 8. The step is at least 1 by now, so the division is defined.
    const std::uint64_t count = (*b - *a) / *step + 1;
    if (count > kMaxSheetFrames)
        return "--frames " + t + " gives " + std::to_string(count) + " frames; a contact sheet holds at most " +
               std::to_string(kMaxSheetFrames);
    for (std::uint64_t f = *a; f <= *b; f += *step) out.push_back(f);
    return std::nullopt;
}

/// The picture's size from --size, else the screen's; or the message.
std::optional<std::string> parse_size(const std::string& text, int& width, int& height) {
    // Leaves width and height untouched. snapshot() passes in zeros and reads a width of 0 as "no
    // size given".
    if (text.empty()) return std::nullopt;
    const auto size = parse_pixel_size(text, kMaxSide);
    // Both limits apply: 16384x4096 is exactly 67108864 pixels and passes, while 16384x4097 keeps
    // within the side limit but is refused for its area.
    if (!size || static_cast<std::uint64_t>(size->first) * static_cast<std::uint64_t>(size->second) > kMaxPixels)
        return "--size must be WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxSide) + " and at most " +
               std::to_string(kMaxPixels) + " pixels in all, got " + quote_outside(text);
    std::tie(width, height) = *size;
    return std::nullopt;
}

/// The frames the scene plays by its own account (its "test" length), or nothing when it does
/// not say.
std::optional<std::uint64_t> scene_length(const SceneTest& test, float dt) {
    if (test.frames) return *test.frames;
    if (test.seconds)
        return static_cast<std::uint64_t>(std::max(0.0, std::ceil(*test.seconds / static_cast<double>(dt) - 1e-9)));
    return std::nullopt;
}

/// The camera to draw through: the one on the object at `path`, else the main camera, else the
/// first live one; nullptr with `error` set when there is none.
Camera* choose_camera(World& world, const std::string& path, std::string& error) {
    // A null list is treated like an empty one, and both end in the error below when no path was
    // given.
    const CameraList* live = world.services().find<CameraList>();
    if (path.empty()) {
        if (live && live->main()) return live->main();
        if (live && !live->cameras().empty()) return live->cameras().front();
        error = "the scene has no live camera at frame " + std::to_string(world.frame()) +
                " to draw through (a Camera component on an active object; docs/snapshots.md)";
        return nullptr;
    }
    const ObjectPaths paths(world.scene());
    std::vector<std::string> with_camera;
    bool object_found = false;
    for (const GameObject* g : paths.order()) {
        const std::string p = paths.path(*g);
        Camera* c = g->get_component<Camera>();
        // An object at the path without a camera does not end the loop, because the paths of the
        // remaining cameras are still wanted for the message.
        if (p == path) {
            if (c) return c;
            object_found = true;
        }
        if (c) with_camera.push_back(p);
    }
    // These views point into the strings of with_camera, which must not change while they are in
    // use.
    const std::vector<std::string_view> names(with_camera.begin(), with_camera.end());
    // A suggestion is added only when nothing matched the path, and it is drawn from objects that
    // have a camera, so it does not point to another dead end.
    error = (object_found ? "the object " + quote_outside(path) + " has no Camera component"
                          : "no object " + quote_outside(path) + " in the scene at frame " + std::to_string(world.frame())) +
            (object_found ? std::string() : did_you_mean(path, names));
    if (!with_camera.empty()) {
        std::string list;
        for (const auto& n : with_camera) list += (list.empty() ? "" : ", ") + quote_outside(n);
        error += "; the cameras: " + list;
    } else {
        error += "; the scene has no camera";
    }
    return nullptr;
}

int snapshot(const SnapshotCommandOptions& o, const Registry& registry) {
    std::vector<std::uint64_t> frames;
    if (auto e = parse_frames(o, frames)) return bad_input(*e);
    int width = 0, height = 0;
    if (auto e = parse_size(o.size, width, height)) return bad_input(*e);

    if (const auto clash = output_clash({{"the scene", o.file}}, {{"--output", o.output}})) return bad_input(*clash);
    World world(registry);
    if (auto e = apply_max_memory(o.max_memory, world)) return bad_input(*e);
    const LogOptions& logging = log_options();
    auto terminal = std::make_shared<TerminalSink>(stderr, logging.colour, logging.least);
    world.log().add_sink(terminal);
    const LoadResult loaded = load_scene_file(o.file, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    if (width == 0) {
        width = world.settings().screen_width;
        height = world.settings().screen_height;
        if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
            return bad_input("the scene's screen (" + std::to_string(width) + "x" + std::to_string(height) +
                             ") is larger than a picture may be; give --size");
    }
    if (const auto end = scene_length(loaded.test, world.delta_time()); end && frames.back() > *end)
        return bad_input("frame " + std::to_string(frames.back()) + " is past the end of " + quote_outside(o.file) +
                         ", which plays " + std::to_string(*end) + " frames (its \"test\" length); give a frame from 0 to " +
                         std::to_string(*end));
    std::optional<std::pair<int, int>> grid;
    if (o.frames) {
        grid = ContactSheet::grid(frames.size());
        const std::uint64_t w = static_cast<std::uint64_t>(grid->first) * static_cast<std::uint64_t>(width);
        const std::uint64_t h = static_cast<std::uint64_t>(grid->second) * static_cast<std::uint64_t>(height);
        if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
            return bad_input("a contact sheet of " + std::to_string(frames.size()) + " frames at " + std::to_string(width) +
                             "x" + std::to_string(height) + " would be " + std::to_string(w) + "x" + std::to_string(h) +
                             " pixels, more than a picture may be (each side at most " + std::to_string(kMaxSide) +
                             ", at most " + std::to_string(kMaxPixels) + " pixels); give a smaller --size or fewer frames");
    }

    // Opened before the scene plays, so that a path that cannot be written fails at once; the
    // picture replaces the file only once it is whole (a failed run leaves what was there).
    const bool to_stdout = o.output == "-";
    OutputFile out;
    if (const std::string e = out.open(o.output); !e.empty())
        return bad_input("cannot write the picture to " + quote_outside(o.output) + ": " + e);
    const auto fail = [&](int status, const std::string& message) {
        std::fprintf(stderr, "korvex snapshot: %s\n", escape_controls(message, false).c_str());
        return status;
    };

    const SnapshotOptions view{width, height, world.settings().screen_width, world.settings().screen_height};
    std::unique_ptr<ContactSheet> sheet;
    if (grid) sheet = std::make_unique<ContactSheet>(frames.size(), width, height);
    Image picture;
    try {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            while (world.frame() < frames[i] && !world.quit_requested()) world.step();
            if (world.frame() < frames[i])
                return fail(kExitBadInput, "frame " + std::to_string(frames[i]) + " is past the end of " +
                                               quote_outside(o.file) + ": the scene quits after frame " +
                                               std::to_string(world.frame()));
            std::string error;
            Camera* camera = choose_camera(world, o.camera, error);
            if (!camera) return fail(kExitBadInput, error);
            Image shot = render_snapshot(world.scene(), *camera, view);
            if (sheet) sheet->place(i, shot, "frame " + std::to_string(frames[i]), world.services().get<TextMeasurement>());
            else picture = std::move(shot);
        }
        if (sheet) picture = sheet->take();
    } catch (const std::exception& e) {
        return fail(kExitUnhandled, e.what());
    }

    try {
        write_png(out.get(), picture.rgba.data(), picture.width, picture.height);
    } catch (const PngError& e) {
        std::fprintf(stderr, "korvex snapshot: %s\n", escape_controls(e.what(), false).c_str());
        return kExitUnhandled;
    }
    if (const std::string e = out.commit(); !e.empty()) {
        std::fprintf(stderr, "korvex snapshot: the picture was not written in full to %s: %s\n",
                     to_stdout ? "standard output" : quote_outside(o.output).c_str(), e.c_str());
        return kExitUnhandled;
    }
    return kExitClean;
}

}  // namespace

void add_snapshot_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<SnapshotCommandOptions>();
    auto* cmd = app.add_subcommand("snapshot",
                                   "Play a scene headless to a frame and render it through a camera, in "
                                   "software, as a PNG (docs/snapshots.md).");
    scene_path(cmd->add_option("FILE", o->file, "Scene file (JSON)")->required());
    auto* frame = cmd->add_option("--frame", o->frame, "The frame to draw: after N frames have played, 0 to 100000000");
    auto* frames =
        cmd->add_option("--frames", o->frames, "A contact sheet of frames A, A+STEP, ... up to B, each labelled (A:B:STEP)");
    frame->excludes(frames);
    cmd->add_option("--camera", o->camera,
                    "Path of the camera's object (default: the main camera, else the first live camera)");
    cmd->add_option("--size", o->size, "Picture size in pixels as WIDTHxHEIGHT (default: the scene's screen)");
    cmd->add_option("-o,--output", o->output, "The PNG file to write, or - for standard output")->required();
    add_max_memory_option(*cmd, o->max_memory);
    cmd->callback([o, &registry, &status] { status = snapshot(*o, registry); });
}

}  // namespace korvex::cli
