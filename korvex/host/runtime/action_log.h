#pragma once
// The runtime's action log: lines from actions with the machine, state and action they came from.
// Each line is also passed on to the engine log.

#include <cstdint>
#include <deque>
#include <string>

#include "korvex/host/core/log.h"

namespace korvex {

struct ActionLogEntry {
    std::uint64_t frame = 0;
    double time = 0.0;
    LogLevel level = LogLevel::Info;
    std::string object;
    std::string machine;
    std::string state;
    std::string action;
    std::size_t action_index = 0;
    std::string text;
};

class ActionLog {
public:
    /// The oldest entries are dropped past this many.
    static constexpr std::size_t kCapacity = 10'000;
    void add(ActionLogEntry entry);
    const std::deque<ActionLogEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::deque<ActionLogEntry> entries_;
};

}  // namespace korvex
