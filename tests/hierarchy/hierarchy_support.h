#pragma once
// What the hierarchy tests share: a registry with the host's and this subsystem's classes, and a
// fixture with a fresh world per case, objects built in code and one machine whose actions the
// cases configure.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvex/hierarchy/register_hierarchy.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"

namespace korvex::test {

inline const Registry& hierarchy_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        register_hierarchy(r);
        return r;
    }();
    return registry;
}

class HierarchyWorld : public testing::Test {
protected:
    HierarchyWorld() { make_world(); }

    World& make_world() {
        machine_ = nullptr;
        world_ = std::make_unique<World>(hierarchy_registry());
        return *world_;
    }
    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }

    GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& g = scene().create(name, parent ? &parent->transform() : nullptr);
        g.set_active(active);
        return g;
    }
    /// The machine on "Driver", made on first use, with a state "Run" and a state "Idle" that the
    /// event "LEAVE" leads to.
    StateMachine& machine() {
        if (!machine_) {
            machine_ = &object("Driver").add_component<StateMachine>();
            machine_->set_name("M");
            run_ = &machine_->add_state("Run");
            State& idle = machine_->add_state("Idle");
            machine_->add_transition(*run_, "LEAVE", idle);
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

    /// The action log's texts at `level`, in order.
    std::vector<std::string> logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const ActionLogEntry& e : world_->action_log().entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }

    std::unique_ptr<World> world_;
    StateMachine* machine_ = nullptr;
    State* run_ = nullptr;
};

}  // namespace korvex::test
