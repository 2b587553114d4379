#pragma once
// Events between state machines across a scene: a broadcast to every running machine, and a send
// to the machine on one object. The world's broadcast() and send_event_to() go through its
// EventRouter, which queues what hooks send while a delivery is under way.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/math/vector3.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class GameObject;
class Scene;
class StateMachine;

/// Every state machine of live objects, in scene order.
std::vector<StateMachine*> machines_in(const Scene& scene);
/// Every running machine handles the event, in scene order. The machines are chosen first, so that
/// one created by the event does not receive it and one destroyed by it receives nothing more.
void broadcast(Scene& scene, std::string_view event);
/// The first running machine on `object` (or the one named `machine`) handles the event; false
/// when there is none.
bool send_event_to(GameObject& object, std::string_view event, std::string_view machine = {});

/// Delivers broadcasts and sends to machines. One that is sent while another is being delivered
/// (from a hook that the delivery runs) is queued with the shared event data (vector and object) of its sending, and
/// delivered once the delivery under way is over, in the order sent. A chain of machines that
/// broadcast from their enter hooks is so a loop, not a recursion as deep as the chain.
class EventRouter {
public:
    /// `event_data`, `event_object`: the world's shared slots, set to a queued event's data before
    /// it is delivered.
    EventRouter(Vector3& event_data, ObjectRef& event_object) : event_data_(&event_data), event_object_(&event_object) {}
    EventRouter(const EventRouter&) = delete;
    EventRouter& operator=(const EventRouter&) = delete;

    void broadcast(Scene& scene, std::string_view event);
    /// False when `object` has no running machine (named `machine`) now; a queued send goes to the
    /// one it has when its turn comes.
    bool send_event_to(GameObject& object, std::string_view event, std::string_view machine);
    /// Sends queued and not yet delivered.
    std::size_t queued() const { return queue_.size(); }

private:
    struct Delivery {
        std::string event;
        Vector3 data;
        ObjectRef data_object;
        Scene* scene = nullptr;  // a broadcast to its machines; nullptr: a send to `object`
        ObjectRef object;
        std::string machine;
    };
    /// Runs `first`, then every delivery queued meanwhile, in order.
    template <class F>
    void deliver(F&& first);
    /// korvex::broadcast, with the scene's machines kept from one broadcast to the next while the
    /// scene's structure stays the same, and the receivers' list reused: a chain of broadcasts
    /// would otherwise look through every component of the scene for each.
    void broadcast_now(Scene& scene, std::string_view event);

    Vector3* event_data_;
    ObjectRef* event_object_;
    std::deque<Delivery> queue_;
    bool delivering_ = false;
    /// machines_in(*machines_scene_) as of structure version machines_version_.
    std::vector<StateMachine*> machines_;
    const Scene* machines_scene_ = nullptr;
    std::uint64_t machines_version_ = 0;
    struct Receiver {
        StateMachine* machine;
        ObjectRef owner;
    };
    std::vector<Receiver> receivers_;
};

}  // namespace korvex
