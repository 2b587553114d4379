#pragma once
// A fixture for the effects tests that work on a scene: a fresh world per case over the effects
// registry, objects built in code, one machine whose actions the cases configure, and the engine
// log captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvex/host/core/log.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"

#include "effects_support.h"

namespace korvex::test {

class EffectsWorld : public testing::Test {
protected:
    EffectsWorld() { make_world(); }

    World& make_world() {
        machine_ = nullptr;
        world_ = std::make_unique<World>(effects_registry());
        log_ = std::make_shared<CaptureSink>();
        world_->log().add_sink(log_);
        return *world_;
    }
    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }

    GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& g = scene().create(name, parent ? &parent->transform() : nullptr);
        g.set_active(active);
        return g;
    }
    /// The machine on "Driver", made on first use: state "Run", which "AGAIN" enters anew and
    /// "LEAVE" leaves for "Idle".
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

    /// The engine log's texts at `level`, in order.
    std::vector<std::string> logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& l : log_->lines)
            if (l.level == level) out.push_back(l.text);
        return out;
    }
    /// Live objects of that name.
    std::vector<GameObject*> named(const std::string& name) const {
        std::vector<GameObject*> out;
        for (GameObject* g : world_->scene().objects())
            if (g->name() == name) out.push_back(g);
        return out;
    }

    std::unique_ptr<World> world_;
    std::shared_ptr<CaptureSink> log_;
    StateMachine* machine_ = nullptr;
    State* run_ = nullptr;
};

}  // namespace korvex::test
