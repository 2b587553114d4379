#include "korvex/host/core/page_advice.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvex {

std::byte* allocate_pages(std::size_t bytes) {
#if defined(__linux__)
    void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::byte*>(area);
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
