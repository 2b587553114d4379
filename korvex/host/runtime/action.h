#pragma once
// Base of every state-machine action. The runtime creates one instance per use in a state and
// calls the hooks below; an action overrides only the hooks it needs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/routine.h"
#include "korvex/host/values/fields.h"

namespace korvex {

class GameObject;
class State;
class StateMachine;
class BehaviourHost;
class Registry;

class Action {
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    /// Declares the parameters in declaration order.
    virtual void describe(Fields&) {}
    /// Declares run state beyond the parameters (a cached reference, say) for inspection: the dump
    /// shows it under its machine; nothing loads, resets or copies it.
    virtual void describe_state(Fields&) {}

    /// A parameter value that cannot work: the parameter's declared name (empty: the action as a
    /// whole) and what is wrong with it.
    struct ParamProblem {
        std::string_view param;
        std::string message;
    };
    /// Checks the parameters once a scene file has set them (lists whose lengths must agree, a
    /// constant that must name a declared component field); the loader reports each problem at
    /// the parameter's path. Values bound to variables are checked when they are read.
    virtual void check_params(const Registry& /*registry*/, std::vector<ParamProblem>& /*problems*/) const {}

    // Hooks, in the order of the runtime's slots.
    /// Run once when the action is made, before its parameters are loaded. A parameter's default
    /// is written once, in its member's declaration (`FloatParam time{1.0f};`), which sets it when
    /// the action is made, so an action overrides this only when it needs more than its defaults.
    virtual void on_reset() {}
    /// Once before the machine starts; may call request_fixed_step() / request_late_update().
    virtual void on_preprocess() {}
    virtual void on_enter() {}
    /// Only once some action of the machine (this one or another) called request_fixed_step() in
    /// its preprocess hook; from then on every action of the active state gets it.
    virtual void on_fixed_step() {}
    virtual void on_update() {}
    /// Only once some action of the machine called request_late_update(), like on_fixed_step().
    virtual void on_late_update() {}
    virtual void on_exit() {}

    /// The registered class name (as scene files spell it).
    std::string_view class_name() const { return class_name_; }
    /// Position in the state's action list, from 0.
    std::size_t index() const { return index_; }
    bool finished() const { return finished_; }
    /// Entered and not yet exited.
    bool active() const { return entered_; }

    StateMachine& machine() const { return *machine_; }
    State& state() const { return *state_; }
    /// The machine's scene object.
    GameObject& owner() const;
    BehaviourHost& world() const {
        if (!world_) find_world();
        return *world_;
    }

protected:
    /// Done: the per-frame hooks stop until the state is entered again.
    void finish();
    /// Sends the event to this action's machine; none is ignored.
    void send_event(const EventParam& event);
    void send_event(std::string_view event);
    /// Lines in the action log, which records machine, state and action.
    void log_info(std::string_view text) const;
    void log_warning(std::string_view text) const;
    void log_error(std::string_view text) const;
    /// Starts a time-sliced routine for this action (owned by its machine's component).
    RoutineId start_routine(Routine routine);
    /// Resolves an object parameter: the owner or the specified object, or nullptr when none.
    GameObject* resolve(const OwnerParam& object) const;
    /// Asks for fixed-step / late hooks for the whole machine, in the preprocess hook.
    void request_fixed_step();
    void request_late_update();

private:
    friend class StateMachine;
    friend class Registry;
    /// Notes the world of the machine's object, which stays the same once the machine is on an
    /// object: the hooks of most actions ask for it every frame.
    void find_world() const;

    // The flags and the index first, beside the virtual table pointer: a frame pass reads the
    // flags with it, and the fields fit in one cache line.
    bool entered_ = false;
    bool finished_ = false;
    bool wants_fixed_ = false;
    bool wants_late_ = false;
    std::uint32_t index_ = 0;
    StateMachine* machine_ = nullptr;
    State* state_ = nullptr;
    mutable BehaviourHost* world_ = nullptr;
    std::string_view class_name_;
};

}  // namespace korvex
