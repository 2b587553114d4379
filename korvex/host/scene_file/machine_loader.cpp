// State machines: variables, events, states with their actions, transitions and global transitions.

#include "korvex/host/scene_file/load_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"

namespace korvex::scene_file {

void LoadContext::load_variable(const json& v, const JsonPath& path, StateMachine& m) {
    if (!expect_object(v, path, "a variable")) return;
    check_keys(v, path, {"name", "type", "enum", "value"}, "a variable");
    auto name = required_name(v, path, "name", "a variable name");
    auto type = required_name(v, path, "type", "a variable type such as \"int\" or \"text[]\"");
    if (!name) return;
    // A variable whose declaration fails is still known by name, so that its uses are not
    // reported again as unknown.
    if (!type) {
        failed_variables_.emplace(&m, *name);
        return;
    }
    std::string_view base = *type;
    const bool array = base.size() > 2 && base.substr(base.size() - 2) == "[]";
    if (array) base.remove_suffix(2);
    const auto kind = kind_from_name(base);
    if (!kind) {
        const auto& all = variable_type_names();
        error(key_path(path, "type"),
              "unknown variable type " + quote_outside(*type) +
                  did_you_mean_or_list(*type, std::vector<std::string_view>(all.begin(), all.end())));
        failed_variables_.emplace(&m, *name);
        return;
    }
    const EnumType* enum_type = nullptr;
    const json* enum_name = member(v, "enum");
    if (*kind == Kind::Enum) {
        if (!enum_name) {
            error(path, "missing \"enum\": an enum variable names its enumeration");
            failed_variables_.emplace(&m, *name);
            return;
        }
        auto e = read_name(*enum_name, key_path(path, "enum"), "an enumeration name");
        if (!e) {
            failed_variables_.emplace(&m, *name);
            return;
        }
        enum_type = registry_.find_enum(*e);
        if (!enum_type) {
            error(key_path(path, "enum"),
                  "unknown enumeration " + quote_outside(*e) + did_you_mean_or_list(*e, registry_.enum_names()));
            failed_variables_.emplace(&m, *name);
            return;
        }
    } else if (enum_name) {
        error(key_path(path, "enum"), "\"enum\" applies only to variables of type \"enum\" or \"enum[]\"");
    }
    if (m.find_variable(*name)) {
        error(key_path(path, "name"), "variable " + quote_outside(*name) + " is declared twice");
        return;
    }
    Variable& var =
        m.add_variable(array ? Variable::make_array(*name, *kind, enum_type) : Variable(*name, *kind, enum_type));
    const json* value = member(v, "value");
    if (!value) return;
    const JsonPath value_path = key_path(path, "value");
    if (!array) {
        read_scalar(*value, value_path, *kind, enum_type, [&var](Scalar s) { var.set_value(std::move(s)); });
        return;
    }
    if (!value->is_array()) {
        error(value_path, "expected " + with_article(type_name(*kind, true, enum_type)) + " (an array), got " + got(*value));
        return;
    }
    Array& a = var.array();
    a.resize(value->size());
    for (std::size_t i = 0; i < value->size(); ++i)
        read_scalar((*value)[i], index_path(value_path, i), *kind, enum_type, [&a, i](Scalar s) { a.set(i, std::move(s)); });
}

void LoadContext::load_transition(const json& v, const JsonPath& path, StateMachine& m, State* from, std::size_t state_index,
                                  std::size_t index) {
    if (!expect_object(v, path, "a transition")) return;
    check_keys(v, path, {"event", "to"}, "a transition");
    auto event = required_name(v, path, "event", "an event name");
    auto to = required_name(v, path, "to", "the name of the target state");
    const bool event_ok = event && check_event(*event, key_path(path, "event"), m);
    State* target = nullptr;
    if (to) {
        target = m.find_state(*to);
        if (!target) {
            std::vector<std::string_view> names;
            for (const auto& s : m.states()) names.push_back(s->name());
            error(key_path(path, "to"), "transition to unknown state " + quote_outside(*to) + did_you_mean(*to, names));
        }
    }
    if (!event_ok || !target) return;
    const bool duplicate = from ? from->transition_for(*event) != nullptr
                                : std::any_of(m.global_transitions().begin(), m.global_transitions().end(),
                                              [&](const Transition& t) { return t.event == *event; });
    if (duplicate) {
        error(key_path(path, "event"), (from ? "state " + quote_outside(from->name()) : std::string("the machine")) +
                                           " already has a " + (from ? "" : "global ") + "transition on event " +
                                           quote_outside(*event));
        return;
    }
    if (from) m.add_transition(*from, *event, *target);
    else m.add_global_transition(*event, *target);
    if (record_of(&m)) machine_edges_.push_back({from, *event, state_index, index});
}

void LoadContext::load_action(const json& v, const JsonPath& path, StateMachine& m, State& state) {
    if (!expect_object(v, path, "an action")) return;
    check_keys(v, path, {"class", "params", "fields"}, "an action");
    if (v.contains("fields"))
        error(key_path(path, "fields"), "unknown key \"fields\" in an action: actions take \"params\"");
    auto name = required_name(v, path, "class", "an action class name");
    if (!name) return;
    const JsonPath class_path = key_path(path, "class");
    const ActionClass* cls = registry_.find_action(*name);
    if (!cls) {
        if (registry_.find_component(*name))
            error(class_path, quote_outside(*name) +
                                  " is a component, not an action; components go in an object's "
                                  "\"components\"");
        else error(class_path, "unknown action " + quote_outside(*name) + did_you_mean(*name, registry_.action_names()));
        return;
    }
    std::unique_ptr<Action> a;
    // One collection for the declarations of every action and component, in turn.
    Fields& fields = fields_;
    fields.clear();
    try {
        a = registry_.create_action(*cls);
        a->describe(fields);
    } catch (const std::exception& e) {
        error(class_path, "creating action " + quote_outside(*name) + " failed: " + e.what());
        return;
    }
    load_fields(member(v, "params"), key_path(path, "params"), fields, Owner{&m, *name, true});
    std::vector<Action::ParamProblem> problems;
    a->check_params(registry_, problems);
    for (const auto& p : problems) error(p.param.empty() ? path : key_path(key_path(path, "params"), p.param), p.message);
    m.add_action(state, std::move(a));
}

void LoadContext::load_machine(const json& v, const JsonPath& path, GameObject& g, std::vector<std::string>& names) {
    if (!expect_object(v, path, "a state machine")) return;
    check_keys(v, path, {"name", "enabled", "start", "variables", "events", "global_transitions", "states"},
               "a state machine");
    auto name = required_name(v, path, "name", "a state machine name");
    if (name) {
        if (std::find(names.begin(), names.end(), *name) != names.end()) {
            error(key_path(path, "name"),
                  "object " + quote_outside(g.name()) + " already has a state machine named " + quote_outside(*name));
            return;
        }
        names.push_back(*name);
    }
    StateMachine& m = g.add_component<StateMachine>();
    m.set_name(name ? *name : std::string("StateMachine"));
    if (warnings_) {
        const std::size_t path_begin = machine_paths_.size();
        path.append_to(machine_paths_);
        machine_records_.push_back(MachineRecord{&m, path_begin, machine_paths_.size(), machine_states_.size(),
                                                 machine_events_.size(), machine_edges_.size(), machine_sent_.size()});
    }

    if (const json* list = array_member(v, path, "variables", "variables"))
        for (std::size_t i = 0; i < list->size(); ++i)
            load_variable((*list)[i], index_path(key_path(path, "variables"), i), m);
    if (const json* list = array_member(v, path, "events", "event names")) {
        const JsonPath events_path = key_path(path, "events");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const JsonPath p = index_path(events_path, i);
            auto event = read_name((*list)[i], p, "an event name");
            if (!event) continue;
            if (m.has_event(*event)) error(p, "event " + quote_outside(*event) + " is declared twice");
            else {
                m.declare_event(*event);
                if (record_of(&m)) machine_events_.emplace_back(*event, i);
            }
        }
    }

