#include "korvex/host/core/mapped_file_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace korvex {

namespace {

// Few loads map a file at one time (one per thread that loads); a fixed table keeps the signal
// handler free of locks and allocation.
constexpr int kSlots = 64;
// A slot's begin while its guard is being registered.
constexpr std::uintptr_t kClaimed = 1;

struct Slot {
    std::atomic<std::uintptr_t> begin{0};  // 0 while free, kClaimed while being filled
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

Slot slots[kSlots];
struct sigaction previous {};
std::uintptr_t page_size = 4096;

void pass_on(int signal, siginfo_t* info, void* context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN) return;
    if (previous.sa_handler == SIG_DFL || previous.sa_handler == nullptr) {
        // The default action, as if no guard had ever been installed.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    previous.sa_handler(signal);
}

void on_bus_error(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin <= kClaimed || address < begin || address >= slot.end.load(std::memory_order_acquire)) continue;
        // A page of zeros over the one the file lost; the faulting read is then made again.
        void* page = reinterpret_cast<void*>(address & ~(page_size - 1));
        if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.cut.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    pass_on(signal, info, context);
}

bool install_handler() {
    static const bool installed = [] {
        page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &previous) == 0;
    }();
    return installed;
}

}  // namespace

MappedFileGuard::MappedFileGuard(const void* begin, std::size_t size) {
    if (size == 0 || !install_handler()) return;
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = slots[i];
        // Claimed first, then filled, then made visible to the handler by its begin.
        std::uintptr_t free = 0;
        if (!slot.begin.compare_exchange_strong(free, kClaimed, std::memory_order_acq_rel)) continue;
        slot.end.store(from + size, std::memory_order_relaxed);
        slot.cut.store(false, std::memory_order_relaxed);
        slot.begin.store(from, std::memory_order_release);
        slot_ = i;
        return;
    }
}

MappedFileGuard::~MappedFileGuard() {
    if (slot_ >= 0) slots[slot_].begin.store(0, std::memory_order_release);
}

bool MappedFileGuard::cut() const { return slot_ >= 0 && slots[slot_].cut.load(std::memory_order_acquire); }

}  // namespace korvex
