#include "korvex/host/actions/transform/set_parent.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void SetParent::describe(Fields& f) {
    describe_object(f, "the object to move in the hierarchy");
    f.add("parent", parent, {.help = "the new parent; none: the root"});
    f.add("keepWorld", keepWorld, {.help = "keep the world position, rotation and scale; off: keep the local ones"});
    f.add("failedEvent", failedEvent, {.help = "sent when the parent is refused (the object itself or below it)"});
}

void SetParent::apply(Transform& t, float) {
    GameObject* p = parent.value().get();
    if (t.set_parent(p ? &p->transform() : nullptr, keepWorld)) return;
    log_error("\"" + p->name() + "\" is \"" + t.game_object().name() +
              "\" or below it: a parent there would make a loop; hierarchy unchanged");
    send_event(failedEvent);
}

}  // namespace korvex
