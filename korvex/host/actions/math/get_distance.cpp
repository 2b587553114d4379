#include "korvex/host/actions/math/get_distance.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void GetDistance::describe(Fields& f) {
    f.add("gameObject", gameObject, {.required = true, .help = "the object to measure from"});
    f.add("target", target, {.required = true, .help = "the object to measure to"});
    f.add("storeDistance", storeDistance, {.required = true, .help = "float variable that receives the distance"});
    describe_every_frame(f);
}

void GetDistance::run() {
    GameObject* from = resolve(gameObject);
    GameObject* to = target.value().get();
    if (!from || !to) {
        if (!missing_logged_) log_error("an object is not set or was destroyed: distance unchanged");
        missing_logged_ = true;
        return;
    }
    storeDistance.set(Vector3::distance(from->transform().position(), to->transform().position()));
}

}  // namespace korvex
