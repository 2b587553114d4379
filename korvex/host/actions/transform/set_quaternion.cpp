#include "korvex/host/actions/transform/set_quaternion.h"

#include <cmath>

#include "korvex/host/scene/transform.h"

namespace korvex {

void SetQuaternion::describe(Fields& f) {
    describe_object(f, "the object to turn");
    f.add("x", x, {.required = true, .help = "x part of the quaternion"});
    f.add("y", y, {.required = true, .help = "y part of the quaternion"});
    f.add("z", z, {.required = true, .help = "z part of the quaternion"});
    f.add("w", w, {.required = true, .help = "w part of the quaternion"});
    f.add("space", space, space_type(), {.help = "world, or self (the local rotation under the parent)"});
    describe_repeat(f);
}

void SetQuaternion::apply(Transform& t, float) {
    const Quaternion q{x.value(), y.value(), z.value(), w.value()};
    const float length = std::sqrt(Quaternion::dot(q, q));
    if (!std::isfinite(length) || length < 1e-6f) {
        log_error("quaternion (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " + std::to_string(q.z) + ", " +
                  std::to_string(q.w) + ") has no direction: rotation unchanged");
        return;
    }
    const Quaternion unit{q.x / length, q.y / length, q.z / length, q.w / length};
    if (space == Space::world) t.set_rotation(unit);
    else t.set_local_rotation(unit);
}

}  // namespace korvex