    // States first, so that transitions may name states declared after them.
    std::vector<StateEntry> states;
    const json* list = array_member(v, path, "states", "states");
    if (!list && !member(v, "states")) error(path, "missing \"states\": a state machine needs at least one state");
    if (list && list->empty()) error(key_path(path, "states"), "a state machine needs at least one state");
    const JsonPath states_path = key_path(path, "states");
    if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& s = (*list)[i];
            const JsonPath p = index_path(states_path, i);
            if (!expect_object(s, p, "a state")) continue;
            auto state_name = required_name(s, p, "name", "a state name");
            if (!state_name) continue;
            if (m.find_state(*state_name)) {
                error(key_path(p, "name"), "state " + quote_outside(*state_name) + " is declared twice");
                continue;
            }
            states.push_back(StateEntry{&s, i, &m.add_state(*state_name)});
            if (record_of(&m)) machine_states_.emplace_back(states.back().state, i);
        }
    }
    if (const json* start = member(v, "start")) {
        if (auto s = read_name(*start, key_path(path, "start"), "the name of the start state")) {
            if (State* st = m.find_state(*s)) {
                m.set_start_state(*st);
            } else {
                std::vector<std::string_view> state_names;
                for (const auto& x : m.states()) state_names.push_back(x->name());
                error(key_path(path, "start"), "unknown start state " + quote_outside(*s) + did_you_mean(*s, state_names));
            }
        }
    }
    if (const json* globals = array_member(v, path, "global_transitions", "transitions"))
        for (std::size_t i = 0; i < globals->size(); ++i)
            load_transition((*globals)[i], index_path(key_path(path, "global_transitions"), i), m, nullptr, 0, i);
    for (const auto& entry : states) {
        const json& s = *entry.value;
        const JsonPath state_path = index_path(states_path, entry.index);
        check_keys(s, state_path, {"name", "actions", "transitions"}, "a state");
        if (const json* actions = array_member(s, state_path, "actions", "actions"))
            for (std::size_t i = 0; i < actions->size(); ++i)
                load_action((*actions)[i], index_path(key_path(state_path, "actions"), i), m, *entry.state);
        if (const json* transitions = array_member(s, state_path, "transitions", "transitions"))
            for (std::size_t i = 0; i < transitions->size(); ++i)
                load_transition((*transitions)[i], index_path(key_path(state_path, "transitions"), i), m, entry.state,
                                entry.index, i);
    }
    if (const json* x = member(v, "enabled"))
        if (auto b = read_bool(*x, key_path(path, "enabled"))) m.set_enabled(*b);
}

}  // namespace korvex::scene_file
