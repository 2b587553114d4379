/*
 * Reads the world's current state into one JSON document and returns it as text. Frame and time
 * come first, then one object per machine in the order the world lists them, with its variables
 * and, where there is one, its last ray-cast hit.
 */
#include "korvex/host/inspect/machine_dump.h"

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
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
        // A machine with no active state keeps the key, with null as its value.
        jm["state"] = m->active_state() ? nlohmann::ordered_json(m->active_state()->name()) : nlohmann::ordered_json(nullptr);
        auto vars = nlohmann::ordered_json::object();
        for (const Variable& v : m->variables()) vars[v.name()] = variable_json(v);
        jm["variables"] = std::move(vars);
        // The last ray-cast hit, once a ray-cast action has stored one that is not the zeroed record.
        const RaycastHit& hit = m->last_raycast_hit();
        // One differing field is enough: a hit at distance 0 with normal (0, 1, 0) is still
        // written.
        if (hit.collider.object_ref() != ObjectRef() || hit.point != Vector3::zero() || hit.normal != Vector3::zero() ||
            hit.distance != 0.0f) {
            nlohmann::ordered_json jh;
            const GameObject* object = hit.game_object();
            // The hit may have no object to name; its point, normal and distance are written all
            // the same.
            jh["object"] = object ? nlohmann::ordered_json(object->name()) : nlohmann::ordered_json(nullptr);
            jh["point"] = scalar_json(hit.point);
            jh["normal"] = scalar_json(hit.normal);
            jh["distance"] = float_json(hit.distance);
            jm["raycast_hit"] = std::move(jh);
        }
        machines.push_back(std::move(jm));
    }
    root["machines"] = std::move(machines);
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace korvex
