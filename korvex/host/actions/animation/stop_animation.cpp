#include "korvex/host/actions/animation/stop_animation.h"

#include "korvex/host/animation/animation_player.h"

namespace korvex {

void StopAnimation::on_enter() {
    finish();
    if (AnimationPlayer* p = player()) p->stop();
}

}  // namespace korvex
