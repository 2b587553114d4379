#include "korvex/host/actions/object/set_active.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void SetActive::on_enter() {
    finish();
    if (GameObject* g = resolve(gameObject)) g->set_active(active.value());
    else log_warning("game object is not set or was destroyed: nothing to switch");
}

}  // namespace korvex
