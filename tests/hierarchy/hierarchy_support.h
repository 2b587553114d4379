#pragma once
// What the hierarchy tests share: a registry with the host's and this subsystem's classes, and a
// fixture with a fresh world per case, objects built in code and one machine whose actions the
// cases configure.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/hierarchy/register_hierarchy.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"

namespace korvex::test {

inline const Registry& hierarchy_registry() { return suite_registry<register_hierarchy>(); }

class HierarchyWorld : public BehaviourWorld {
protected:
    HierarchyWorld() : BehaviourWorld(hierarchy_registry()) {}

    World& make_world() {
        machine_ = nullptr;
        return BehaviourWorld::make_world();
    }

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

    StateMachine* machine_ = nullptr;
    State* run_ = nullptr;
};

}  // namespace korvex::test
