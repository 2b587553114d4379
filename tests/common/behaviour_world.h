#pragma once
// What the suites' fixtures share: the registry of a suite (the host's classes and the suite's own,
// made once per program) and a world per case on it, with its engine log captured, its trace handed
// to the fixture's sink and scene texts loaded into it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/log.h"
#include "korvex/host/core/trace.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/action_log.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {

/// The host's classes and those that each of `Registers` (a function taking the registry) adds.
template <auto... Registers>
const Registry& suite_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        (Registers(r), ...);
        return r;
    }();
    return registry;
}
/// The host's classes alone.
inline const Registry& host_registry() { return suite_registry<>(); }

/// A fresh world per case on a suite's registry: one is made with the fixture, make_world() makes
/// another in its place. Each world's engine log goes to a fresh `log_`, and its trace to the sink
/// given to trace_into().
class BehaviourWorld : public testing::Test {
protected:
    explicit BehaviourWorld(const Registry& registry, WorldSettings settings = {}) : world_registry_(registry) {
        make_world(settings);
    }
    ~BehaviourWorld() override {
        // The fixture's sink may be gone already; the world must not trace into it while it ends.
        world_->set_trace(nullptr);
        world_.reset();
    }

    World& make_world(WorldSettings settings = {}) {
        if (world_) world_->set_trace(nullptr);
        world_ = std::make_unique<World>(world_registry_, settings);
        log_ = std::make_shared<CaptureSink>();
        world_->log().add_sink(log_);
        world_->set_trace(trace_);
        return *world_;
    }
    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }

    /// This world's trace, and every later one's, goes to `sink`.
    void trace_into(TraceSink* sink) {
        trace_ = sink;
        world_->set_trace(sink);
    }

    /// Loads a scene text into this world.
    LoadResult load_text(std::string_view json, std::string_view name = "scene.json") {
        return load_scene_text(std::string(json), std::string(name), *world_);
    }
    /// The load's first error as "path: message", "" when it loaded.
    static std::string first_error(const LoadResult& r) { return r.errors.empty() ? "" : r.errors.front().to_string(); }

    /// The action log's texts at `level`, in order.
    std::vector<std::string> action_logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const ActionLogEntry& e : world_->action_log().entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }
    /// The engine log's texts at `level`, in order (the action log's lines among them, with their
    /// machine, state and action).
    std::vector<std::string> logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& l : log_->lines)
            if (l.level == level) out.push_back(l.text);
        return out;
    }
    /// True when some engine log line at `level` contains `fragment`.
    bool logged(LogLevel level, std::string_view fragment) const { return log_->contains(level, fragment); }

    const Registry& world_registry_;
    std::unique_ptr<World> world_;
    std::shared_ptr<CaptureSink> log_;

private:
    TraceSink* trace_ = nullptr;
};

/// A world with objects built in code and one machine, on "Driver", whose actions the cases
/// configure: state "Run", which "LEAVE" leaves for "Idle" and "AGAIN" enters anew (from "Idle" too).
class DriverWorld : public BehaviourWorld {
protected:
    using BehaviourWorld::BehaviourWorld;

    World& make_world(WorldSettings settings = {}) {
        machine_ = nullptr;
        return BehaviourWorld::make_world(settings);
    }

    GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& g = scene().create(name, parent ? &parent->transform() : nullptr);
        g.set_active(active);
        return g;
    }
    /// The machine on "Driver", made on first use.
    StateMachine& machine() {
        if (!machine_) {
            machine_ = &object("Driver").add_component<StateMachine>();
            machine_->set_name("M");
            run_ = &machine_->add_state("Run");
            State& idle = machine_->add_state("Idle");
            machine_->add_transition(*run_, "LEAVE", idle);
            machine_->add_transition(*run_, "AGAIN", *run_);
            machine_->add_transition(idle, "AGAIN", *run_);
        }
        return *machine_;
    }
    template <class T>
    T& action() {
        return machine().add_action<T>(*run_);
    }
    Variable& variable(const std::string& name, Scalar value) {
        Variable& v = machine().add_variable(Variable(name, kind_of(value)));
        v.set_value(std::move(value));
        return v;
    }
    Variable& array_variable(const std::string& name, Kind element) {
        return machine().add_variable(Variable::make_array(name, element));
    }
    void leave() { machine().send_event("LEAVE"); }

    StateMachine* machine_ = nullptr;
    State* run_ = nullptr;
};

}  // namespace korvex::test
