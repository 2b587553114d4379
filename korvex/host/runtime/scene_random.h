#pragma once
// The scene's random numbers: one PCG32 generator (64-bit state, 32-bit output, XSH-RR) per world,
// seeded by the scene settings' `seed`, so that a run draws the same numbers every time. Every
// random action of a world draws from it in the order the actions run. A service of the world's
// table (the world makes it from its settings at first use).

#include <cstdint>

namespace korvex {

class SceneRandom {
public:
    /// The seed of a scene that names none.
    static constexpr std::uint32_t kDefaultSeed = 1;

    explicit SceneRandom(std::uint64_t seed = kDefaultSeed) { reseed(seed); }

    /// Starts the sequence of `seed` over.
    void reseed(std::uint64_t seed);
    /// The next 32 random bits.
    std::uint32_t next();
    /// Uniform in [lo, hi], both included; the bounds may come in either order.
    int range(int lo, int hi);
    /// Uniform in [0, n) for n > 0 (0 for n of 0).
    std::uint32_t below(std::uint32_t n);
    /// Uniform in [lo, hi) (lo when they are equal); the bounds may come in either order.
    float range(float lo, float hi);
    /// Numbers drawn since the seed, for inspection.
    std::uint64_t draws() const { return draws_; }
    std::uint64_t seed() const { return seed_; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t seed_ = 0;
    std::uint64_t draws_ = 0;
};

}  // namespace korvex
