#include "korvex/host/inspect/machine_diagram.h"

#include "korvex/host/runtime/action.h"
#include "korvex/host/runtime/state.h"
#include "korvex/host/runtime/state_machine.h"

namespace korvex {

namespace {

/// A DOT string's contents: quotes and backslashes escaped, line breaks as \n.
std::string dot_text(std::string_view s) {
    // Works on raw text only: DOT escapes such as \n and \l that the caller wants must be added
    // after this call, or their backslash would be doubled. Dropping '\r' makes a CRLF pair one
    // line break.
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else if (c == '\r') continue;
        else out += c;
    }
    return out;
}

/// Mermaid label text: characters its parser gives meaning to become entity codes.
std::string mermaid_text(std::string_view s) {
    // Each source character is encoded once, so the '#' of an inserted code is not encoded again.
    // A '#' in the source becomes "#35;", which keeps a name like "#58;" from being shown as a
    // colon.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '"': out += "#quot;"; break;
            case ':': out += "#58;"; break;
            case ';': out += "#59;"; break;
            case '#': out += "#35;"; break;
            case '<': out += "#lt;"; break;
            case '>': out += "#gt;"; break;
            case '{': out += "#123;"; break;
            case '}': out += "#125;"; break;
            case '\n':
            case '\r': out += ' '; break;
            default: out += c;
        }
    }
    return out;
}

// Gives 0 both for no counts at all and for a name that is not in them; callers test the visits
// pointer to tell "not entered" from "no trace".
int count_of(const std::map<std::string, int>* m, const std::string& key) {
    if (!m) return 0;
    const auto it = m->find(key);
    return it == m->end() ? 0 : it->second;
}

/// Times a transition on `event` to `to` was taken from `from`.
int taken(const MachineVisits* v, const std::string& from, const std::string& event, const std::string& to) {
    if (!v) return 0;
    const auto it = v->transitions.find({from, event, to});
    return it == v->transitions.end() ? 0 : it->second;
}

/// Times a global transition was taken: from states whose own transitions do not handle the event.
int taken_globally(const DiagramMachine& d, const std::string& event, const std::string& to) {
    // The trace key names the state left, not whether the transition was global, so the counts are
    // summed over states. If Idle has its own HIT transition and Run and Dead do not, with 2 and 1
    // taken to the target, the result is 3; Idle's count stays with its own arrow.
    if (!d.visits) return 0;
    int n = 0;
    for (const auto& s : d.machine->states())
        if (!s->transition_for(event)) n += taken(d.visits, s->name(), event, to);
    return n;
}

std::string times(int n) { return std::to_string(n) + "×"; }

// With visits, an event taken twice reads "GO (2×)" and one not taken "GO (0×)"; without visits it
// is just "GO".
std::string label_with(const std::string& event, const MachineVisits* v, int n) {
    return v ? event + " (" + times(n) + ")" : event;
}

}  // namespace

std::string machines_dot(const std::vector<DiagramMachine>& machines) {
    std::string out =
        "digraph korvex {\n  rankdir=LR;\n  compound=true;\n"
        "  node [shape=box, style=rounded, fontname=\"DejaVu Sans\", fontsize=11];\n"
        "  edge [fontname=\"DejaVu Sans\", fontsize=10];\n";
    for (std::size_t mi = 0; mi < machines.size(); ++mi) {
        const DiagramMachine& d = machines[mi];
        const StateMachine& m = *d.machine;
        const std::string prefix = "m" + std::to_string(mi) + "_";
        std::map<const State*, std::string> ids;
        for (std::size_t si = 0; si < m.states().size(); ++si) ids[m.states()[si].get()] = prefix + "s" + std::to_string(si);
        out += "  subgraph cluster_" + std::to_string(mi) + " {\n    label=\"" + dot_text(d.path + "/" + m.name()) +
               "\";\n    fontname=\"DejaVu Sans\";\n";
        for (const auto& s : m.states()) {
            std::string label = dot_text(s->name());
            const int visits = count_of(d.visits ? &d.visits->states : nullptr, s->name());
            if (d.visits) label += "\\n" + std::string(visits ? "entered " + times(visits) : "not entered");
            if (!s->actions().empty()) {
                label += "\\n\\n";
                for (const auto& a : s->actions()) label += dot_text(a->class_name()) + "\\l";
            }
            std::string attrs = "label=\"" + label + "\"";
            if (d.visits)
                attrs += visits ? ", style=\"rounded,filled\", fillcolor=\"#d8ecff\"" : ", color=gray60, fontcolor=gray45";
            out += "    " + ids[s.get()] + " [" + attrs + "];\n";
        }
        if (const State* start = m.start_state()) {
            out += "    " + prefix + "start [shape=point, width=0.15, label=\"\"];\n";
            out += "    " + prefix + "start -> " + ids[start] + ";\n";
        }
        for (const auto& s : m.states())
            for (const Transition& t : s->transitions()) {
                const int n = taken(d.visits, s->name(), t.event, t.target->name());
                std::string attrs = "label=\"" + dot_text(label_with(t.event, d.visits, n)) + "\"";
                if (d.visits) attrs += n ? ", penwidth=2" : ", color=gray60, fontcolor=gray45";
                out += "    " + ids[s.get()] + " -> " + ids[t.target] + " [" + attrs + "];\n";
            }
        if (!m.global_transitions().empty()) {
            out += "    " + prefix + "any [shape=plaintext, label=\"any state\"];\n";
            for (const Transition& t : m.global_transitions()) {
                const int n = taken_globally(d, t.event, t.target->name());
                std::string attrs = "label=\"" + dot_text(label_with(t.event, d.visits, n)) + "\", style=dashed";
                if (d.visits) attrs += n ? ", penwidth=2" : ", color=gray60, fontcolor=gray45";
                out += "    " + prefix + "any -> " + ids[t.target] + " [" + attrs + "];\n";
            }
        }
        out += "  }\n";
    }
    out += "}\n";
    return out;
}

