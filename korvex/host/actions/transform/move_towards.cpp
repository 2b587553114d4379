#include "korvex/host/actions/transform/move_towards.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void MoveTowards::describe(Fields& f) {
    describe_object(f, "the object to move");
    f.add("target", target,
          {.help = "the object to move to; none: move to targetPosition", .required_unless = "targetPosition"});
    f.add("targetPosition", targetPosition, {.help = "the world position to move to when target is none"});
    f.add("speed", speed, {.required = true, .help = "world units per second", .min = 0.0});
    f.add("finishDistance", finishDistance, {.help = "arrived once this close (world units)", .min = 0.0});
    f.add("arriveEvent", arriveEvent, {.help = "sent on arrival, before the action finishes"});
    describe_repeat(f, false);
}

void MoveTowards::apply(Transform& t, float step) {
    Vector3 goal;
    if (!target.is_none()) {
        GameObject* g = target.value().get();
        if (!g) {
            log_error("target is not set or was destroyed: stopped");
            finish();
            return;
        }
        goal = g->transform().position();
    } else {
        goal = targetPosition.value();
    }
    const Vector3 here = t.position();
    const Vector3 to_goal = goal - here;
    const float distance = to_goal.magnitude();
    const float move = speed.value() * step;
    const float near = finishDistance.value();
    if (distance <= near || (move > 0.0f && distance <= move)) {
        t.set_position(goal);
        finish();
        send_event(arriveEvent);
        return;
    }
    // Stands still on a speed of 0 or less, or on a distance that is not a number.
    if (move > 0.0f && distance > 0.0f) t.set_position(here + to_goal * (move / distance));
}

}  // namespace korvex
