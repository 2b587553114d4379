#include "korvex/host/actions/transform/get_child.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void GetChild::describe(Fields& f) {
    describe_object(f, "the parent");
    f.add("index", index, {.required = true, .help = "the child's index, from 0", .min = 0.0});
    f.add("storeChild", storeChild, {.required = true, .help = "object variable that receives the child or none"});
    f.add("outOfRangeEvent", outOfRangeEvent, {.help = "sent when the object has no child at the index"});
}

void GetChild::apply(Transform& t, float) {
    const int i = index.value();
    if (i < 0 || static_cast<std::size_t>(i) >= t.child_count()) {
        storeChild.set(ObjectRef());
        send_event(outOfRangeEvent);
        return;
    }
    storeChild.set(ObjectRef(&t.child(static_cast<std::size_t>(i))->game_object()));
}

}  // namespace korvex
