#include "korvex/spatial/lead_target.h"

#include <cmath>

#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/spatial/repeat_interval.h"

namespace korvex {

namespace {
float length(Vector3 v) { return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

/// ((T + t * W) - O), component by component.
Vector3 ahead(Vector3 target, float t, Vector3 w, Vector3 origin) {
    return {(target.x + t * w.x) - origin.x, (target.y + t * w.y) - origin.y, (target.z + t * w.z) - origin.z};
}
}  // namespace

void LeadTarget::describe(Fields& f) {
    f.add("theOrigin", theOrigin, {.required = true, .help = "the object firing the projectile"});
    f.add("theTarget", theTarget, {.required = true, .help = "the target to lead; its RigidBody gives the velocity"});
    f.add("interceptPosition", interceptPosition, {.required = true, .help = "receives the point to aim at"});
    f.add("weaponSpeed", weaponSpeed, {.help = "projectile speed in world units per second"});
    f.add("magicNumber", magicNumber, {.help = "multiplier applied to the target's velocity"});
    f.add("repeatInterval", repeatInterval,
          {.help = "0: compute once and finish; N: on entry and every N-th frame after it"});
}

void LeadTarget::on_enter() {
    warned_.clear();
    DoLeadTarget();
    if (repeatInterval.value() == 0) finish();
}

void LeadTarget::on_update() {
    // With an interval of 3, the computation on entry leaves 3 here; the next updates give 2, 1
    // and 0, and the third one computes and sets 3 again.
    repeat = count_down_frames(repeat);
    if (repeat == 0) DoLeadTarget();
}

// For an origin at 0, a target at 100 on the x axis moving at 10, speed 100 and multiplier 1, the
// flight times are 1, 1.1 and 1.11, so the result is x = 111.1. Each step measures the distance to
// where the target would be after the previous time.
Vector3 LeadTarget::intercept(Vector3 origin, Vector3 target, Vector3 velocity, float speed, float multiplier) {
    const Vector3 w{multiplier * velocity.x, multiplier * velocity.y, multiplier * velocity.z};
    const float t0 = length(target - origin) / speed;
    const float t1 = length(ahead(target, t0, w, origin)) / speed;
    const float t2 = length(ahead(target, t1, w, origin)) / speed;
    return {target.x + t2 * w.x, target.y + t2 * w.y, target.z + t2 * w.z};
}

void LeadTarget::DoLeadTarget() {
    repeat = repeatInterval.value();
    GameObject* origin = resolve(theOrigin);
    GameObject* target = theTarget.value().get();
    const float speed = weaponSpeed.value();
    const float multiplier = magicNumber.value();
    if (!target) return;
    if (!origin) {
        warn_once("theOrigin resolves to no object; the intercept point is not written");
        return;
    }
    Vector3 velocity;
    if (const RigidBody* body = target->get_component<RigidBody>()) velocity = body->velocity();
    else warn_once("target \"" + target->name() + "\" has no RigidBody; it is led as a target at rest");
    interceptPosition.set(
        intercept(origin->transform().position(), target->transform().position(), velocity, speed, multiplier));
}

void LeadTarget::warn_once(std::string text) {
    // Only the latest text is remembered: the sequence A, A, B, A logs three lines.
    if (text == warned_) return;
    log_warning(text);
    warned_ = std::move(text);
}

}  // namespace korvex
