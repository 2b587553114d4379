#pragma once
// What the runtime reports as it runs: state entries, events and transitions. Records carry the
// frame number and the frame time, never the wall clock, so equal runs give equal traces.

#include <cstdint>
#include <string_view>

namespace korvex {

struct DebugLine;

struct TraceRecord {
    enum class Type { Enter, Event, Transition, Line };
    Type type = Type::Enter;
    std::uint64_t frame = 0;
    double time = 0.0;
    std::string_view object;
    std::string_view machine;
    /// Enter: the state entered. Event: the active state. Transition: the state left.
    std::string_view state;
    /// Event and Transition: the event's name.
    std::string_view event;
    /// Transition: the state entered.
    std::string_view to;
    /// Event: "taken" (it starts a transition), "ignored" (no transition for it, or the machine
    /// is not running) or "superseded" (an earlier event of the same hook won).
    std::string_view outcome;
    /// Line: the debug line drawn (object, machine and state are empty).
    const DebugLine* line = nullptr;
};

std::string_view to_string(TraceRecord::Type type);

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void record(const TraceRecord& record) = 0;
};

}  // namespace korvex
