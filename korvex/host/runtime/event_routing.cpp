/*
 * Delivers events to state machines that are enabled and started. A broadcast takes a snapshot of
 * them first and delivers from it; a direct send stops at the first machine that fits.
 */
#include "korvex/host/runtime/event_routing.h"

#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

std::vector<StateMachine*> machines_in(const Scene& scene) {
    std::vector<StateMachine*> out;
    for (GameObject* g : scene.objects())
        for (const auto& c : g->components())
            if (auto* m = dynamic_cast<StateMachine*>(c.get())) out.push_back(m);
    return out;
}

void broadcast(Scene& scene, std::string_view event) {
    // Machines are collected first: handling an event may create or destroy objects.
    std::vector<ObjectRef> owners;
    std::vector<StateMachine*> machines;
    for (StateMachine* m : machines_in(scene))
        if (m->is_active_and_enabled() && m->started()) {
            // owners and machines run in parallel: entry i of one is the object that carries entry
            // i of the other.
            owners.emplace_back(&m->game_object());
            machines.push_back(m);
        }
    // The object is tested before the machine pointer is used, since an earlier machine's handling
    // may have destroyed both.
    for (std::size_t i = 0; i < machines.size(); ++i)
        if (owners[i].present() && !owners[i]->destroy_pending()) machines[i]->send_event(event);
}

bool send_event_to(GameObject& object, std::string_view event, std::string_view machine) {
    for (StateMachine* m : object.get_components<StateMachine>()) {
        if (!machine.empty() && m->name() != machine) continue;
        // A machine with the right name that isn't running is passed over, so a later one of the
        // same name can still take the event.
        if (!m->is_active_and_enabled() || !m->started()) continue;
        m->send_event(event);
        return true;
    }
    return false;
}

}  // namespace korvex
