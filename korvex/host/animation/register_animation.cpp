#include "korvex/host/animation/register_animation.h"

#include "korvex/host/animation/animation_player.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_animation(Registry& registry) {
    registry.add_component<AnimationPlayer>(
        "Animation",
        "Plays named clips (once, loop, ping-pong or clamp-forever) at their speeds; clip events call "
        "methods on the components of its object.");
}

}  // namespace korvex
