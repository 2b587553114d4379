/*
 * Reports the process's allocated bytes from a source chosen at compile time, with a matching
 * label.
 */
#include "korvex/host/backends/system/allocator_memory_statistics.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse it in the #elif
// above.
#define KORVEX_ASAN_ALLOCATOR 1
#endif
#endif

#if defined(KORVEX_ASAN_ALLOCATOR)
#include <cstddef>
// The sanitizer runtime's own count; declared here, as not every compiler installs its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvex {

std::int64_t AllocatorMemoryStatistics::allocated_bytes() const {
#if defined(KORVEX_ASAN_ALLOCATOR)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    // mallinfo2 has size_t fields, where the older mallinfo has int ones that wrap on large heaps.
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

// The branches must stay in step with allocated_bytes(): "unavailable" is what tells its 0 from a
// measured figure.
std::string AllocatorMemoryStatistics::measure() const {
#if defined(KORVEX_ASAN_ALLOCATOR)
    return "AddressSanitizer allocated bytes";
#elif defined(__GLIBC__)
    return "malloc in-use bytes";
#else
    return "unavailable";
#endif
}

std::unique_ptr<MemoryStatistics> make_allocator_memory_statistics() {
    return std::make_unique<AllocatorMemoryStatistics>();
}

}  // namespace korvex
