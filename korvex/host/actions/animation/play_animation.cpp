#include "korvex/host/actions/animation/play_animation.h"

#include "korvex/host/animation/animation_player.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

namespace {
// The player's rounding allowance at a clip's end.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void PlayAnimation::describe(Fields& f) {
    describe_player(f);
    f.add("clip", clip, {.help = "the clip to play; none or empty: the player's default clip"});
    f.add("fadeLength", fadeLength, {.help = "seconds of crossfade from the clip that played; 0: cut to it", .min = 0.0});
    f.add("finishEvent", finishEvent, {.help = "sent when the clip first reaches its end; the action waits for it"});
    f.add("failedEvent", failedEvent, {.help = "sent when there is no player or no such clip"});
}

void PlayAnimation::on_enter() {
    watching_ = false;
    AnimationPlayer* p = player();
    if (!p) {
        finish();
        send_event(failedEvent);
        return;
    }
    std::string name = clip.value().to_utf8();
    if (name.empty()) {
        const std::optional<std::size_t> d = p->default_clip();
        if (!d) {
            log_error("the AnimationPlayer has no clips");
            finish();
            send_event(failedEvent);
            return;
        }
        name = p->clip_name(*d);
    }
    if (!p->crossfade(name, fadeLength.value())) {
        log_error("the AnimationPlayer has no clip " + quote_outside(name));
        finish();
        send_event(failedEvent);
        return;
    }
    if (finishEvent.is_none()) {
        finish();
        return;
    }
    watched_ = ObjectRef(&p->game_object());
    watching_ = true;
    generation_ = p->generation();
    length_ = p->length(name).value_or(0.0f);
}

void PlayAnimation::on_late_update() {
    if (!watching_) return;
    watching_ = false;
    GameObject* g = watched_.get();
    AnimationPlayer* p = g ? g->get_component<AnimationPlayer>() : nullptr;
    if (!p || p->generation() != generation_) {
        finish();
        return;
    }
    if (p->elapsed() + kTimeTolerance >= length_) {
        finish();
        send_event(finishEvent);
        return;
    }
    watching_ = true;
}

}  // namespace korvex
