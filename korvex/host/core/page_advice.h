#pragma once
// Advice to the system about the pages of large buffers. Touching fresh memory is costly: each
// page is faulted in and zeroed on its first write, which for a scene of hundreds of megabytes is
// a good part of its load time. So a large buffer that is done with may be reused for something
// else, and the part of it that is not reused handed back without freeing the buffer.
//
//     release_pages(buffer + used, size - used);  // the rest of the buffer reads as zeros now

#include <cstddef>

namespace korvex {

/// Hands the memory of the whole pages inside [data, data + bytes) back to the system while the
/// buffer stays allocated: what they held is gone, and they read as zeros if touched again. For
/// the unused part of a large buffer that is kept; a no-op where the system has no such call.
void release_pages(void* data, std::size_t bytes) noexcept;

}  // namespace korvex
