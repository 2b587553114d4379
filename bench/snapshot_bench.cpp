// Snapshots of examples/spatial.json at 1280x720, frame 60:
// - the render alone (render_snapshot: clearing, five meshes, lights, the interface pass) against
//   the floor of any picture of that size: filling it with the background and handing it over
//   (Rasterizer's constructor and take);
// - encoding the picture as PNG with libpng's fast setting against its default one.
// Each runs with repetitions, interleaved; the program prints the ratios of the medians at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "korvex/host/backends/png/png_file.h"
#include "korvex/host/raster/rasterizer.h"
#include "korvex/host/raster/scene_snapshot.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"
#include "korvex/spatial/register_spatial.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_spatial(reg);
        return reg;
    }();
    return r;
}

/// The spatial example played to frame 60, as `korvex snapshot --frame 60` draws it.
struct Played {
    World world{registry()};
    Camera* camera = nullptr;
    Played() {
        const LoadResult loaded = load_scene_file(std::string(KORVEX_BENCH_DIR) + "/../examples/spatial.json", world);
        if (!loaded.ok()) return;
        for (int i = 0; i < 60; ++i) world.step();
        camera = Camera::main(world.services());
    }
    SnapshotOptions options() const {
        return {kWidth, kHeight, world.settings().screen_width, world.settings().screen_height};
    }
};

Played& played() {
    static Played p;
    return p;
}

void Render_Snapshot(benchmark::State& state) {
    Played& p = played();
    if (!p.camera) return state.SkipWithError("examples/spatial.json did not load");
    for (auto _ : state) {
        Image image = render_snapshot(p.world.scene(), *p.camera, p.options());
        benchmark::DoNotOptimize(image.rgba.data());
    }
}

void Fill_Picture(benchmark::State& state) {
    for (auto _ : state) {
        Rasterizer r(kWidth, kHeight, kSnapshotBackground);
        Image image = r.take();
        benchmark::DoNotOptimize(image.rgba.data());
    }
}

void Encode_Png(benchmark::State& state) {
    Played& p = played();
    if (!p.camera) return state.SkipWithError("examples/spatial.json did not load");
    const Image image = render_snapshot(p.world.scene(), *p.camera, p.options());
    const PngSpeed speed = state.range(0) ? PngSpeed::fast : PngSpeed::small;
    long bytes = 0;
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        write_png(f, image.rgba.data(), image.width, image.height, speed);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    benchmark::RegisterBenchmark("snapshot/render_spatial_1280x720", &Render_Snapshot)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("snapshot/fill_picture_1280x720", &Fill_Picture)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("snapshot/png", &Encode_Png)
        ->Arg(1)
        ->Arg(0)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    korvex::bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("render of spatial.json at 1280x720 / filling the picture", "snapshot/render_spatial_1280x720",
                         "snapshot/fill_picture_1280x720");
    reporter.print_ratio("PNG encoding, fast / default", "snapshot/png/1", "snapshot/png/0");
    return 0;
}
