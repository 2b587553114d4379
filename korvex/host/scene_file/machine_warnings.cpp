// Warnings about state machines that load but cannot work as written: states that no run can
// enter, declared events that nothing uses, and transitions that can never fire. Events reach a
// machine only from event fields of the file's actions and components, from the events that
// components send by a fixed name (Component::sent_events), and as FINISHED and the contact
// events (COLLISION ENTER, ...), which the runtime sends itself, so what none of them
// sends never arrives in a headless run.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/load_context.h"

namespace korvex::scene_file {

LoadContext::MachineRecord* LoadContext::record_of(const StateMachine* m) {
    // Only the machine being loaded, the last one recorded, gets parts added.
    if (!m || machine_records_.empty() || machine_records_.back().machine != m) return nullptr;
    return &machine_records_.back();
}

void LoadContext::warn_machines() {
    // Scratch lists, kept from machine to machine for their room.
    std::vector<std::pair<const State*, std::size_t>> places;
    std::vector<char> reachable;
    std::vector<std::size_t> todo;
    std::vector<char> global_fires;
    for (std::size_t ri = 0; ri < machine_records_.size(); ++ri) {
        const MachineRecord& r = machine_records_[ri];
        // This record's run of each list: up to the next record's first entries.
        const MachineRecord* next = ri + 1 < machine_records_.size() ? &machine_records_[ri + 1] : nullptr;
        const auto run = [&](auto& list, std::size_t first, std::size_t next_first) {
            return std::span(list.data() + first, (next ? next_first : list.size()) - first);
        };
        const auto record_states = run(machine_states_, r.states, next ? next->states : 0);
        const auto record_events = run(machine_events_, r.events, next ? next->events : 0);
        const auto record_edges = run(machine_edges_, r.transitions, next ? next->transitions : 0);
        const auto record_sent = run(machine_sent_, r.sent, next ? next->sent : 0);

        const StateMachine& m = *r.machine;
        const State* start = m.start_state();
        if (!start) continue;
        const JsonPath machine_path(std::string_view(machine_paths_).substr(r.path_begin, r.path_end - r.path_begin));
        const JsonPath states_path = key_path(machine_path, "states");
        const JsonPath events_path = key_path(machine_path, "events");
        const JsonPath globals_path = key_path(machine_path, "global_transitions");

        // Each state by its place in the machine, found by its address.
        const auto& states = m.states();
        places.clear();
        for (std::size_t i = 0; i < states.size(); ++i) places.emplace_back(states[i].get(), i);
        std::sort(places.begin(), places.end());
        const auto place = [&](const State* s) {
            return std::lower_bound(places.begin(), places.end(), std::pair<const State*, std::size_t>(s, 0))->second;
        };
        // What the machine's actions send, sorted for lookups.
        std::sort(record_sent.begin(), record_sent.end());
        const auto sent_here = [&](const std::string& event) {
            return std::binary_search(record_sent.begin(), record_sent.end(), event);
        };

        // The states a run can enter: from the start, over every transition whose event can arrive.
        auto can_arrive = [&](const std::string& event) {
            return is_runtime_event(event) || sent_anywhere_.count(event) > 0;
        };
        reachable.assign(states.size(), 0);
        const auto is_reachable = [&](const State* s) { return reachable[place(s)] != 0; };
        const auto reach = [&](const State* s) {
            const std::size_t i = place(s);
            if (reachable[i]) return;
            reachable[i] = 1;
            todo.push_back(i);
        };
        const auto every_reachable = [&](auto test) {
            for (std::size_t i = 0; i < states.size(); ++i)
                if (reachable[i] && !test(*states[i])) return false;
            return true;
        };
        // A global transition fires from a state only when the state has none of its own on the event.
        todo.clear();
        reach(start);
        global_fires.assign(m.global_transitions().size(), 0);
        while (!todo.empty()) {
            while (!todo.empty()) {
                const State& s = *states[todo.back()];
                todo.pop_back();
                for (const Transition& t : s.transitions())
                    if (can_arrive(t.event)) reach(t.target);
            }
            for (std::size_t i = 0; i < m.global_transitions().size(); ++i) {
                const Transition& t = m.global_transitions()[i];
                if (global_fires[i] || !can_arrive(t.event)) continue;
                global_fires[i] = !every_reachable([&](const State& s) { return s.transition_for(t.event) != nullptr; });
                if (global_fires[i]) reach(t.target);
            }
        }
        for (const auto& [state, index] : record_states)
            if (!is_reachable(state))
                warning(index_path(states_path, index),
                        "state " + quote_outside(state->name()) + " of machine " + quote_outside(m.name()) +
                            " can never be entered: no transition that can fire leads to it");

        for (const auto& declared : record_events) {
            // Named references rather than a structured binding, which lambdas may not capture
            // before clang 16 (the fuzz preset builds with clang).
            const std::string& event = declared.first;
            const bool in_transition = std::any_of(record_edges.begin(), record_edges.end(),
                                                   [&](const MachineEdge& e) { return e.event == event; });
            if (!in_transition && !sent_here(event))
                warning(index_path(events_path, declared.second),
                        "event " + quote_outside(event) + " is declared but no transition or action of machine " +
                            quote_outside(m.name()) + " uses it");
        }

        for (const MachineEdge& e : record_edges) {
            if (e.from && !is_reachable(e.from)) continue;  // its state has its own warning
            // A path refers to its parent path, so every step of it is a named value that outlives it.
            const JsonPath state_path = index_path(states_path, e.state_index);
            const JsonPath transitions_path = key_path(state_path, "transitions");
            const JsonPath edge = e.from ? index_path(transitions_path, e.index) : index_path(globals_path, e.index);
            if (!can_arrive(e.event)) {
                warning(key_path(edge, "event"), "transition on " + quote_outside(e.event) +
                                                     " can never fire: no action or component in the file sends it");
                continue;
            }
            // A state's own transition wins over a global one on the same event.
            if (!e.from && every_reachable([&](const State& s) { return s.transition_for(e.event) != nullptr; }))
                warning(key_path(edge, "event"),
                        "global transition on " + quote_outside(e.event) +
                            " can never fire: every state that can be active has its own transition on it");
        }
    }
}

}  // namespace korvex::scene_file
