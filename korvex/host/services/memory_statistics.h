#pragma once
// Memory statistics: the bytes the program has allocated and not yet freed, which RAMUsage reports
// each frame. The default (backends/system/) asks the C library's allocator; tests and hosts that
// count their own allocations pin or replace it.
//
//     std::int64_t bytes = host().services().get<MemoryStatistics>().allocated_bytes();
//
// Reading it allocates nothing, so that a per-frame reading costs no allocation of its own.

#include <cstdint>
#include <string>

namespace korvex {

class MemoryStatistics {
public:
    virtual ~MemoryStatistics() = default;
    /// Bytes currently allocated, at least 0.
    virtual std::int64_t allocated_bytes() const = 0;
    /// What allocated_bytes measures, in a few words, for the dump ("malloc in-use bytes").
    virtual std::string measure() const = 0;
};

/// A count pinned to one value, for tests and reproducible runs.
class FixedMemoryStatistics final : public MemoryStatistics {
public:
    explicit FixedMemoryStatistics(std::int64_t bytes) : bytes_(bytes) {}
    std::int64_t allocated_bytes() const override { return bytes_; }
    std::string measure() const override { return "fixed"; }
    void set(std::int64_t bytes) { bytes_ = bytes; }

private:
    std::int64_t bytes_;
};

}  // namespace korvex
