// InputValidator's frame on a 10,000-unit text, per code unit, against a plain loop of ICU's
// category calls (u_charType through U_GET_GC_MASK) building the same result into a reused buffer,
// and heap allocations per frame once warmed up (none). Before each frame the field gets the
// unfiltered text back (outside the timing, into a buffer that keeps its room), so that every
// frame filters the whole text. Two texts: names in several scripts with digits, hyphens,
// punctuation and letters outside the Basic Multilingual Plane; and ASCII only. Ours and the peer
// are timed in the same iterations, alternately; the counters give the ratio.

#include <benchmark/benchmark.h>

#include <unicode/uchar.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "korvex/device/input_validator.h"
#include "korvex/device/register_device.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/ui/text_input_field.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"

namespace korvex {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kUnits = 10'000;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_device(reg);
        return reg;
    }();
    return r;
}

std::u16string text_of(bool ascii_only) {
    static const char16_t* const kMixed[] = {u"Jean-Luc ",
                                             u"O'Brien ",
                                             u"Zoë ",
                                             u"Ångström ",
                                             u"Жанна ",
                                             u"д'Арк ",
                                             u"山田たろう ",
                                             u"7号 ",
                                             u"علي ",
                                             u"42, ",
                                             u"\U0001D400\U0001D401 ",
                                             u"ǅemal! "};
    static const char16_t* const kAscii[] = {u"Jean-Luc ", u"O'Brien ", u"Player_1 ", u"Smith, ", u"42 ", u"anna-marie "};
    std::u16string s;
    for (std::size_t i = 0; s.size() < kUnits; ++i)
        s += ascii_only ? kAscii[i % std::size(kAscii)] : kMixed[i % std::size(kMixed)];
    s.resize(kUnits);
    return s;
}

/// The peer: one ICU category call per unit, the same rule, into a buffer that keeps its room.
[[gnu::noinline]] void icu_loop(const std::u16string& in, std::u16string& out) {
    constexpr std::uint32_t letters = U_GC_LU_MASK | U_GC_LL_MASK | U_GC_LT_MASK | U_GC_LM_MASK | U_GC_LO_MASK;
    out.clear();
    for (const char16_t unit : in)
        if ((U_GET_GC_MASK(static_cast<UChar32>(unit)) & letters) != 0 || unit == u'\'' || unit == u' ') out.push_back(unit);
}

void BM_InputValidatorFrame(benchmark::State& state) {
    const std::u16string source = text_of(state.range(0) == 1);
    World world(registry());
    GameObject& g = world.scene().create("Name");
    TextInputField& field = g.add_component<TextInputField>();
    g.add_component<InputValidator>().inputField = &g;
    Text refill = Text::empty_text();
    auto restore = [&] {
        refill.units().assign(source);
        field.exchange_text(refill);
    };
    std::u16string peer_out;
    peer_out.reserve(kUnits);
    // Warm up: both buffers of the swap grow to the text's length.
    for (int i = 0; i < 3; ++i) {
        restore();
        world.step();
    }
    double ours = 0.0, peer = 0.0;
    std::uint64_t allocations = 0;
    std::size_t kept = 0, peer_kept = 0;
    for (auto _ : state) {
        restore();
        const std::uint64_t before = bench::allocation_count();
        const auto t0 = Clock::now();
        world.step();
        const auto t1 = Clock::now();
        allocations += bench::allocation_count() - before;
        icu_loop(source, peer_out);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(peer_out.data());
        kept = field.text().size();
        peer_kept = peer_out.size();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (kept != peer_kept || field.text().view() != peer_out) state.SkipWithError("the results differ");
    const double units = static_cast<double>(state.iterations()) * static_cast<double>(kUnits);
    state.counters["ns_per_unit"] = ours * 1e9 / units;
    state.counters["icu_loop_ns_per_unit"] = peer * 1e9 / units;
    state.counters["ratio"] = ours / peer;
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
// 0: several scripts; 1: ASCII only.
BENCHMARK(BM_InputValidatorFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
