#include "korvex/host/runtime/state_machine.h"

#include <algorithm>
#include <stdexcept>

#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_access.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

std::string_view StateMachine::hook_name(Hook hook) {
    switch (hook) {
        case Hook::Preprocess: return "preprocess";
        case Hook::Enter: return "enter";
        case Hook::FixedStep: return "fixed-step";
        case Hook::Update: return "per-frame";
        case Hook::LateUpdate: return "late";
        case Hook::Exit: return "exit";
    }
    return "?";
}

Variable& StateMachine::add_variable(Variable variable) {
    if (find_variable(variable.name()))
        throw std::invalid_argument("state machine \"" + name_ + "\" already has a variable \"" + variable.name() + "\"");
    Variable& added = variables_.emplace_back(std::move(variable));
    index_variable(added);
    return added;
}

void StateMachine::index_variable(Variable& variable) {
    if (variables_.size() < kIndexedFrom) return;
    if (variable_index_.empty())
        for (Variable& v : variables_) variable_index_.emplace(v.name(), &v);
    else variable_index_.emplace(variable.name(), &variable);
}

Variable* StateMachine::find_variable(std::string_view name) {
    if (!variable_index_.empty()) {
        const auto it = variable_index_.find(name);
        return it == variable_index_.end() ? nullptr : it->second;
    }
    for (auto& v : variables_)
        if (v.name() == name) return &v;
    return nullptr;
}

const Variable* StateMachine::find_variable(std::string_view name) const {
    // The cast only lets both overloads share one lookup, which modifies nothing.
    return const_cast<StateMachine*>(this)->find_variable(name);
}

// Declaring a name twice is harmless, unlike a duplicate variable or state, which throws. Sending
// does not consult this list: queue_event() looks at transitions only.
void StateMachine::declare_event(std::string name) {
    if (!has_event(name)) events_.push_back(std::move(name));
}

bool StateMachine::has_event(std::string_view name) const {
    return std::find(events_.begin(), events_.end(), name) != events_.end();
}

State& StateMachine::add_state(std::string name) {
    if (find_state(name))
        throw std::invalid_argument("state machine \"" + name_ + "\" already has a state \"" + name + "\"");
    states_.push_back(std::make_unique<State>(std::move(name)));
    if (!start_) start_ = states_.back().get();
    index_state(*states_.back());
    return *states_.back();
}

void StateMachine::index_state(State& state) {
    if (states_.size() < kIndexedFrom) return;
    if (state_index_.empty())
        for (const auto& s : states_) state_index_.emplace(s->name(), s.get());
    else state_index_.emplace(state.name(), &state);
}

