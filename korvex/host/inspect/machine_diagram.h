#pragma once
// State diagrams of a scene's machines as Graphviz DOT or Mermaid text: each machine's states with
// their actions listed, transitions labelled with their events, the start state and the global
// transitions (drawn from an "any state" node); with visit counts from a trace, what a run entered
// and took, and how often.

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace korvex {

class StateMachine;

/// What a run did with one machine, counted from its trace.
struct MachineVisits {
    /// Entries into each state, the start state's included.
    std::map<std::string, int> states;
    /// Transitions taken, by (from, event, to).
    std::map<std::tuple<std::string, std::string, std::string>, int> transitions;
};

/// One machine to draw: the machine, its object's path, and visit counts (nullptr: none).
struct DiagramMachine {
    const StateMachine* machine;
    std::string path;
    const MachineVisits* visits = nullptr;
};

/// One digraph; each machine is a cluster labelled "path/name".
std::string machines_dot(const std::vector<DiagramMachine>& machines);
/// A stateDiagram-v2; several machines become composite states labelled "path/name".
std::string machines_mermaid(const std::vector<DiagramMachine>& machines);

}  // namespace korvex
