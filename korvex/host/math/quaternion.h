#pragma once
// Unit quaternion for rotations.
//
// Convention: left-handed coordinates, Y up, Z forward; positive angles turn clockwise when looking
// along the axis towards the origin. Euler angles are in degrees and are applied about Z first,
// then X, then Y (q = qY * qX * qZ).

#include "korvex/host/math/vector3.h"

namespace korvex {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    /// Rotation from Euler angles in degrees (Z, then X, then Y).
    static Quaternion euler(Vector3 degrees);
    /// Rotation of `degrees` about `axis` (need not be unit length).
    static Quaternion angle_axis(float degrees, Vector3 axis);
    /// Euler angles in degrees, each in [0, 360).
    Vector3 euler_angles() const;

    Quaternion inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const;

    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    /// Rotates a vector.
    friend Vector3 operator*(Quaternion q, Vector3 v);
    friend constexpr bool operator==(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    static constexpr float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

}  // namespace korvex
