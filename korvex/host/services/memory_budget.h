#pragma once
// The world's memory budget. What a scene can make grow without bound (array variables, clones,
// meshes, particle buffers, physics contacts) asks it before allocating, and is refused with a
// MemoryBudgetError that names what was refused, instead of ending in std::bad_alloc or a crash.
//
//     host().services().get<MemoryBudget>().require(bytes, "ResizeArray to 100000 elements");
//
// The budget is measured, not counted: past the headroom known at the last reading (or after a few
// dozen requests) it reads the MemoryStatistics service (the allocator's in-use bytes) again, so
// frees are seen without every owner reporting them, and readings stay rare.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvex {

/// A request the budget refused; what() starts with "memory budget: ".
class MemoryBudgetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MemoryBudget {
public:
    /// The default limit of a world: 4 GiB.
    static constexpr std::uint64_t kDefaultLimit = std::uint64_t{4} << 30;
    /// The smallest limit a world accepts: 64 MiB.
    static constexpr std::uint64_t kMinLimit = std::uint64_t{64} << 20;

    /// `allocated` reads the bytes the program has allocated (MemoryStatistics::allocated_bytes).
    MemoryBudget(std::uint64_t limit, std::function<std::int64_t()> allocated)
        : limit_(limit), allocated_(std::move(allocated)) {}

    std::uint64_t limit() const { return limit_; }
    void set_limit(std::uint64_t limit) {
        limit_ = limit;
        requests_ = kRequestsPerReading;  // read again at the next request
    }
    /// Throws MemoryBudgetError naming `what` when `bytes` more would take the program's allocated
    /// memory past the limit; otherwise counts them against the headroom.
    void require(std::uint64_t bytes, std::string_view what);
    /// `count` items of `size` bytes each, without overflow.
    void require(std::uint64_t count, std::uint64_t size, std::string_view what);

private:
    [[noreturn]] void refuse(std::uint64_t bytes, std::uint64_t in_use, std::string_view what) const;

    std::uint64_t limit_;
    std::function<std::int64_t()> allocated_;
    /// A reading is taken at least every this many requests, since a request's size is what its
    /// owner estimates (a clone, say), and the allocator's count is the truth.
    static constexpr int kRequestsPerReading = 64;

    /// Bytes known to be free under the limit at the last reading, less what was granted since.
    std::uint64_t headroom_ = 0;
    /// The bytes in use at the last reading.
    std::uint64_t in_use_ = 0;
    int requests_ = kRequestsPerReading;
    /// A request was refused since the last reading.
    bool refused_ = false;
};

/// "4 GiB", "512 MiB", "1.5 KiB", "12 bytes": a size for messages.
std::string describe_bytes(std::uint64_t bytes);

/// Reads a size such as "4G", "512M", "64MiB", "1000000" (bytes); false when it is not one.
bool parse_bytes(std::string_view text, std::uint64_t& bytes);

}  // namespace korvex
