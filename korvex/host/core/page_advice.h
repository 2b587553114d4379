#pragma once
// Large buffers straight from the system, for storage that is filled once and let go whole (the
// scene document's blocks): no allocator bookkeeping, and the memory goes back to the system as
// soon as the buffer is freed.
//
//     std::byte* block = allocate_pages(bytes);  // zeroed
//     ...
//     free_pages(block, bytes);
//
// Large pages are not asked for: where memory is short, the system's compaction for them made
// loading a large scene slower, not faster.

#include <cstddef>

namespace korvex {

/// `bytes` of zeroed memory. Throws std::bad_alloc when the system refuses.
std::byte* allocate_pages(std::size_t bytes);
/// Gives back a buffer of allocate_pages with the size it was asked for.
void free_pages(std::byte* data, std::size_t bytes) noexcept;

}  // namespace korvex
