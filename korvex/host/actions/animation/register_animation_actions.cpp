#include "korvex/host/actions/animation/register_animation_actions.h"

#include "korvex/host/actions/animation/is_animation_playing.h"
#include "korvex/host/actions/animation/play_animation.h"
#include "korvex/host/actions/animation/stop_animation.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_animation_actions(Registry& registry) {
    registry.add_action<PlayAnimation>(
        "Animation", "Plays or crossfades to a clip of an AnimationPlayer, with an event at the clip's end.");
    registry.add_action<StopAnimation>("Animation", "Stops an AnimationPlayer.");
    registry.add_action<IsAnimationPlaying>(
        "Animation", "Reads whether an AnimationPlayer plays (a clip, or any), into a bool and as an event.");
}

}  // namespace korvex
