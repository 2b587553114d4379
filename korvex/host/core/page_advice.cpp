/*
 * Shrinks a byte range to whole pages and tells Linux to drop their contents.
 */
#include "korvex/host/core/page_advice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvex {

void release_pages(void* data, std::size_t bytes) noexcept {
#if defined(__linux__)
    const long page = sysconf(_SC_PAGESIZE);
    if (!data || page <= 0) return;
    const auto unit = static_cast<std::uintptr_t>(page);
    // With 4096-byte pages, 0x3000 bytes at 0x1100 give 0x2000..0x4000; partly covered pages stay,
    // as they may hold neighbouring data.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + unit - 1) & ~(unit - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(unit - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace korvex
