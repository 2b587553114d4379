#pragma once
// Memory statistics from the C library's allocator: the bytes of the blocks the program has
// allocated and not freed, over every arena, including those mapped on their own for large
// allocations (glibc's mallinfo2: uordblks + hblkhd). Under AddressSanitizer, whose allocator takes
// the place of the C library's, its own count of allocated bytes. The figure is the whole
// process's, not the engine's alone, and includes the allocator's per-block overhead.

#include <memory>

#include "korvex/host/services/memory_statistics.h"

namespace korvex {

class AllocatorMemoryStatistics final : public MemoryStatistics {
public:
    std::int64_t allocated_bytes() const override;
    std::string measure() const override;
};

std::unique_ptr<MemoryStatistics> make_allocator_memory_statistics();

}  // namespace korvex
