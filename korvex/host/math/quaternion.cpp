#include "korvex/host/math/quaternion.h"

#include <cmath>
#include <numbers>

namespace korvex {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrap_degrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Quaternion Quaternion::angle_axis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    const float half = degrees * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(Vector3 degrees) {
    const Quaternion qx = angle_axis(degrees.x, Vector3::right());
    const Quaternion qy = angle_axis(degrees.y, Vector3::up());
    const Quaternion qz = angle_axis(degrees.z, Vector3::forward());
    return qy * qx * qz;
}

Vector3 Quaternion::euler_angles() const {
    // Inverse of qY * qX * qZ: read the rotation matrix entries that isolate each angle.
    const float sin_x = 2.0f * (w * x - y * z);
    float ax, ay, az;
    if (std::fabs(sin_x) >= 0.99999f) {
        // Gimbal lock: fold Z into Y.
        ax = std::copysign(std::numbers::pi_v<float> / 2.0f, sin_x);
        ay = 2.0f * std::atan2(y, w);
        az = 0.0f;
    } else {
        ax = std::asin(sin_x);
        ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    }
    return {wrap_degrees(ax * kRadToDeg), wrap_degrees(ay * kRadToDeg), wrap_degrees(az * kRadToDeg)};
}

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::cross(u, t);
}

}  // namespace korvex
