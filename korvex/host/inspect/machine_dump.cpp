#include "korvex/host/inspect/machine_dump.h"

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"

namespace korvex {

std::string dump_machines(World& world) {
    nlohmann::ordered_json root;
    root["frame"] = world.frame();
    root["time"] = time_json(world.time());
    auto machines = nlohmann::ordered_json::array();
    for (const StateMachine* m : world.machines()) {
        nlohmann::ordered_json jm;
        jm["object"] = m->game_object().name();
        jm["machine"] = m->name();
        jm["state"] = m->active_state() ? nlohmann::ordered_json(m->active_state()->name()) : nlohmann::ordered_json(nullptr);
        auto vars = nlohmann::ordered_json::object();
        for (const Variable& v : m->variables()) vars[v.name()] = variable_json(v);
        jm["variables"] = std::move(vars);
        machines.push_back(std::move(jm));
    }
    root["machines"] = std::move(machines);
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace korvex
