#include "korvex/host/runtime/scene_random.h"

#include <cmath>
#include <utility>

namespace korvex {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// The stream: any odd increment; this is the reference generator's default.
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
}  // namespace

void SceneRandom::reseed(std::uint64_t seed) {
    // The reference seeding: step once from 0, add the seed, step again.
    seed_ = seed;
    draws_ = 0;
    state_ = 0;
    next();
    state_ += seed;
    next();
    draws_ = 0;
}

std::uint32_t SceneRandom::next() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    ++draws_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint32_t SceneRandom::below(std::uint32_t n) {
    if (n == 0) return 0;
    // Rejection of the low values that would make some results likelier (no modulo bias).
    const std::uint32_t threshold = (0u - n) % n;
    for (;;) {
        const std::uint32_t r = next();
        if (r >= threshold) return r % n;
    }
}

int SceneRandom::range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint32_t offset = span > 0xFFFFFFFFull ? next() : below(static_cast<std::uint32_t>(span));
    return static_cast<int>(static_cast<std::int64_t>(lo) + offset);
}

float SceneRandom::range(float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    // 24 random bits: every float in [0, 1) that step can reach, evenly spaced.
    const float unit = static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
    const float r = lo + (hi - lo) * unit;
    // Rounding can land on hi for wide ranges; hi is excluded.
    return r < hi ? r : lo == hi ? lo : std::nextafter(hi, lo);
}

}  // namespace korvex
