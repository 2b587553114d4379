#pragma once
// Keeps a read-only mapping of a file safe to read while another program cuts the file short.
// Reading a mapped page that the file no longer reaches raises SIGBUS, which would end the process.
// While a guard is registered for the mapping, such a fault instead maps a page of zeros in place
// and marks the guard as cut, so that the reader reads on and reports the file as changed.
//
//     MappedFileGuard guard(area, size);
//     if (!guard.active()) ...                    // no slot left: read the file instead of mapping it
//     parse(area, size);
//     if (guard.cut()) error("the file was cut short while it was read");
//
// SIGBUS raised anywhere else goes on to the handler that was there before the first guard.

#include <atomic>
#include <cstddef>

namespace korvex {

class MappedFileGuard {
public:
    /// Guards the `size` bytes from `begin`; inactive when every slot is taken or the handler
    /// cannot be installed.
    MappedFileGuard(const void* begin, std::size_t size);
    ~MappedFileGuard();
    MappedFileGuard(const MappedFileGuard&) = delete;
    MappedFileGuard& operator=(const MappedFileGuard&) = delete;

    bool active() const { return slot_ >= 0; }
    /// Whether a page of the mapping was found past the file's end and replaced by zeros.
    bool cut() const;

private:
    int slot_ = -1;
};

}  // namespace korvex
