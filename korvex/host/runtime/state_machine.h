#pragma once
// A state machine on a scene object: variables, declared events, states with ordered actions,
// transitions and global transitions. It is a component, so the engine's frame loop drives it.
// Event rules and frame order are written down in docs/runtime.md.

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvex/host/runtime/contact_events.h"
#include "korvex/host/runtime/runtime_host.h"
#include "korvex/host/runtime/state.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/services/raycast_hit.h"
#include "korvex/host/values/variable.h"

namespace korvex {

/// Sent by the runtime when every action of the active state has finished.
inline constexpr std::string_view kFinishedEvent = "FINISHED";

class StateMachine final : public Component {
public:
    static constexpr std::string_view kClassName = "StateMachine";
    /// Transitions a machine takes in one frame, however many settlings and deliveries they come
    /// from; past it the machine stops for the rest of the frame (a loop guard).
    static constexpr int kMaxTransitionsPerFrame = 1000;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// The engine running this machine's scene (found once, on first use).
    RuntimeHost& runtime() const {
        if (!runtime_) runtime_ = &runtime_host(*this);
        return *runtime_;
    }

    // Building. Done before the machine starts (the loader and tests build machines this way).
    /// Throws std::invalid_argument for a duplicate name.
    Variable& add_variable(Variable variable);
    Variable* find_variable(std::string_view name);
    const Variable* find_variable(std::string_view name) const;
    const std::deque<Variable>& variables() const { return variables_; }

    void declare_event(std::string name);
    bool has_event(std::string_view name) const;
    const std::vector<std::string>& events() const { return events_; }

    /// Throws std::invalid_argument for a duplicate name. The first state added is the start state
    /// unless set_start_state says otherwise.
    State& add_state(std::string name);
    State* find_state(std::string_view name) const;
    const std::vector<std::unique_ptr<State>>& states() const { return states_; }
    void set_start_state(State& state) { start_ = &state; }
    State* start_state() const { return start_; }

    /// Appends an action to the state; it was reset when it was created.
    Action& add_action(State& state, std::unique_ptr<Action> action);
    template <class T>
    T& add_action(State& state) {
        auto a = std::make_unique<T>();
        a->class_name_ = T::kClassName;
        a->on_reset();
        return static_cast<T&>(add_action(state, std::move(a)));
    }
    void add_transition(State& from, std::string event, State& to);
    void add_global_transition(std::string event, State& to);
    const std::vector<Transition>& global_transitions() const { return global_; }

    // Running.
    bool started() const { return running_; }
    State* active_state() const { return active_; }
    /// Sends an event. Inside one of this machine's hooks it takes effect when the hook returns
    /// and only the first matching event of the hook counts; otherwise it is handled at once.
    void send_event(std::string_view event);
    /// The shared event data that came with the last event this machine handled.
    Vector3 event_data() const { return event_data_; }
    /// The object of that event data (the other object of a contact event), or none.
    const ObjectRef& event_object() const { return event_object_; }
    /// Receives a contact event from the physics scene: records it as the last contact, then sends
    /// `contact.event` with the contact point and the other object as the shared event data, which
    /// is restored afterwards. A machine that is not running ignores it and records nothing.
    void receive_contact(const Contact& contact);
    /// The last contact event this machine received (taken by a transition or not).
    const Contact& last_contact() const { return last_contact_; }
    /// The last ray-cast hit record, written by the ray-cast actions (the zeroed record until then).
    RaycastHit& last_raycast_hit() { return last_hit_; }
    const RaycastHit& last_raycast_hit() const { return last_hit_; }

    /// Object path and machine name, e.g. "Player.Main" or "Level/Door[1].Main", for log lines.
    std::string label() const;
    /// The action whose hook runs now, nullptr between the actions' hooks.
    const Action* running_action() const { return running_action_; }
    /// The sender a trace record names for what `action` of this machine does, or for the machine
    /// itself when null: "[Root/Kid.Main] State / ClassName", "[Root/Kid.Main]". Valid until the
    /// next call.
    std::string_view sender_text(const Action* action) const;