State* StateMachine::find_state(std::string_view name) const {
    if (!state_index_.empty()) {
        const auto it = state_index_.find(name);
        return it == state_index_.end() ? nullptr : it->second;
    }
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Action& StateMachine::add_action(State& state, std::unique_ptr<Action> action) {
    action->machine_ = this;
    action->state_ = &state;
    action->index_ = static_cast<std::uint32_t>(state.actions_.size());
    state.actions_.push_back(std::move(action));
    return *state.actions_.back();
}

void StateMachine::add_transition(State& from, std::string event, State& to) {
    from.transitions_.push_back(Transition{std::move(event), &to});
}

void StateMachine::add_global_transition(std::string event, State& to) {
    global_.push_back(Transition{std::move(event), &to});
}

void StateMachine::action_finished(const Action& action) {
    // An action of a state that is no longer active, or not yet, must not make the active state
    // look finished.
    if (&action.state() != active_) return;
    check_finished_ = true;
    // Finished outside the machine's hooks (from a routine): FINISHED is handled at once, as any
    // event sent from outside would be.
    if (hook_depth_ == 0 && running_) settle();
}

void StateMachine::action_requested_pass(const Action& action) {
    const bool any_fixed = any_fixed_ || action.wants_fixed_;
    const bool any_late = any_late_ || action.wants_late_;
    if (any_fixed != any_fixed_ || any_late != any_late_) {
        any_fixed_ = any_fixed;
        any_late_ = any_late;
        passes_changed();
    }
}

std::string StateMachine::label() const {
    std::string l = object_path(game_object());
    l += '.';
    l += name_;
    return l;
}

// The active state's own transitions hide global ones for the same event, and within a list the
// first match wins. With no active state only global transitions can match.
const Transition* StateMachine::transition_for(std::string_view event) const {
    if (active_)
        if (const Transition* t = active_->transition_for(event)) return t;
    for (const auto& t : global_)
        if (t.event == event) return &t;
    return nullptr;
}

TraceRecord StateMachine::trace_record(TraceRecord::Type type, const std::string& path, const State* state) const {
    TraceRecord r;
    r.type = type;
    r.object = game_object().name();
    r.path = path;
    r.machine = name_;
    r.machine_component = static_cast<const Component*>(this);
    if (state) r.state = state->name();
    return r;
}

const std::string& StateMachine::trace_path() const {
    // Kept by the machine until an object is renamed or moved: the records of one machine come
    // together, and its own memory is at hand where the scene's table of paths is not.
    const Scene& scene = game_object().scene();
    if (path_version_ != scene.hierarchy_version()) {
        path_ = scene.cached_path(game_object());
        path_version_ = scene.hierarchy_version();
    }
    return path_;
}

void StateMachine::trace_event(std::string_view event, std::string_view outcome, bool own) const {
    if (!runtime().trace()) return;
    const std::string& path = trace_path();
    TraceRecord r = trace_record(TraceRecord::Type::Event, path, active_);
    r.event = event;
    r.outcome = outcome;
    // The machine's own FINISHED names the machine, whoever's hook it is handled in.
    if (own && runtime().trace()->wants_senders()) r.sender = sender_text(nullptr);
    // The object that comes with the event's data (a contact's other object), by its path.
    std::string other;
    if (const ObjectRef& o = runtime().event_object(); o != ObjectRef()) {
        r.has_other = true;
        if (const GameObject* g = o.get()) other = object_path(*g);
        r.other = other;
    }
    runtime().emit(r);
}

std::string_view StateMachine::sender_text(const Action* action) const {
    // Kept until an object is renamed or moved; a machine's actions that send are few, so a list.
    const std::uint64_t version = game_object().scene().hierarchy_version();
    if (senders_version_ != version) {
        senders_.clear();
        senders_version_ = version;
    }
    for (const auto& [a, text] : senders_)
        if (a == action) return text;
    std::string text = "[" + trace_path() + "." + name_ + "]";
    if (action) {
        text += ' ';
        text += action->state().name();
        text += " / ";
        text += action->class_name();
    }
    return senders_.emplace_back(action, std::move(text)).second;
}

bool StateMachine::stopped_for_frame() const {
    return frame_transitions_ > kMaxTransitionsPerFrame && budget_frame_ == runtime().frame();
}

bool StateMachine::spend_transition(std::string_view event) {
    const std::uint64_t frame = runtime().frame();
    if (budget_frame_ != frame) {
        budget_frame_ = frame;
        frame_transitions_ = 0;
    }
    if (++frame_transitions_ <= kMaxTransitionsPerFrame) return true;
    if (frame_transitions_ == kMaxTransitionsPerFrame + 1)
        runtime().log().error("[" + label() + "] more than " + std::to_string(kMaxTransitionsPerFrame) +
                              " transitions without a frame in between, the last on event \"" + std::string(event) +
                              "\"; stopped at state \"" + (active_ ? active_->name() : std::string()) + "\" for this frame");
    frame_transitions_ = kMaxTransitionsPerFrame + 1;
    return false;
}

bool StateMachine::queue_event(std::string_view event, bool own) {
    if (!running_ || stopped_for_frame()) {
        trace_event(event, "ignored", own);
        return false;
    }
    if (pending_) {
        trace_event(event, "superseded", own);
        return false;
    }
    const Transition* t = transition_for(event);
    if (!t) {
        trace_event(event, "ignored", own);
        return false;
    }
    trace_event(event, "taken", own);
    event_data_ = runtime().event_data();
    event_object_ = runtime().event_object();
    pending_ = t;
    pending_event_.assign(event);
    return true;
}

void StateMachine::receive_contact(const Contact& contact) {
    if (!running_) return;
    last_contact_ = contact;
    RuntimeHost& host = runtime();
    const Vector3 data = host.event_data();
    const ObjectRef object = host.event_object();
    host.event_data() = contact.point;
    host.event_object() = contact.other;
    struct Restore {
        RuntimeHost& host;
        Vector3 data;
        ObjectRef object;
        ~Restore() {
            host.event_data() = data;
            host.event_object() = object;
        }
    } restore{host, data, object};
    send_event(contact.event);
}

void StateMachine::send_event(std::string_view event) {
    // Outside our own hooks the event is handled at once.
    if (queue_event(event) && hook_depth_ == 0) settle();
}

// Inlined into each pass with its hook fixed, so that the frame path has no switch and no call of its own.
[[gnu::always_inline]] inline void StateMachine::invoke(Action& a, Hook hook) {
    ++hook_depth_;
    const SceneHost::RunningScope running(runtime(), *this);
    const Action* outer = running_action_;
    running_action_ = &a;
    try {
        switch (hook) {
            case Hook::Preprocess: a.on_preprocess(); break;
            case Hook::Enter: a.on_enter(); break;
            case Hook::FixedStep: a.on_fixed_step(); break;
            case Hook::Update: a.on_update(); break;
            case Hook::LateUpdate: a.on_late_update(); break;
            case Hook::Exit: a.on_exit(); break;
        }
    } catch (...) {
        report_failure(a, hook, std::current_exception());
    }
    running_action_ = outer;
    --hook_depth_;
}

// The location reads, for example: enter hook of [Player.Main] state "Idle", action 0, followed by
// the action's class name.
void StateMachine::report_failure(const Action& a, Hook hook, std::exception_ptr failure) const {
    std::string where = std::string(hook_name(hook)) + " hook of [" + label() + "] state \"" + a.state().name() +
                        "\", action " + std::to_string(a.index()) + " " + std::string(a.class_name());
    runtime().report_unhandled(where, std::move(failure));
}

void StateMachine::enter_state(State& s) {
    active_ = &s;
    finished_sent_ = false;
    check_finished_ = true;
    for (const auto& a : s.actions_) {
        a->entered_ = false;
        a->finished_ = false;
    }
    if (runtime().trace()) {
        TraceRecord r = trace_record(TraceRecord::Type::Enter, trace_path(), &s);
        runtime().emit(r);
    }
    for (const auto& a : s.actions_) {
        a->entered_ = true;
        invoke(*a, Hook::Enter);
        // The event of this hook wins: later actions get no enter hook.
        if (pending_ || active_ != &s || !running_) return;
    }
}

// Needs pending_ to be set still: that is what makes queue_event() turn down events sent by the
// exit hooks.
void StateMachine::exit_state() {
    if (!active_) return;
    State& s = *active_;
    // Events sent from exit hooks are traced but change nothing: a transition is already under way.
    const Transition* taking = pending_;
    for (const auto& a : s.actions_) {
        if (!a->entered_) continue;
        invoke(*a, Hook::Exit);
        a->entered_ = false;
    }
    pending_ = taking;
}

void StateMachine::settle() {
    while (running_ && hook_depth_ == 0) {
        if (pending_) {
            const Transition* t = pending_;
            const std::string event = pending_event_;
            if (!spend_transition(event)) {
                pending_ = nullptr;
                return;
            }
            ++hook_depth_;  // exit hooks run inside the scope: their events do not start transitions
            exit_state();
            --hook_depth_;
            pending_ = nullptr;
            if (runtime().trace()) {
                TraceRecord r = trace_record(TraceRecord::Type::Transition, trace_path(), active_);
                r.event = event;
                r.to = t->target->name();
                runtime().emit(r);
            }
            enter_state(*t->target);
            continue;
        }
        // The action list is only read again after an action finished or a state was entered.
        if (active_ && !finished_sent_ && check_finished_) {
            check_finished_ = false;
            if (std::all_of(active_->actions_.begin(), active_->actions_.end(),
                            [](const auto& a) { return a->entered_ && a->finished_; })) {
                finished_sent_ = true;
                if (queue_event(kFinishedEvent, true)) continue;
            }
        }
        return;
    }
}

// running_ comes first because queue_event() ignores events until then. Preprocess hooks run for
// the actions of all states while active_ is still null, so an event they send can match only a
// global transition, which waits for settle() below.
void StateMachine::on_start() {
    running_ = true;
    for (const auto& s : states_)
        for (const auto& a : s->actions_) invoke(*a, Hook::Preprocess);
    // Without a start state the machine runs with no active state until a global transition enters
    // one.
    if (!start_) return;
    enter_state(*start_);
    settle();
}

[[gnu::always_inline]] inline void StateMachine::run_pass(Hook hook) {
    State* s = active_;
    if (!s || !running_) return;
    // As invoke() around each action, but the hook depth, running scope and running action are
    // set once for the pass: nothing runs between two actions' hooks that could see them.
    {
        ++hook_depth_;
        const SceneHost::RunningScope running(runtime(), *this);
        const Action* outer = running_action_;
        // The machine takes part in the fixed-step and late passes only once an action of it asked
        // (passes()); from then on every action of the active state receives those hooks.
        for (const auto& a : s->actions_) {
            Action& action = *a;
            if (!action.entered_ || action.finished_) continue;
            running_action_ = &action;
            try {
                switch (hook) {
                    case Hook::FixedStep: action.on_fixed_step(); break;
                    case Hook::Update: action.on_update(); break;
                    case Hook::LateUpdate: action.on_late_update(); break;
                    default: break;
                }
            } catch (...) {
                report_failure(action, hook, std::current_exception());
            }
            if (pending_ || active_ != s) break;
        }
        running_action_ = outer;
        --hook_depth_;
    }
    if (settle_due()) settle();
}

void StateMachine::on_update() { run_pass(Hook::Update); }
void StateMachine::on_late_update() { run_pass(Hook::LateUpdate); }
void StateMachine::on_fixed_update() { run_pass(Hook::FixedStep); }

void StateMachine::on_disabled() {
    // The state and its actions stay as they are; the machine resumes when enabled again.
}

namespace {
struct CloneContext {
    const StateMachine* from;
    StateMachine* to;
};
// Finds the clone's variable with the same name, so cloned actions do not write to the source
// machine. A null result makes copy_fields() set the parameter to none.
Variable* map_variable(const void* ctx, const Variable* source) {
    const auto* c = static_cast<const CloneContext*>(ctx);
    return source ? c->to->find_variable(source->name()) : nullptr;
}
}  // namespace

Component& StateMachine::clone_onto(GameObject& target) const {
    auto copy = std::make_unique<StateMachine>();
    StateMachine& m = *copy;
    SceneAccess::set_class_name(m, class_name());
    m.set_enabled(enabled());
    m.name_ = name_;
    // The copies of array variables are asked of the world's memory budget first.
    std::uint64_t elements = 0;
    for (const Variable& v : variables_)
        if (v.is_array()) elements += v.array().size();
    if (elements)
        runtime().services().get<MemoryBudget>().require(elements, sizeof(Scalar), "a clone of [" + label() + "]'s arrays");
    m.variables_ = variables_;
    if (!m.variables_.empty()) m.index_variable(m.variables_.back());
    m.events_ = events_;
    const Registry& reg = runtime().registry();
    const CloneContext ctx{this, &m};
    for (const auto& s : states_) {
        State& ns = m.add_state(s->name());
        for (const auto& a : s->actions_) {
            const ActionClass* cls = reg.find_action(a->class_name());
            if (!cls)
                throw std::logic_error("action class \"" + std::string(a->class_name()) +
                                       "\" is not registered and cannot be cloned");
            auto na = reg.create_action(*cls);
            Fields from, to;
            a->describe(from);
            na->describe(to);
            copy_fields(from, to, &map_variable, &ctx);
            m.add_action(ns, std::move(na));
        }
    }
    auto index_of = [&](const State* s) {
        for (std::size_t i = 0; i < states_.size(); ++i)
            if (states_[i].get() == s) return i;
        return std::size_t(0);
    };
    for (std::size_t i = 0; i < states_.size(); ++i)
        for (const auto& t : states_[i]->transitions_)
            m.add_transition(*m.states_[i], t.event, *m.states_[index_of(t.target)]);
    for (const auto& t : global_) m.add_global_transition(t.event, *m.states_[index_of(t.target)]);
    if (start_) m.start_ = m.states_[index_of(start_)].get();
    return target.attach(std::move(copy));
}

}  // namespace korvex
