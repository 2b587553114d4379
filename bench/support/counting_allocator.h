#pragma once
// A counting allocator for benchmarks that show per-frame work allocating nothing: linking
// counting_allocator.cpp into a benchmark program routes every global new and delete through it.
//
//     const std::uint64_t before = korvex::bench::allocation_count();
//     world.step();
//     allocations += korvex::bench::allocation_count() - before;

#include <cstddef>
#include <cstdint>

namespace korvex::bench {

/// Allocations made so far through global new, and through counted_malloc.
std::uint64_t allocation_count();
/// malloc that counts, for an outside library's own allocator hook (Bullet's, say); free with
/// std::free.
void* counted_malloc(std::size_t size);

}  // namespace korvex::bench
