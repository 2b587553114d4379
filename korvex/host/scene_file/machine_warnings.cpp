// Warnings about state machines that load but cannot work as written: states that no run can
// enter, declared events that nothing uses, and transitions that can never fire. Events reach a
// machine only from event fields of the file's actions and components, from the events that
// components send by a fixed name (Component::sent_events), and as FINISHED, so what none of them
// sends never arrives in a headless run.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/load_context.h"

namespace korvex::scene_file {

LoadContext::MachineRecord* LoadContext::record_of(const StateMachine* m) {
    if (!m) return nullptr;
    // Newest first: the machine being loaded is the last one recorded, so that a file of many
    // machines costs time in proportion to its size.
    for (auto r = machine_records_.rbegin(); r != machine_records_.rend(); ++r)
        if (r->machine == m) return &*r;
    return nullptr;
}

void LoadContext::warn_machines() {
    for (const MachineRecord& r : machine_records_) {
        const StateMachine& m = *r.machine;
        const State* start = m.start_state();
        if (!start) continue;
        const JsonPath machine_path(r.path);
        const JsonPath states_path = key_path(machine_path, "states");
        const JsonPath events_path = key_path(machine_path, "events");
        const JsonPath globals_path = key_path(machine_path, "global_transitions");
        // The states a run can enter: from the start, over every transition whose event can arrive.
        auto can_arrive = [&](const std::string& event) {
            return event == kFinishedEvent || sent_anywhere_.count(event) > 0;
        };
        // A global transition fires from a state only when the state has none of its own on the event.
        std::set<const State*> reachable{start};
        std::vector<const State*> todo{start};
        std::vector<bool> global_fires(m.global_transitions().size(), false);
        while (!todo.empty()) {
            while (!todo.empty()) {
                const State* s = todo.back();
                todo.pop_back();
                for (const Transition& t : s->transitions())
                    if (can_arrive(t.event) && reachable.insert(t.target).second) todo.push_back(t.target);
            }
            for (std::size_t i = 0; i < m.global_transitions().size(); ++i) {
                const Transition& t = m.global_transitions()[i];
                if (global_fires[i] || !can_arrive(t.event)) continue;
                global_fires[i] = std::any_of(reachable.begin(), reachable.end(),
                                              [&](const State* s) { return !s->transition_for(t.event); });
                if (global_fires[i] && reachable.insert(t.target).second) todo.push_back(t.target);
            }
        }
        for (const auto& [state, index] : r.states)
            if (!reachable.count(state))
                warning(index_path(states_path, index), "state " + quote_outside(state->name()) + " of machine " +
                                                            quote_outside(m.name()) +
                                                            " can never be entered: no transition that can fire leads to it");

        for (const auto& declared : r.events) {
            // Named references rather than a structured binding, which lambdas may not capture
            // before clang 16 (the fuzz preset builds with clang).
            const std::string& event = declared.first;
            const bool in_transition = std::any_of(r.transitions.begin(), r.transitions.end(),
                                                   [&](const MachineRecord::Edge& e) { return e.event == event; });
            if (!in_transition && !r.sent.count(event))
                warning(index_path(events_path, declared.second),
                        "event " + quote_outside(event) + " is declared but no transition or action of machine " +
                            quote_outside(m.name()) + " uses it");
        }

        for (const MachineRecord::Edge& e : r.transitions) {
            if (e.from && !reachable.count(e.from)) continue;  // its state has its own warning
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
            if (!e.from && std::all_of(reachable.begin(), reachable.end(),
                                       [&](const State* s) { return s->transition_for(e.event) != nullptr; }))
                warning(key_path(edge, "event"),
                        "global transition on " + quote_outside(e.event) +
                            " can never fire: every state that can be active has its own transition on it");
        }
    }
}

}  // namespace korvex::scene_file
