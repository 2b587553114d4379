#include "korvex/host/actions/object/get_active.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void GetActive::describe(Fields& f) {
    f.add("gameObject", gameObject, {.help = "the object to read; owner: this machine's object"});
    f.add("inHierarchy", inHierarchy, {.help = "true: active with every ancestor; false: its own flag only"});
    f.add("storeResult", storeResult, {.help = "bool variable that receives the answer"});
    f.add("trueEvent", trueEvent, {.help = "sent when it is active"});
    f.add("falseEvent", falseEvent, {.help = "sent when it is not"});
    f.add("everyFrame", everyFrame, {.help = "read again every frame"});
}

void GetActive::on_enter() {
    read();
    if (!everyFrame) finish();
}

void GetActive::read() {
    const GameObject* g = resolve(gameObject);
    const bool yes = g && (inHierarchy ? g->active_in_hierarchy() : g->active_self());
    if (!storeResult.is_none()) storeResult.set(yes);
    send_event(yes ? trueEvent : falseEvent);
}

}  // namespace korvex
