#pragma once
// The debugger's breakpoints: a state entered, an event sent (to any machine or to one), a log line
// at a level or above and matching a pattern, a condition on a variable ("score >= 10"). A trace
// sink notes the hits of the frame; after the frame the conditions are read, and the run pauses
// when anything hit.
//
//     Breakpoints points;
//     points.add(def);                       // {"kind": "state", "state": "Cast"}
//     world.set_trace(&points);
//     world.step();
//     points.frame_done(world);
//     if (!points.hits().empty()) pause();

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/core/log.h"
#include "korvex/host/core/trace.h"

namespace korvex {
class StateMachine;
class World;
}  // namespace korvex

namespace korvex::cli {

struct BreakpointHit {
    int id = 0;
    std::uint64_t frame = 0;
    /// What happened, as the page shows it: "Wand.Main entered \"Cast\"".
    std::string what;
};

/// A condition on a variable: NAME OP VALUE, OP one of == != < <= > >=; VALUE a number, true,
/// false, or a text in double quotes.
struct VariableCondition {
    std::string variable;
    std::string op;
    std::variant<double, bool, std::string> value;
};
/// The condition in `text`, or the message saying what is wrong with it.
std::variant<VariableCondition, std::string> parse_condition(const std::string& text);

class Breakpoints final : public TraceSink {
public:
    /// Adds a breakpoint from its JSON description; its id, or the message for a description that
    /// cannot be one. Keys: "kind" ("state", "event", "log", "variable"); "object" (a name or path)
    /// and "machine" to narrow it to one machine; "state"; "event"; "level" and "pattern" (an
    /// ECMAScript regular expression searched in the line); "condition".
    std::variant<int, std::string> add(const nlohmann::json& def);
    bool remove(int id);
    /// Every breakpoint as the page lists it.
    nlohmann::json list() const;
    bool empty() const { return points_.empty(); }

    void forward_to(TraceSink* next) { next_ = next; }
    void record(const TraceRecord& record) override;
    bool wants_senders() const override { return next_ && next_->wants_senders(); }

    /// After a frame: reads the conditions. A condition hits when it turns true (it was false, or
    /// not yet read, at the end of the frame before).
    void frame_done(World& world);
    /// Reads the conditions without hits, so that a world reached by a jump does not hit at once
    /// for what was already true.
    void prime(World& world);
    /// The hits since the last clear.
    const std::vector<BreakpointHit>& hits() const { return hits_; }
    void clear_hits() { hits_.clear(); }
    /// The next frame is run on a different world (a jump): what was read of machines is dropped.
    void forget_machines();

private:
    enum class Kind { State, Event, Log, Variable };
    struct Point {
        int id = 0;
        Kind kind = Kind::State;
        std::string object, machine, name;
        LogLevel level = LogLevel::Info;
        std::string pattern;
        std::shared_ptr<std::regex> regex;
        VariableCondition condition;
        std::unordered_map<const StateMachine*, bool> was_true;
        nlohmann::json def;
    };
    bool on_machine(const Point& p, std::string_view object, std::string_view path, std::string_view machine) const;
    void read_conditions(World& world, bool hit);

    std::vector<Point> points_;
    int next_id_ = 1;
    TraceSink* next_ = nullptr;
    std::vector<BreakpointHit> hits_;
};

}  // namespace korvex::cli
