#pragma once
// Events between state machines across a scene: a broadcast to every running machine, and a send
// to the machine on one object. The world's broadcast() and send_event_to() call these.

#include <string_view>
#include <vector>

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

}  // namespace korvex
