#pragma once
// Test-only pieces for the runtime tests: a scriptable action, a recording trace sink and a fixture
// with a world whose registry knows the host's classes and the test classes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/behaviour_world.h"

namespace korvex::test {

/// Lines "tag:hook" from every Probe, in call order.
inline std::vector<std::string>* g_journal = nullptr;

/// An action whose hooks note themselves in the journal and then run what the test scripted.
class Probe final : public Action {
public:
    static constexpr std::string_view kClassName = "Probe";
    using Script = std::function<void(Probe&)>;

    std::string tag = "p";
    // An empty script is fine: the hook is still noted and nothing else runs.
    Script enter, update, fixed, late, exit;
    bool wants_fixed = false;
    bool wants_late = false;

    // Runs once per action, before the first enter, so the two flags must be set before the
    // world's first step; later changes have no effect.
    void on_preprocess() override {
        note("preprocess");
        if (wants_fixed) request_fixed_step();
        if (wants_late) request_late_update();
    }
    void on_enter() override { run("enter", enter); }
    void on_update() override { run("update", update); }
    void on_fixed_step() override { run("fixed", fixed); }
    void on_late_update() override { run("late", late); }
    void on_exit() override { run("exit", exit); }

    // Does nothing without a journal, so a probe can also run outside the fixture's lifetime.
    void note(const std::string& what) const {
        if (g_journal) g_journal->push_back(tag + ":" + what);
    }
    void send(std::string_view event) { send_event(event); }
    void done() { finish(); }
    RoutineId routine(Routine r) { return start_routine(std::move(r)); }

private:
    // The note comes before the script, so the hook is on record even if the script throws, and
    // the script's own notes follow it: "p0:enter", then "p0:still in A".
    void run(const char* hook, const Script& script) {
        note(hook);
        if (script) script(*this);
    }
};

/// Keeps the machines' trace records as lines "Object.Machine kind ...", and their frames; the
/// host's own records (input, log, active, destroy) go to `host_lines` as "type path-or-text".
class RecordingTrace final : public TraceSink {
public:
    void record(const TraceRecord& r) override {
        using Type = TraceRecord::Type;
        // Host records are kept apart and return early, so they disturb neither the machines'
        // lines nor the frame list.
        if (r.type == Type::Input || r.type == Type::Log || r.type == Type::Active || r.type == Type::Destroy) {
            std::string line(to_string(r.type));
            line += " ";
            if (r.type == Type::Log) line += std::string(r.level) + " " + std::string(r.text);
            else if (r.type == Type::Input) line += std::string(r.input) + " " + std::string(r.text);
            else line += std::string(r.path) + (r.type == Type::Active ? (r.flag ? " on" : " off") : "");
            host_lines.push_back(line);
            return;
        }
        std::string line = std::string(r.object) + "." + std::string(r.machine) + " ";
        switch (r.type) {
            case TraceRecord::Type::Enter: line += "enter " + std::string(r.state); break;
            case TraceRecord::Type::Event: line += "event " + std::string(r.event) + " " + std::string(r.outcome); break;
            // Gives lines such as "Obj.M A -GO-> B".
            case TraceRecord::Type::Transition:
                line += std::string(r.state) + " -" + std::string(r.event) + "-> " + std::string(r.to);
                break;
            case TraceRecord::Type::Line: line += "line"; break;
            // Other kinds are still recorded, with just the "Object.Machine " prefix.
            default: break;
        }
        lines.push_back(line);
        // Pushed together with the line, so frames[i] is the frame of lines[i].
        frames.push_back(r.frame);
    }
    std::vector<std::string> lines;
    std::vector<std::uint64_t> frames;
    std::vector<std::string> host_lines;
};

/// A registry of its own per case, with the host's classes and the Probe: a case may add classes.
struct CaseRegistry {
    CaseRegistry() {
        register_host(registry_);
        registry_.add_action<Probe>("Test");
    }
    Registry registry_;
};

class RuntimeTest : protected CaseRegistry, public BehaviourWorld {
protected:
    explicit RuntimeTest(WorldSettings settings = {}) : BehaviourWorld(registry_, settings) {
        trace_into(&trace_);
        g_journal = &journal_;
    }
    ~RuntimeTest() override { g_journal = nullptr; }

    StateMachine& machine(GameObject& object, std::string name = "M") {
        auto& m = object.add_component<StateMachine>();
        m.set_name(std::move(name));
        return m;
    }
    StateMachine& machine(std::string object_name = "Obj", std::string name = "M") {
        return machine(world_->scene().create(std::move(object_name)), std::move(name));
    }
    static Probe& probe(StateMachine& m, State& s, std::string tag, Probe::Script enter = {}) {
        auto& p = m.add_action<Probe>(s);
        p.tag = std::move(tag);
        p.enter = std::move(enter);
        return p;
    }
    static std::string state_of(const StateMachine& m) { return m.active_state() ? m.active_state()->name() : "-"; }

    RecordingTrace trace_;
    std::vector<std::string> journal_;
};

}  // namespace korvex::test
