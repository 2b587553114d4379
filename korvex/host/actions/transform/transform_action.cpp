#include "korvex/host/actions/transform/transform_action.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/world_settings.h"

namespace korvex {

const EnumType& TransformAction::hook_type() {
    static const EnumType type{"TransformHook", {{"update", 0}, {"fixedStep", 1}, {"lateUpdate", 2}}};
    return type;
}

const EnumType& TransformAction::space_type() {
    static const EnumType type{"TransformSpace", {{"world", 0}, {"self", 1}}};
    return type;
}

void TransformAction::describe_object(Fields& f, std::string_view help) {
    f.add("gameObject", gameObject, {.required = true, .help = help});
}

void TransformAction::describe_repeat(Fields& f, bool with_every_frame) {
    if (with_every_frame)
        f.add("everyFrame", everyFrame, {.help = "run in every call of the hook instead of once on entry"});
    f.add("hook", hook, hook_type(),
          {.help = with_every_frame ? "with everyFrame: update (each frame), fixedStep (each fixed step) or "
                                      "lateUpdate (each frame, after every update)"
                                    : "update (each frame), fixedStep (each fixed step) or lateUpdate (each frame, "
                                      "after every update)"});
}

void TransformAction::store(Vector3 v, VectorParam& vector, FloatParam& x, FloatParam& y, FloatParam& z) {
    if (!vector.is_none()) vector.set(v);
    if (!x.is_none()) x.set(v.x);
    if (!y.is_none()) y.set(v.y);
    if (!z.is_none()) z.set(v.z);
}

void TransformAction::on_preprocess() {
    if (!everyFrame) return;
    if (hook == Hook::fixedStep) request_fixed_step();
    if (hook == Hook::lateUpdate) request_late_update();
}

void TransformAction::on_enter() {
    missing_logged_ = false;
    if (everyFrame) return;
    // Finished first: the run may send an event whose transition enters this same state again.
    finish();
    run(world().delta_time());
}

void TransformAction::on_update() {
    if (everyFrame && hook == Hook::update) run(world().delta_time());
}

void TransformAction::on_fixed_step() {
    if (everyFrame && hook == Hook::fixedStep) run(world().settings().fixed_delta_time);
}

void TransformAction::on_late_update() {
    if (everyFrame && hook == Hook::lateUpdate) run(world().delta_time());
}

void TransformAction::run(float step) {
    GameObject* g = resolve(gameObject);
    if (!g) {
        // Said once per entry: a repeating action would otherwise fill the log every frame.
        if (!missing_logged_) log_error("game object is not set or was destroyed: nothing done");
        missing_logged_ = true;
        return;
    }
    apply(g->transform(), step);
}

}  // namespace korvex
