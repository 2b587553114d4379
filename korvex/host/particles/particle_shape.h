#pragma once
// A collider's shape prepared for many point and segment tests in one step: its world centre, its
// axes as rows and its bounds. A particle is a point; a segment is the path it travels in a step.

#include "korvex/host/math/vector3.h"
#include "korvex/host/services/physics_queries.h"

namespace korvex {

class ParticleShape {
public:
    explicit ParticleShape(const ColliderShape& shape);

    /// Inside or on the surface.
    bool contains(Vector3 p) const;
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
    Vector3 to_local(Vector3 p) const;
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
