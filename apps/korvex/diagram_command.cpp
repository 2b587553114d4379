// korvex diagram FILE: draws the scene's state machines as Mermaid, DOT, SVG or PNG, optionally
// with what a run's trace says it visited.

#include <graphviz/gvc.h>

#include <cstdio>
#include <stdexcept>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "option_choices.h"
#include "output_file.h"
#include "korvex/host/core/on_demand_library.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/inspect/machine_diagram.h"
#include "korvex/host/inspect/object_path.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

// An empty machine selects all machines of the scene, an empty trace means no visit marks, and "-"
// as output is standard output.
struct DiagramOptions {
    std::string file;
    std::string machine;
    std::string format = "mermaid";
    std::string trace;
    std::string output = "-";
};

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex diagram: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

using VisitMap = std::map<std::pair<std::string, std::string>, MachineVisits>;

/// Counts entries and transitions per (path, machine) from a JSON Lines trace; an error message
/// for a line that is not a trace record.
std::string read_visits(const std::string& path, VisitMap& visits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the trace " + quote_outside(path);
    std::string line;
    for (std::size_t n = 1; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        // With exceptions turned off, a syntax error yields a discarded value. That is not an
        // object, so the check below catches it along with arrays, scalars and records without a
        // string type.
        const auto r = nlohmann::json::parse(line, nullptr, false);
        if (!r.is_object() || !r.contains("type") || !r["type"].is_string())
            return quote_outside(path) + " line " + std::to_string(n) + ": not a trace record (docs/trace.md)";
        const std::string type = r["type"];
        if (type != "enter" && type != "transition") continue;
        // A missing or non-string field reads as empty text, so such a record is still counted,
        // under an empty key.
        const auto text = [&](const char* key) {
            const auto it = r.find(key);
            return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        MachineVisits& v = visits[{text("path"), text("machine")}];
        if (type == "enter") ++v.states[text("state")];
        else ++v.transitions[{text("state"), text("event"), text("to")}];
    }
    return {};
}

/// The Graphviz functions that rendering calls, from libgvc (which brings libcgraph and the rest),
/// loaded when the first SVG or PNG is drawn instead of when the program starts: its seven
/// libraries were a large share of the start-up of every command.
struct Graphviz {
#define KORVEX_GRAPHVIZ_FUNCTIONS(X) \
    X(gvContext) X(agmemread) X(gvLayout) X(gvRenderData) X(gvFreeRenderData) X(gvFreeLayout) X(agclose) X(gvFreeContext)
#define KORVEX_GRAPHVIZ_SLOT(f) decltype(&::f) f;
    KORVEX_GRAPHVIZ_FUNCTIONS(KORVEX_GRAPHVIZ_SLOT)
#undef KORVEX_GRAPHVIZ_SLOT

    /// The table; loads the library on the first call. Throws std::runtime_error naming it when
    /// it cannot be loaded or lacks a function; a later call tries again.
    static const Graphviz& get() {
        static Graphviz table;
        static bool loaded = false;
        if (!loaded) {
            const OnDemandLibrary library(KORVEX_GRAPHVIZ_LIBRARY, "korvex diagram's SVG and PNG");
#define KORVEX_GRAPHVIZ_RESOLVE(f) library.resolve(table.f, #f);
            KORVEX_GRAPHVIZ_FUNCTIONS(KORVEX_GRAPHVIZ_RESOLVE)
#undef KORVEX_GRAPHVIZ_RESOLVE
#undef KORVEX_GRAPHVIZ_FUNCTIONS
            loaded = true;
        }
        return table;
    }
};

/// The most states and transitions one svg or png diagram lays out: Graphviz's layout crashes on a
/// machine of some 20,000 states, and takes minutes well before that.
constexpr std::size_t kMaxLaidOutStates = 2000;
constexpr std::size_t kMaxLaidOutTransitions = 10000;

/// Lays out DOT text with Graphviz and renders it as "svg" or "png".
std::string render(const std::string& dot, const char* format, std::string& error) {
    const Graphviz* library = nullptr;
    try {
        library = &Graphviz::get();
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    const Graphviz& gv = *library;
    GVC_t* gvc = gv.gvContext();
    Agraph_t* g = gv.agmemread(dot.c_str());
    std::string out;
    if (!g) {
        error = "Graphviz could not read the diagram";
    } else if (gv.gvLayout(gvc, g, "dot") != 0) {
        error = "Graphviz could not lay out the diagram";
    } else {
        char* data = nullptr;
        unsigned int length = 0;
        if (gv.gvRenderData(gvc, g, format, &data, &length) != 0 || !data)
            error = std::string("Graphviz cannot render ") + format + " here (is its plug-in installed?)";
        else out.assign(data, length);
        if (data) gv.gvFreeRenderData(data);
        gv.gvFreeLayout(gvc, g);
    }
    if (g) gv.agclose(g);
    gv.gvFreeContext(gvc);
    return out;
}

int diagram(const DiagramOptions& o, const Registry& registry) {
    if (const auto clash = output_clash({{"the scene", o.file}, {"the trace", o.trace}}, {{"--output", o.output}}))
        return bad_input(*clash);
    // Opened first, so that a path that cannot be written fails before the work; it replaces the
    // file only once the diagram is whole.
    OutputFile out_file;
    if (const std::string e = out_file.open(o.output); !e.empty())
        return bad_input("cannot write the diagram to " + quote_outside(o.output) + ": " + e);
    World world(registry);
    const LoadResult loaded = load_scene_file(o.file, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    VisitMap visits;
    if (!o.trace.empty())
        if (std::string e = read_visits(o.trace, visits); !e.empty()) return bad_input(e);

    const ObjectPaths paths(world.scene());
    std::vector<DiagramMachine> chosen;
    std::vector<std::string> names;
    for (const StateMachine* m : world.machines()) {
        const std::string path = paths.path(m->game_object());
        names.push_back(path + "/" + m->name());
        if (!o.machine.empty() && names.back() != o.machine) continue;
        const auto it = visits.find({path, m->name()});
        chosen.push_back({m, path,
                          o.trace.empty()      ? nullptr
                          : it != visits.end() ? &it->second
                                               : &visits[{path, m->name()}]});
    }
    if (chosen.empty()) {
        if (o.machine.empty()) return bad_input(quote_outside(o.file) + " has no state machines to draw");
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + quote_outside(n);
        return bad_input("no machine " + quote_outside(o.machine) + " in " + quote_outside(o.file) +
                         (list.empty() ? std::string() : "; its machines (PATH/NAME): " + list));
    }

    if (o.format == "svg" || o.format == "png") {
        std::size_t states = 0, transitions = 0;
        for (const DiagramMachine& d : chosen) {
            states += d.machine->states().size();
            transitions += d.machine->global_transitions().size();
            for (const auto& state : d.machine->states()) transitions += state->transitions().size();
        }
        if (states > kMaxLaidOutStates || transitions > kMaxLaidOutTransitions)
            return bad_input("the diagram holds " + std::to_string(states) + " states and " + std::to_string(transitions) +
                             " transitions, more than the " + std::to_string(kMaxLaidOutStates) + " states and " +
                             std::to_string(kMaxLaidOutTransitions) + " transitions that " + o.format +
                             " lays out; choose machines with --machine, or write --format dot or mermaid");
    }

    std::string out;
    if (o.format == "mermaid") {
        out = machines_mermaid(chosen);
    } else {
        out = machines_dot(chosen);
        if (o.format != "dot") {
            std::string error;
            out = render(out, o.format.c_str(), error);
            if (!error.empty()) {
                std::fprintf(stderr, "korvex diagram: %s\n", error.c_str());
                return kExitUnhandled;
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), out_file.get());
    if (const std::string e = out_file.commit(); !e.empty()) {
        std::fprintf(stderr, "korvex diagram: the diagram was not written in full to %s: %s\n",
                     o.output == "-" ? "standard output" : quote_outside(o.output).c_str(), e.c_str());
        return kExitUnhandled;
    }
    return kExitClean;
}

}  // namespace

void add_diagram_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<DiagramOptions>();
    auto* cmd = app.add_subcommand("diagram",
                                   "Draw the scene's state machines: states with their actions, transitions, "
                                   "the start state and global transitions.");
    scene_path(cmd->add_option("FILE", o->file, "Scene file (JSON)")->required());
    cmd->add_option("--machine", o->machine, "Only this machine, as PATH/NAME (the object's path, then the machine's name)");
    choices(cmd->add_option("--format", o->format, "mermaid (default), dot, svg or png"), {"mermaid", "dot", "svg", "png"});
    cmd->add_option("--trace", o->trace,
                    "A trace of a run (korvex run --trace): mark what it entered and took, with counts");
    cmd->add_option("-o,--output", o->output, "Write to FILE instead of standard output");
    cmd->callback([o, &registry, &status] { status = diagram(*o, registry); });
}

}  // namespace korvex::cli
