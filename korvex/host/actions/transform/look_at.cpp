#include "korvex/host/actions/transform/look_at.h"

#include <cmath>

#include "korvex/host/scene/game_object.h"

namespace korvex {

namespace {

// The rotation that takes +z to `forward` and +y towards `up` (both finite, forward not zero).
Quaternion look_rotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    Vector3 r = Vector3::cross(up, f);
    if (r.sqr_magnitude() < 1e-12f) {
        // Up along the direction: lean towards a world axis across it instead.
        r = Vector3::cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
    }
    r = r.normalized();
    const Vector3 u = Vector3::cross(f, r);
    // Columns r, u, f of the rotation matrix, read into a quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void LookAt::describe(Fields& f) {
    describe_object(f, "the object to turn");
    f.add("target", target,
          {.help = "the object to look at; none: look at targetPosition", .required_unless = "targetPosition"});
    f.add("targetPosition", targetPosition, {.help = "the world position to look at when target is none"});
    f.add("up", up, {.help = "the direction the object's up axis leans towards"});
    describe_repeat(f);
}

void LookAt::apply(Transform& t, float) {
    Vector3 goal;
    if (!target.is_none()) {
        GameObject* g = target.value().get();
        if (!g) {
            log_error("target is not set or was destroyed: rotation unchanged");
            return;
        }
        goal = g->transform().position();
    } else {
        goal = targetPosition.value();
    }
    const Vector3 direction = goal - t.position();
    const Vector3 up_dir = up.is_none() ? Vector3::up() : up.value();
    if (!finite(direction) || !finite(up_dir) || direction.sqr_magnitude() < 1e-12f) return;
    t.set_rotation(look_rotation(direction, up_dir.sqr_magnitude() < 1e-12f ? Vector3::up() : up_dir));
}

}  // namespace korvex
