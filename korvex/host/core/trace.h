#pragma once
// What the host reports as it runs: state entries, events, transitions, debug lines, the input
// script's entries, log lines, activations and destroys. Records carry the frame number and the
// frame time, never the wall clock, so equal runs give equal traces.

#include <cstdint>
#include <string_view>

namespace korvex {

struct DebugLine;

struct TraceRecord {
    enum class Type { Enter, Event, Transition, Line, Input, Log, Active, Destroy };
    Type type = Type::Enter;
    std::uint64_t frame = 0;
    double time = 0.0;
    /// Enter, Event, Transition, Active, Destroy: the object's name and its path ("Root/Kid[1]").
    std::string_view object;
    std::string_view path;
    std::string_view machine;
    /// Enter, Event, Transition: the machine itself, for sinks that follow machines across renames
    /// and moves (the JSON trace does not write it).
    const void* machine_component = nullptr;
    /// Enter: the state entered. Event: the active state. Transition: the state left.
    std::string_view state;
    /// Event and Transition: the event's name.
    std::string_view event;
    /// Transition: the state entered.
    std::string_view to;
    /// Event: "taken" (it starts a transition), "ignored" (no transition for it, the machine
    /// is not running, or it spent its transitions for the frame) or "superseded" (an earlier
    /// event of the same hook won).
    std::string_view outcome;
    /// Event: whether the event's data holds an object (the other object of a contact event),
    /// and its path; an empty path when that object is destroyed.
    bool has_other = false;
    std::string_view other;
    /// Line: the debug line drawn (object, machine and state are empty).
    const DebugLine* line = nullptr;
    /// Input: the input-script key applied ("mouse", "press", "release", "key_down", "key_up",
    /// "mouse_down", "mouse_up", "pause", "focus", "quit", "set").
    std::string_view input;
    /// Input: the button of "press" and "release", the key of "key_down" and "key_up". Log: the
    /// line's text.
    std::string_view text;
    /// Input: the mouse button of "mouse_down" and "mouse_up".
    int button = 0;
    /// Input: the value "set" gives the variable (named by `text`, on `object`, `path` and
    /// `machine`), as the scene file writes it (JSON text).
    std::string_view value;
    /// Log: "info", "warning", "error" or "exception".
    std::string_view level;
    /// Input: the value of "pause" and "focus". Active: the object's new own active flag.
    bool flag = false;
    /// Event: who sent it, "[Root/Kid.Main] Say / SendEvent" for an action, "[Root/Kid.Main]" for
    /// the machine itself (FINISHED), "[Root/Bridge] ClassName" for a component, a routine's
    /// context, or empty for the runner. Log: the path of the object whose hook was running, or
    /// empty. Filled in by the world when it hands the record on.
    std::string_view sender;
    /// Input: the screen position of "mouse", in pixels.
    float position[3] = {0, 0, 0};
};

std::string_view to_string(TraceRecord::Type type);

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void record(const TraceRecord& record) = 0;
    /// Whether the sink reads TraceRecord::sender; naming the sender costs a string per record.
    virtual bool wants_senders() const { return true; }
};

}  // namespace korvex
