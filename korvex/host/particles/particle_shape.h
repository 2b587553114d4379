#pragma once
// A collider's shape prepared for many point and segment tests in one step: its world centre, its
// axes as rows and its bounds. A particle is a point; a segment is the path it travels in a step.

#include <cmath>

#include "korvex/host/math/vector3.h"
#include "korvex/host/services/physics_queries.h"

namespace korvex {

class ParticleShape {
public:
    explicit ParticleShape(const ColliderShape& shape);

    /// Inside or on the surface. Inline: a step asks it of many particles.
    bool contains(Vector3 p) const {
        if (p.x < lo_.x || p.x > hi_.x || p.y < lo_.y || p.y > hi_.y || p.z < lo_.z || p.z > hi_.z) return false;
        switch (kind_) {
            case ShapeKind::Box: {
                const Vector3 l = to_local(p);
                return std::fabs(l.x) <= half_.x && std::fabs(l.y) <= half_.y && std::fabs(l.z) <= half_.z;
            }
            case ShapeKind::Sphere: return (p - centre_).sqr_magnitude() <= radius_ * radius_;
            case ShapeKind::Capsule: return capsule_contains(to_local(p));
        }
        return false;
    }
    /// The first point of the segment from `a` to `b` on the surface, coming from outside:
    /// `t` in [0, 1] along the segment and the unit outward normal there. A segment that starts
    /// inside does not hit (it leaves the shape).
    bool first_hit(Vector3 a, Vector3 b, float& t, Vector3& normal) const;
    /// Whether the segment's bounds overlap the shape's: a cheap test before the exact ones.
    bool may_touch(Vector3 lo, Vector3 hi) const {
        return lo.x <= hi_.x && hi.x >= lo_.x && lo.y <= hi_.y && hi.y >= lo_.y && lo.z <= hi_.z && hi.z >= lo_.z;
    }

    /// The shape's bounds: contains and first_hit are false outside them.
    Vector3 lo() const { return lo_; }
    Vector3 hi() const { return hi_; }

private:
    Vector3 to_local(Vector3 p) const {
        const Vector3 d = p - centre_;
        return {Vector3::dot(row_[0], d), Vector3::dot(row_[1], d), Vector3::dot(row_[2], d)};
    }
    /// `l` (in the shape's frame) is inside the capsule or on its surface.
    bool capsule_contains(Vector3 l) const;
    Vector3 to_world_direction(Vector3 d) const;

    ShapeKind kind_;
    Vector3 centre_;
    Vector3 row_[3];  // local axes in world space: local = (dot(row_i, p - centre))
    Vector3 half_;    // box
    float radius_ = 0.0f;
    float half_straight_ = 0.0f;  // capsule: half the length of its straight part
    int axis_ = 1;
    Vector3 lo_, hi_;
};

}  // namespace korvex
