#pragma once
// Large buffers straight from the system. Touching fresh memory is costly: each page is faulted in
// and zeroed on its first write, which for a scene of hundreds of megabytes is a good part of its
// load time. A buffer of whole large pages takes one fault per 2 MiB instead of one per 4 KiB.
//
//     std::byte* block = allocate_pages(bytes);  // zeroed, aligned to 2 MiB when large
//     ...
//     free_pages(block, bytes);

#include <cstddef>

namespace korvex {

/// `bytes` of zeroed memory; large pages are asked for where the system has them. Throws
/// std::bad_alloc when the system refuses.
std::byte* allocate_pages(std::size_t bytes);
/// Gives back a buffer of allocate_pages with the size it was asked for.
void free_pages(std::byte* data, std::size_t bytes) noexcept;

}  // namespace korvex
