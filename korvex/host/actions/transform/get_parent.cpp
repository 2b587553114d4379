#include "korvex/host/actions/transform/get_parent.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void GetParent::describe(Fields& f) {
    describe_object(f, "the object to read");
    f.add("storeParent", storeParent, {.required = true, .help = "object variable that receives the parent or none"});
    f.add("noParentEvent", noParentEvent, {.help = "sent when the object is at the root"});
}

void GetParent::apply(Transform& t, float) {
    Transform* p = t.parent();
    storeParent.set(ObjectRef(p ? &p->game_object() : nullptr));
    if (!p) send_event(noParentEvent);
}

}  // namespace korvex
