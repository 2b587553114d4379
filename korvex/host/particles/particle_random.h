#pragma once
// The generator of a particle system: PCG32 (a 64-bit linear congruential state with a permuted
// 32-bit output), with its own conversions to floats, so that a seed gives the same numbers with
// every compiler and standard library (the <random> distributions do not promise that).

#include <cstdint>

namespace korvex {

class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }

    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    /// Uniform in [0, 1): the top 24 bits, exact in single precision.
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    /// Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
    std::uint64_t state_ = 0;
};

}  // namespace korvex
