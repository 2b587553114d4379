// Interface text:
// - TMPScaler on 10,000 labels whose text and size do not change: the whole frame per label,
//   against a frame of 10,000 components with an empty per-frame hook (the engine's own share), and
//   heap allocations per frame in steady state;
// - measuring a 200-character label wrapped at 300 pixels (shaping, line breaks, fitting) against
//   shaping the same text with HarfBuzz directly at the same font and size; once with a fresh
//   shaping at each call (no cache) and once as a label measured again at another width is (the
//   shaping cached).
// Ours and the peer are timed in the same iterations, alternately; the counters give the ratio.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "korvex/effects/register_effects.h"
#include "korvex/effects/tmp_scaler.h"
#include "korvex/host/backends/text/shaped_text_measurement.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/ui/text_label.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"

namespace korvex {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLabels = 10'000;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_effects(reg);
        return reg;
    }();
    return r;
}

/// A per-frame hook that does nothing: the peer of the scaler's frame.
class EmptyHook final : public Component {
public:
    static constexpr std::string_view kClassName = "EmptyHook";
    unsigned passes() const override { return kUpdatePass; }
    void on_update() override {}
};

/// Labels under a canvas, each with its rectangle and a scaler; the first frame fits them.
struct Labels {
    std::unique_ptr<World> world = std::make_unique<World>(registry());
    Labels() {
        GameObject& canvas = world->scene().create("Canvas");
        canvas.add_component<RectTransform>().sizeDelta = {1280, 720};
        for (int i = 0; i < kLabels; ++i) {
            GameObject& g = world->scene().create("Label", &canvas.transform());
            g.add_component<RectTransform>();
            g.add_component<TextLabel>().set_text(Text::from_utf8("Score " + std::to_string(i)));
            g.add_component<TMPScaler>().text = &g;
        }
        world->step();
    }
};

struct EmptyHooks {
    std::unique_ptr<World> world = std::make_unique<World>(registry());
    EmptyHooks() {
        GameObject& canvas = world->scene().create("Canvas");
        for (int i = 0; i < kLabels; ++i) world->scene().create("Label", &canvas.transform()).add_component<EmptyHook>();
        world->step();
    }
};

void BM_TMPScalerUnchangedLabels(benchmark::State& state) {
    Labels labels;
    EmptyHooks peer;
    double ours = 0.0, empty = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocation_count();
        const auto t0 = Clock::now();
        labels.world->step();
        const auto t1 = Clock::now();
        allocations += bench::allocation_count() - before;
        peer.world->step();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        empty += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double per = static_cast<double>(state.iterations()) * kLabels;
    state.counters["ns_per_label"] = ours * 1e9 / per;
    state.counters["empty_hook_ns"] = empty * 1e9 / per;
    state.counters["scaler_share_ns"] = (ours - empty) * 1e9 / per;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TMPScalerUnchangedLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// 200 characters of running text.
std::u16string label_text() {
    const std::string sentence = "The quick brown fox jumps over the lazy dog, and the label wraps it. ";
    std::string s;
    while (s.size() < 200) s += sentence;
    s.resize(200);
    return utf8_to_utf16(s);
}

/// HarfBuzz shaping the text directly with a FreeType face of the same font at the same size.
struct DirectShaper {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = hb_buffer_create();
    DirectShaper() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kDefaultFontPath, 0, &face);
        FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
        font = hb_ft_font_create_referenced(face);
    }
    ~DirectShaper() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    hb_position_t shape(const std::u16string& units) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(units.data()), static_cast<int>(units.size()), 0,
                            static_cast<int>(units.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
        hb_position_t width = 0;
        for (unsigned i = 0; i < n; ++i) width += pos[i].x_advance;
        return width;
    }
};

void measure_against_harfbuzz(benchmark::State& state, std::size_t cache_limit) {
    const Text text(label_text());
    const std::u16string units(text.view());
    auto measurement = make_shaped_text_measurement(cache_limit);
    const TextStyle style{"", 24.0f, true};
    DirectShaper peer;
    // Fonts loaded and everything warm before timing.
    measurement->measure(text, style, 300.0f, TextMeasurement::kUnlimited);
    peer.shape(units);
    double ours = 0.0, direct = 0.0;
    int lines = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const TextLayoutSize s = measurement->measure(text, style, 300.0f, TextMeasurement::kUnlimited);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(peer.shape(units));
        const auto t2 = Clock::now();
        lines = s.lines;
        ours += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = ours * 1e6 / n;
    state.counters["harfbuzz_us"] = direct * 1e6 / n;
    state.counters["ratio"] = ours / direct;
    state.counters["lines"] = lines;
}

void BM_Measure200CharactersFreshShaping(benchmark::State& state) { measure_against_harfbuzz(state, 0); }
void BM_Measure200CharactersCachedShaping(benchmark::State& state) { measure_against_harfbuzz(state, 256); }
BENCHMARK(BM_Measure200CharactersFreshShaping)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Measure200CharactersCachedShaping)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
