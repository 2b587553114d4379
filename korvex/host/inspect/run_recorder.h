#pragma once
// What a report page shows of one run, gathered while it plays: each state machine with its states,
// transitions and how often the run took them, its state entries and the events that reached it
// (with their senders), its numeric variables over frames and every variable's final value; the
// log with the sender of each line; and pictures taken along the way. Lists are capped so that a
// long run gives a page of bounded size; what is cut is counted.
//
//     RunRecorder recorder(world);
//     recorder.forward_to(world.trace());
//     world.set_trace(&recorder);
//     for (...) { world.step(); recorder.frame_done(); }
//     world.set_trace(nullptr);
//     std::string page = recorder.to_json();

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvex/host/core/trace.h"
#include "korvex/host/values/object_ref.h"
#include "korvex/host/values/value.h"

namespace korvex {

class StateMachine;
class Variable;
class World;

struct RunRecordLimits {
    /// Machines listed; machines past this are counted only.
    std::size_t machines = 5000;
    /// State entries and events kept, over all machines (the first ones of the run).
    std::size_t entries = 200000;
    std::size_t events = 200000;
    /// Log lines kept for the run.
    std::size_t log_lines = 20000;
    /// Points of one numeric variable's series, and of all of them together.
    std::size_t points = 5000;
    std::size_t all_points = 200000;
};

class RunRecorder final : public TraceSink {
public:
    /// Takes in the world's machines as they are now, with their variables' starting values.
    explicit RunRecorder(World& world, RunRecordLimits limits = {});

    /// Trace records are passed on to `next` (may be null).
    void forward_to(TraceSink* next) { next_ = next; }
    void record(const TraceRecord& record) override;
    /// After each frame: machines that appeared, variables that changed, machines that went.
    void frame_done();
    /// A picture taken after `frame` frames: PNG bytes as Base64, or an error text instead.
    void add_snapshot(std::uint64_t frame, std::string camera, int width, int height, std::string png_base64,
                      std::string error = {});

    /// {"frames", "dt", "machines", "machines_omitted", "log", "log_omitted", "snapshots"} as JSON
    /// text on one line, with the machines' final states and values read from the world as it is
    /// now. Written as text rather than built as a document: a long run's lists would take several
    /// times their size as one.
    std::string to_json() const;

private:
    struct Edge {
        int from = -1;  // -1 for a global transition
        std::string event;
        int to = 0;
        std::uint64_t taken = 0;
    };
    /// Event names, outcomes and senders repeat: each is kept once, and an event holds their numbers.
    struct Event {
        std::uint64_t frame;
        std::uint32_t event, outcome, sender;
    };
    struct Series {
        /// Read only while the machine's object is there; the name and kind outlive it.
        const Variable* variable;
        std::string name;
        Kind kind;
        std::vector<std::pair<std::uint64_t, double>> points;
        double last;
        std::size_t omitted = 0;
    };
    /// Hashes names for lookups by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Machine {
        ObjectRef object;
        const StateMachine* machine = nullptr;
        bool gone = false;
        std::string object_name, path, name;
        std::vector<std::string> states;
        std::vector<std::vector<std::string>> actions;
        std::unordered_map<std::string, int, NameHash, std::equal_to<>> state_index;
        int start = -1;
        std::vector<Edge> transitions, globals;
        std::vector<std::uint64_t> visits;
        std::vector<std::pair<std::uint64_t, int>> entries;
        std::size_t entries_omitted = 0;
        std::vector<Event> events;
        std::size_t events_omitted = 0;
        std::vector<Series> series;
    };
    struct LogEntry {
        std::uint64_t frame;
        std::uint32_t level, sender;
        std::string text;
    };
    struct Snapshot {
        std::uint64_t frame;
        std::string camera;
        int width, height;
        std::string png, error;
    };

    /// The record of `m`, added when it is new; nullptr past the cap.
    Machine* find(const StateMachine& m);
    Machine* find_slow(const StateMachine& m);
    const StateMachine* last_machine_ = nullptr;
    std::size_t last_index_ = 0;
    std::uint64_t last_version_ = 0;
    /// Adds the world's machines not yet known (clones, objects made while the scene runs).
    void take_in_new_machines();
    /// The index of the state named `name` among m's, -1 when none.
    static int state_of(const Machine& m, std::string_view name);
    static constexpr std::size_t kSearchedStates = 16;
    void count_transition(Machine& m, std::string_view from, std::string_view event, std::string_view to);
    /// The number of `text` among the kept names, kept now when it is new.
    std::uint32_t name_id(std::string_view text);

    World& world_;
    RunRecordLimits limits_;
    TraceSink* next_ = nullptr;
    std::vector<Machine> machines_;
    std::unordered_map<const StateMachine*, std::size_t> by_machine_;
    std::unordered_set<const StateMachine*> omitted_;
    std::uint64_t structure_version_ = 0;
    /// Kept so far, over all machines.
    std::size_t entries_ = 0, events_ = 0, points_ = 0;
    /// The numeric variables read after each frame, flat: the variable, its kind, its last value
    /// (a copy of the series' own, so that an unchanged one is not looked up), and where its series
    /// is. Made again when machines come or go.
    struct Watched {
        const Variable* variable;
        double last;
        std::uint32_t machine, series;
        bool is_int;
    };
    std::vector<Watched> watched_;
    std::size_t watched_machines_ = 0;
    void watch_live_series();
    std::deque<std::string> names_;  // a deque: name_ids_ views them
    std::unordered_map<std::string_view, std::uint32_t> name_ids_;
    std::vector<LogEntry> log_;
    std::size_t log_omitted_ = 0;
    std::vector<Snapshot> snapshots_;
};

}  // namespace korvex
