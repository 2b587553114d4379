#include "korvex/host/actions/animation/is_animation_playing.h"

#include "korvex/host/animation/animation_player.h"

namespace korvex {

void IsAnimationPlaying::describe(Fields& f) {
    describe_player(f);
    f.add("clip", clip, {.help = "the clip asked about; none or empty: any clip"});
    f.add("storeResult", storeResult, {.help = "bool variable that receives the answer"});
    f.add("trueEvent", trueEvent, {.help = "sent when it plays"});
    f.add("falseEvent", falseEvent, {.help = "sent when it does not"});
    f.add("everyFrame", everyFrame, {.help = "read again every frame"});
}

void IsAnimationPlaying::on_enter() {
    read();
    if (!everyFrame) finish();
}

void IsAnimationPlaying::read() {
    const AnimationPlayer* p = player();
    const std::string name = clip.value().to_utf8();
    const bool yes = p && p->is_playing() && (name.empty() || p->current_clip() == name);
    if (!storeResult.is_none()) storeResult.set(yes);
    send_event(yes ? trueEvent : falseEvent);
}

}  // namespace korvex