    // Component hooks.
    /// The per-frame pass, and the fixed-step and late passes once an action asked for them.
    unsigned passes() const override {
        return kUpdatePass | (any_fixed_ ? kFixedStepPass : 0u) | (any_late_ ? kLatePass : 0u);
    }
    void on_start() override;
    void on_update() override;
    void on_late_update() override;
    void on_fixed_update() override;
    void on_disabled() override;
    Component& clone_onto(GameObject& target) const override;

private:
    friend class Action;
    enum class Hook { Preprocess, Enter, FixedStep, Update, LateUpdate, Exit };
    static std::string_view hook_name(Hook hook);

    /// Called by Action::finish() and the pass requests, so that the frame loop can skip work.
    void action_finished(const Action& action);
    void action_requested_pass(const Action& action);
    const Transition* transition_for(std::string_view event) const;
    /// Makes the event's transition pending unless one already is; false when nothing changes.
    /// `own`: the runtime's FINISHED for this machine.
    bool queue_event(std::string_view event, bool own = false);
    /// Runs one hook of one action inside the machine's hook scope, catching host failures.
    void invoke(Action& action, Hook hook);
    /// Out of line and cold, so that invoke() stays small on the frame path.
    [[gnu::cold, gnu::noinline]] void report_failure(const Action& action, Hook hook, std::exception_ptr failure) const;
    void run_pass(Hook hook);
    void enter_state(State& state);
    void exit_state();
    /// Takes pending transitions and the FINISHED event until the machine is quiet.
    void settle();
    /// False when settle() would find nothing to do: no transition pending and no FINISHED due.
    bool settle_due() const { return pending_ || (check_finished_ && !finished_sent_); }
    /// A trace record of this machine: its object, path (`path`, which must outlive the record),
    /// name and `state` (none when null), for the caller to complete.
    TraceRecord trace_record(TraceRecord::Type type, const std::string& path, const State* state) const;
    /// The object's path, for records handed on at once.
    const std::string& trace_path() const;
    void trace_event(std::string_view event, std::string_view outcome, bool own) const;
    /// Counts a transition against the frame's budget; false (with the guard's error line, once)
    /// when the budget is spent.
    bool spend_transition(std::string_view event);
    /// The budget of the current frame is spent: events are ignored until the next frame.
    bool stopped_for_frame() const;

    // Read by every pass of every frame: kept in the component's first cache line, smallest first
    // so that the flags fill the base's tail padding.
    bool running_ = false;
    bool finished_sent_ = false;
    /// An action of the active state finished or the state was entered: FINISHED may be due.
    bool check_finished_ = true;
    /// Some action of any state asked for fixed-step / late calls in its preprocess hook: the
    /// machine takes part in those frame passes, and every action of its active state gets them.
    bool any_fixed_ = false;
    bool any_late_ = false;
    int hook_depth_ = 0;
    State* active_ = nullptr;
    const Transition* pending_ = nullptr;
    const Action* running_action_ = nullptr;
    mutable RuntimeHost* runtime_ = nullptr;

    /// Names to variables and states, kept once a machine has more than this many of either:
    /// a small machine is searched in order, which is as fast and takes no memory.
    static constexpr std::size_t kIndexedFrom = 16;
    void index_variable(Variable& variable);
    void index_state(State& state);

    std::string name_;
    /// Sender texts made by sender_text(), by action (null: the machine), as of a hierarchy
    /// version of the scene.
    mutable std::vector<std::pair<const Action*, std::string>> senders_;
    mutable std::uint64_t senders_version_ = ~std::uint64_t{0};
    /// The object's path, as of a hierarchy version (trace_path()).
    mutable std::string path_;
    mutable std::uint64_t path_version_ = ~std::uint64_t{0};
    std::deque<Variable> variables_;  // deque: parameters hold pointers into it
    std::vector<std::string> events_;
    std::vector<std::unique_ptr<State>> states_;
    // Keyed by the names the variables and states hold, which never change.
    std::unordered_map<std::string_view, Variable*> variable_index_;
    std::unordered_map<std::string_view, State*> state_index_;
    std::vector<Transition> global_;
    State* start_ = nullptr;

    std::string pending_event_;
    /// The frame the transition count is for, and the count (past the budget: stopped).
    std::uint64_t budget_frame_ = 0;
    int frame_transitions_ = 0;
    Vector3 event_data_;
    ObjectRef event_object_;
    RaycastHit last_hit_;
    Contact last_contact_;
};

}  // namespace korvex
