#include "korvex/host/actions/animation/player_action.h"

#include "korvex/host/animation/animation_player.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

AnimationPlayer* PlayerAction::player() {
    GameObject* g = resolve(gameObject);
    if (!g) {
        log_error("game object is not set or was destroyed: no AnimationPlayer");
        return nullptr;
    }
    auto* p = g->get_component<AnimationPlayer>();
    if (!p) log_error(quote_outside(g->name()) + " has no AnimationPlayer");
    return p;
}

}  // namespace korvex
