#include "report_snapshot.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <tuple>

#include "pixel_size.h"
#include "korvex/host/backends/png/png_file.h"
#include "korvex/host/core/base64.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/inspect/run_recorder.h"
#include "korvex/host/raster/scene_snapshot.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex::cli {

std::optional<CameraPicture> camera_picture(World& world, int width, int height) {
    const CameraList* live = world.services().find<CameraList>();
    Camera* camera = live ? live->main() : nullptr;
    if (!camera && live && !live->cameras().empty()) camera = live->cameras().front();
    if (!camera) return std::nullopt;
    CameraPicture picture{object_path(camera->game_object()), {}, {}};
    try {
        const SnapshotOptions view{width, height, world.settings().screen_width, world.settings().screen_height};
        const Image shot = render_snapshot(world.scene(), *camera, view);
        char* data = nullptr;
        std::size_t size = 0;
        std::FILE* memory = ::open_memstream(&data, &size);
        if (!memory) throw std::bad_alloc();
        try {
            write_png(memory, shot.rgba.data(), shot.width, shot.height);
        } catch (...) {
            std::fclose(memory);
            std::free(data);
            throw;
        }
        const bool closed = std::fclose(memory) == 0;
        const std::unique_ptr<char, decltype(&std::free)> png(data, &std::free);
        if (!closed) throw std::bad_alloc();
        picture.png_base64 = base64_encode(std::string_view(png.get(), size));
    } catch (const std::exception& e) {
        picture.error = e.what();
    }
    return picture;
}

void take_report_snapshot(World& world, RunRecorder& recorder, std::uint64_t frame, int width, int height) {
    auto picture = camera_picture(world, width, height);
    if (!picture) return;
    recorder.add_snapshot(frame, std::move(picture->camera), width, height, std::move(picture->png_base64),
                          std::move(picture->error));
}

std::optional<std::string> parse_snapshot_frames(const std::string& text, std::vector<std::uint64_t>& frames, bool& end) {
    frames.clear();
    end = false;
    if (text == "none") return std::nullopt;
    const std::string usage =
        "--snapshots must be frame numbers from 0 to 100000000 and \"end\", separated by commas, or "
        "\"none\"; got " +
        quote_outside(text);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t stop = std::min(text.find(',', start), text.size());
        const std::string_view item = std::string_view(text).substr(start, stop - start);
        if (item == "end") {
            end = true;
        } else {
            std::uint64_t n = 0;
            const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
            if (item.empty() || ec != std::errc() || p != item.data() + item.size() || n > 100'000'000) return usage;
            frames.push_back(n);
        }
        start = stop + 1;
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (frames.size() + end > 64) return "--snapshots names more than 64 frames";
    return std::nullopt;
}

std::optional<std::string> parse_snapshot_size(const std::string& text, int& width, int& height) {
    const auto size = parse_pixel_size(text, 4096);
    if (!size) return "--snapshot-size must be WIDTHxHEIGHT in pixels, each from 1 to 4096, got " + quote_outside(text);
    std::tie(width, height) = *size;
    return std::nullopt;
}

}  // namespace korvex::cli
