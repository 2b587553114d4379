#pragma once
// A state of a state machine: ordered actions and the transitions that leave it.

#include <memory>
#include <string>
#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

class State;

struct Transition {
    std::string event;
    State* target = nullptr;
};

class State {
public:
    explicit State(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<Action>>& actions() const { return actions_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    /// The transition for `event`, or nullptr.
    const Transition* transition_for(std::string_view event) const {
        for (const auto& t : transitions_)
            if (t.event == event) return &t;
        return nullptr;
    }

private:
    friend class StateMachine;
    std::string name_;
    std::vector<std::unique_ptr<Action>> actions_;
    std::vector<Transition> transitions_;
};

}  // namespace korvex
