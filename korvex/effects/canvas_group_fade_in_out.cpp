#include "korvex/effects/canvas_group_fade_in_out.h"

#include <algorithm>
#include <stdexcept>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/transform.h"
#include "korvex/host/ui/canvas_group.h"

namespace korvex {

const EnumType& CanvasGroupFadeInOut::phase_type() {
    static const EnumType t{"CanvasGroupFadeInOut.Phase", {{"Idle", 0}, {"FadingIn", 1}, {"Holding", 2}, {"FadingOut", 3}}};
    return t;
}

void CanvasGroupFadeInOut::describe(Fields& fields) {
    fields.add("canvasGroup", canvasGroup,
               {.help = "the object whose CanvasGroup's alpha is driven", .unset_warning = "the fade cannot run"});
    fields.add("fadeInDuration", fadeInDuration, {.help = "seconds of the fade-in; 0 or less: full alpha at once"});
    fields.add("waitTime", waitTime, {.help = "seconds held at full alpha"});
    fields.add("fadeOutDuration", fadeOutDuration,
               {.help = "seconds of the fade-out and shrink; 0 or less: alpha 0 and targetScale at once"});
    fields.add("targetScale", targetScale, {.help = "the local scale reached at the end of the fade-out"});
}

void CanvasGroupFadeInOut::describe_state(Fields& fields) {
    fields.add("phase", phase_, phase_type(), {.help = "where the fade routine is"});
    fields.add("t", t_, {.help = "seconds elapsed in the current phase"});
    fields.add("initialScale", initial_scale_, {.help = "the local scale when the fade-out began"});
}

void CanvasGroupFadeInOut::check_references(std::vector<FieldProblem>& problems) const {
    if (const GameObject* g = canvasGroup.get(); g && !g->get_component<CanvasGroup>())
        problems.push_back({"canvasGroup", "object \"" + g->name() + "\" has no CanvasGroup"});
}

// Looks the group up afresh on each call, so no pointer to it is kept across a co_await. If the
// object or its component goes away in the middle of a fade, the next step throws out of the
// routine.
CanvasGroup& CanvasGroupFadeInOut::group() const {
    const GameObject* g = canvasGroup.get();
    CanvasGroup* c = g ? g->get_component<CanvasGroup>() : nullptr;
    if (!c) throw std::runtime_error("canvasGroup names no object with a CanvasGroup");
    return *c;
}

void CanvasGroupFadeInOut::on_enabled() { start_routine(FadeInOut()); }

// The engine ends the routine when the object is deactivated; the phase shows that it stopped.
void CanvasGroupFadeInOut::on_disabled() { phase_ = Phase::Idle; }

Routine CanvasGroupFadeInOut::FadeInOut() {
    phase_ = Phase::FadingIn;
    t_ = 0.0f;
    // The test comes before the division, so a duration of 0 or less skips the loop and nothing is
    // divided by zero. With a duration of 1 and frames of 0.25 s the loop sets alpha 0, 0.25, 0.5
    // and 0.75 and leaves at t_ = 1; full alpha is set only after it.
    while (t_ < fadeInDuration) {
        group().set_alpha(std::clamp(t_ / fadeInDuration, 0.0f, 1.0f));
        co_await next_frame();
        t_ = t_ + world().delta_time();
    }
    group().set_alpha(1.0f);
    phase_ = Phase::Holding;
    co_await seconds(waitTime);

    Transform& t = transform();
    // Read here and not at the start of the routine, so a scale changed during the fade-in or the
    // hold is the one the shrink starts from.
    initial_scale_ = t.local_scale();
    phase_ = Phase::FadingOut;
    t_ = 0.0f;
    while (t_ < fadeOutDuration) {
        // Halfway through, f is 0.5: alpha is 0.5, and an axis going from 1 to 0.1 stands at 0.55.
        const float f = std::clamp(t_ / fadeOutDuration, 0.0f, 1.0f);
        group().set_alpha(1.0f - f);
        t.set_local_scale({initial_scale_.x + (targetScale.x - initial_scale_.x) * f,
                           initial_scale_.y + (targetScale.y - initial_scale_.y) * f,
                           initial_scale_.z + (targetScale.z - initial_scale_.z) * f});
        co_await next_frame();
        t_ = t_ + world().delta_time();
    }
    // The loop stops short of f = 1, so the end values are set here; with a duration of 0 or less
    // these lines do the whole fade-out.
    group().set_alpha(0.0f);
    t.set_local_scale(targetScale);
    // Must stay the last step, since deactivating the object ends this routine.
    game_object().set_active(false);
}

}  // namespace korvex
