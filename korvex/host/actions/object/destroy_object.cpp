#include "korvex/host/actions/object/destroy_object.h"

#include <cmath>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

namespace {
// The same rounding allowance as the other waits of frame time.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void DestroyObject::describe(Fields& f) {
    f.add("gameObject", gameObject, {.help = "the object to destroy, with its descendants; owner: this machine's object"});
    f.add("delay", delay, {.help = "seconds of frame time to wait first; 0 destroys at once", .min = 0.0});
}

void DestroyObject::on_enter() {
    const float d = delay.value();
    if (!(d > 0.0f)) {
        destroy();
        return;
    }
    due_ = world().time() + static_cast<double>(d);
}

void DestroyObject::on_update() {
    if (world().time() + kTimeTolerance >= due_) destroy();
}

void DestroyObject::destroy() {
    finish();
    GameObject* g = resolve(gameObject);
    if (!g) {
        log_warning("game object is not set or was destroyed: nothing to destroy");
        return;
    }
    if (!g->destroy_pending()) world().scene().destroy(*g);
}

}  // namespace korvex
