#include "korvex/host/runtime/action.h"

#include "korvex/host/runtime/action_log.h"
#include "korvex/host/runtime/runtime_host.h"
#include "korvex/host/runtime/state.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

GameObject& Action::owner() const { return machine_->game_object(); }

void Action::find_world() const { world_ = &machine_->game_object().world(); }

void Action::finish() {
    // The flag is set first, so that finished() is already true when the machine is told.
    finished_ = true;
    if (machine_) machine_->action_finished(*this);
}

void Action::request_fixed_step() {
    wants_fixed_ = true;
    if (machine_) machine_->action_requested_pass(*this);
}

void Action::request_late_update() {
    wants_late_ = true;
    if (machine_) machine_->action_requested_pass(*this);
}

void Action::send_event(const EventParam& event) {
    if (!event.is_none()) machine_->send_event(event.name());
}

void Action::send_event(std::string_view event) {
    if (!event.empty()) machine_->send_event(event);
}

namespace {
void add_line(const Action& a, LogLevel level, std::string_view text) {
    RuntimeHost& w = a.machine().runtime();
    const StateMachine& m = a.machine();
    ActionLogEntry e{
        w.frame(), w.time(),         level, m.game_object().name(), m.name(), a.state().name(), std::string(a.class_name()),
        a.index(), std::string(text)};
    w.log().write(level, "[" + m.label() + "] " + e.state + " / " + e.action + ": " + e.text);
    w.action_log().add(std::move(e));
}
}  // namespace

void Action::log_info(std::string_view text) const { add_line(*this, LogLevel::Info, text); }
void Action::log_warning(std::string_view text) const { add_line(*this, LogLevel::Warning, text); }
void Action::log_error(std::string_view text) const { add_line(*this, LogLevel::Error, text); }

RoutineId Action::start_routine(Routine routine) {
    std::string context = "routine of [" + machine_->label() + "] " + state_->name() + " / " + std::string(class_name_);
    // Owned by the machine as a component, so that deactivating its object ends the routine.
    const Component* owner = machine_;
    RuntimeHost& host = machine_->runtime();
    return host.routines().start(std::move(routine), owner, std::move(context), host.time());
}

GameObject* Action::resolve(const OwnerParam& object) const {
    // In owner mode the parameter's own object value is ignored, even if one is set.
    if (object.mode == OwnerParam::Mode::Owner) return &owner();
    return object.object.value().get();
}

}  // namespace korvex
