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

namespace {
StateMachine* running_machine(GameObject& object, std::string_view machine) {
    for (StateMachine* m : object.get_components<StateMachine>()) {
        if (!machine.empty() && m->name() != machine) continue;
        if (!m->is_active_and_enabled() || !m->started()) continue;
        return m;
    }
    return nullptr;
}
}  // namespace

bool send_event_to(GameObject& object, std::string_view event, std::string_view machine) {
    StateMachine* m = running_machine(object, machine);
    if (m) m->send_event(event);
    return m != nullptr;
}

template <class F>
void EventRouter::deliver(F&& first) {
    struct Reset {
        EventRouter& router;
        ~Reset() {
            // A failure that leaves a delivery drops what was queued behind it.
            router.delivering_ = false;
            router.queue_.clear();
        }
    } reset{*this};
    delivering_ = true;
    first();
    while (!queue_.empty()) {
        Delivery d = std::move(queue_.front());
        queue_.pop_front();
        *event_data_ = d.data;
        *event_object_ = d.data_object;
        if (d.scene) broadcast_now(*d.scene, d.event);
        else if (GameObject* g = d.object.get())
            if (StateMachine* m = running_machine(*g, d.machine)) m->send_event(d.event);
    }
}

void EventRouter::broadcast(Scene& scene, std::string_view event) {
    if (delivering_) {
        queue_.push_back(Delivery{std::string(event), *event_data_, *event_object_, &scene, {}, {}});
        return;
    }
    deliver([&] { broadcast_now(scene, event); });
}

void EventRouter::broadcast_now(Scene& scene, std::string_view event) {
    // Only deliver() calls this, and a broadcast sent meanwhile is queued, so the lists are not in
    // use by an outer call.
    if (machines_scene_ != &scene || machines_version_ != scene.structure_version()) {
        machines_ = machines_in(scene);
        machines_scene_ = &scene;
        machines_version_ = scene.structure_version();
    }
    // As korvex::broadcast: the receivers are chosen first.
    receivers_.clear();
    for (StateMachine* m : machines_)
        if (m->is_active_and_enabled() && m->started()) receivers_.push_back(Receiver{m, &m->game_object()});
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver r = receivers_[i];
        if (r.owner.present() && !r.owner->destroy_pending()) r.machine->send_event(event);
    }
}

bool EventRouter::send_event_to(GameObject& object, std::string_view event, std::string_view machine) {
    StateMachine* m = running_machine(object, machine);
    if (!m) return false;
    if (delivering_)
        queue_.push_back(Delivery{std::string(event), *event_data_, *event_object_, nullptr, &object, std::string(machine)});
    else deliver([&] { m->send_event(event); });
    return true;
}

}  // namespace korvex
