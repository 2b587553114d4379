#include "korvex/host/core/page_advice.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvex {

namespace {
constexpr std::size_t kLargePage = std::size_t{2} << 20;
}  // namespace

std::byte* allocate_pages(std::size_t bytes) {
#if defined(__linux__)
    // Mapped with a large page of room, so that the buffer can start on a large page's boundary;
    // what lies before and after it goes back at once.
    const std::size_t room = bytes >= kLargePage ? kLargePage : 0;
    void* area = ::mmap(nullptr, bytes + room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::byte*>(area);
    if (room) {
        const auto at = reinterpret_cast<std::uintptr_t>(area);
        auto* aligned = reinterpret_cast<std::byte*>((at + kLargePage - 1) & ~(kLargePage - 1));
        if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t after = room - static_cast<std::size_t>(aligned - start);
        if (after) ::munmap(aligned + bytes, after);
        start = aligned;
#if defined(MADV_HUGEPAGE)
        (void)::madvise(start, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
#endif
    }
    return start;
#else
    return static_cast<std::byte*>(::operator new(bytes));
#endif
}

void free_pages(std::byte* data, std::size_t bytes) noexcept {
    if (!data) return;
#if defined(__linux__)
    ::munmap(data, bytes);
#else
    (void)bytes;
    ::operator delete(data);
#endif
}

}  // namespace korvex