// Escaping is applied to names before the counts are added; an empty list gives just the header
// line.
std::string machines_mermaid(const std::vector<DiagramMachine>& machines) {
    std::string out = "stateDiagram-v2\n";
    bool any_visits = false;
    // A single machine is drawn bare, without its path and name. From two on, each is wrapped in a
    // composite state m0, m1 and so on, which cannot clash with state ids such as m0_s0.
    const bool nested = machines.size() > 1;
    for (std::size_t mi = 0; mi < machines.size(); ++mi) {
        const DiagramMachine& d = machines[mi];
        const StateMachine& m = *d.machine;
        any_visits = any_visits || d.visits;
        const std::string prefix = "m" + std::to_string(mi) + "_";
        std::string in = "  ";
        if (nested) {
            out += "  state \"" + mermaid_text(d.path + "/" + m.name()) + "\" as m" + std::to_string(mi) + " {\n";
            in = "    ";
        }
        std::map<const State*, std::string> ids;
        for (std::size_t si = 0; si < m.states().size(); ++si) ids[m.states()[si].get()] = prefix + "s" + std::to_string(si);
        for (const auto& s : m.states()) {
            const std::string& id = ids[s.get()];
            std::string name = mermaid_text(s->name());
            const int visits = count_of(d.visits ? &d.visits->states : nullptr, s->name());
            if (d.visits) name += visits ? " (" + times(visits) + ")" : " (not entered)";
            out += in + "state \"" + name + "\" as " + id + "\n";
            // Each "id : text" line adds a description line to the state, which is why a colon
            // inside the text has to be encoded.
            for (const auto& a : s->actions()) out += in + id + " : " + mermaid_text(a->class_name()) + "\n";
            if (d.visits) out += in + "class " + id + (visits ? " visited" : " unvisited") + "\n";
        }
        // Inside a composite state, [*] is that machine's own start, so several machines can each
        // have one.
        if (const State* start = m.start_state()) out += in + "[*] --> " + ids[start] + "\n";
        for (const auto& s : m.states())
            for (const Transition& t : s->transitions())
                out += in + ids[s.get()] + " --> " + ids[t.target] + " : " +
                       mermaid_text(label_with(t.event, d.visits, taken(d.visits, s->name(), t.event, t.target->name()))) +
                       "\n";
        if (!m.global_transitions().empty()) {
            out += in + "state \"any state\" as " + prefix + "any\n";
            for (const Transition& t : m.global_transitions())
                out += in + prefix + "any --> " + ids[t.target] + " : " +
                       mermaid_text(label_with(t.event, d.visits, taken_globally(d, t.event, t.target->name()))) + "\n";
        }
        if (nested) out += "  }\n";
    }
    // The class lines above refer to these two styles, so they are written once, outside the
    // composites, if at least one machine had visits.
    if (any_visits) out += "  classDef visited fill:#d8ecff\n  classDef unvisited color:#888,stroke:#bbb\n";
    return out;
}

}  // namespace korvex
