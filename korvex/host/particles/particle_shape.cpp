#include "korvex/host/particles/particle_shape.h"

#include <algorithm>
#include <cmath>

#include "korvex/host/math/quaternion.h"

namespace korvex {

namespace {

// Any axis other than 0 or 1 reads z, so callers pass 0 to 2.
float component(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

/// The first t in [0, 1] where a + t * d meets the sphere from outside; false when it does not.
bool sphere_hit(Vector3 a, Vector3 d, Vector3 centre, float r, float& t) {
    // Solves |m + t * d| = r, a quadratic in t with b holding half the linear term. With a at x =
    // -3, d = (4, 0, 0) and a unit sphere at the origin, c = 8, dd = 16, b = -12 and disc = 16, so
    // hit = (12 - 4) / 16 = 0.5, which is x = -1.
    const Vector3 m = a - centre;
    const float c = Vector3::dot(m, m) - r * r;
    if (c <= 0.0f) return false;  // starts inside
    const float dd = Vector3::dot(d, d);
    // A particle that did not move has no direction, and dd is a divisor below.
    if (dd == 0.0f) return false;
    const float b = Vector3::dot(m, d);
    if (b >= 0.0f) return false;  // moving away
    const float disc = b * b - dd * c;
    if (disc < 0.0f) return false;
    // The smaller root is the entry point; the larger one is where the line leaves the sphere.
    const float hit = (-b - std::sqrt(disc)) / dd;
    if (hit < 0.0f || hit > 1.0f) return false;
    t = hit;
    return true;
}

}  // namespace

ParticleShape::ParticleShape(const ColliderShape& s)
    : kind_(s.shape.kind), half_(s.shape.half_extents), radius_(s.shape.radius), axis_(s.shape.axis) {
    const Quaternion q = s.pose.rotation;
    centre_ = s.pose.position + q * s.shape.centre;
    const Vector3 ax = q * Vector3{1, 0, 0}, ay = q * Vector3{0, 1, 0}, az = q * Vector3{0, 0, 1};
    row_[0] = ax;
    row_[1] = ay;
    row_[2] = az;
    // The height includes both round caps: height 2 and radius 0.5 leave a half-length of 0.5. A
    // height below twice the radius gives 0, and the capsule acts as a sphere.
    half_straight_ = std::max(s.shape.height * 0.5f - radius_, 0.0f);
    // World bounds: the local box's extent along each world axis.
    Vector3 extent;
    if (kind_ == ShapeKind::Box) {
        // Absolute values take the farthest corner along each world axis. A box with half extents
        // of 1, turned 45 degrees about y, reaches about 1.414 along x and z.
        extent = {std::fabs(ax.x) * half_.x + std::fabs(ay.x) * half_.y + std::fabs(az.x) * half_.z,
                  std::fabs(ax.y) * half_.x + std::fabs(ay.y) * half_.y + std::fabs(az.y) * half_.z,
                  std::fabs(ax.z) * half_.x + std::fabs(ay.z) * half_.y + std::fabs(az.z) * half_.z};
    } else if (kind_ == ShapeKind::Sphere) {
        extent = {radius_, radius_, radius_};
    } else {
        // The axis is still unchecked here, so an index outside 0 to 2 falls back to y before it
        // can read past row_; line by line the member itself is corrected only at the end.
        const Vector3 along = row_[axis_ < 0 || axis_ > 2 ? 1 : axis_] * half_straight_;
        extent = {std::fabs(along.x) + radius_, std::fabs(along.y) + radius_, std::fabs(along.z) + radius_};
    }
    lo_ = centre_ - extent;
    hi_ = centre_ + extent;
    if (axis_ < 0 || axis_ > 2) axis_ = 1;
}

bool ParticleShape::capsule_contains(Vector3 l) const {
    const float along = std::clamp(component(l, axis_), -half_straight_, half_straight_);
    Vector3 axis_point;
    (axis_ == 0 ? axis_point.x : axis_ == 1 ? axis_point.y : axis_point.z) = along;
    return (l - axis_point).sqr_magnitude() <= radius_ * radius_;
}

Vector3 ParticleShape::to_world_direction(Vector3 d) const { return row_[0] * d.x + row_[1] * d.y + row_[2] * d.z; }

// Writes t and normal only when it returns true, so a caller must not read them after a miss.
bool ParticleShape::first_hit(Vector3 a, Vector3 b, float& t, Vector3& normal) const {
    switch (kind_) {
        case ShapeKind::Sphere: {
            if (!sphere_hit(a, b - a, centre_, radius_, t)) return false;
            const Vector3 n = a + (b - a) * t - centre_;
            const float len = n.magnitude();
            normal = len > 0.0f ? n / len : Vector3{0, 1, 0};
            return true;
        }
        case ShapeKind::Box: {
            // Slabs in the box's frame; the entry is the latest of the three entering planes.
            const Vector3 la = to_local(a), lb = to_local(b);
            const Vector3 d = lb - la;
            float enter = 0.0f, leave = 1.0f;
            int enter_axis = -1;
            float enter_sign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float o = component(la, i), di = component(d, i), h = component(half_, i);
                // Parallel to this pair of faces: the division below would be by zero, and only
                // the start's position between the faces matters.
                if (di == 0.0f) {
                    if (o < -h || o > h) return false;
                    continue;
                }
                // For h = 1, o = -3 and di = 4, t0 is 0.5 and t1 is 1. Moving the other way makes
                // t0 the larger, so the two swap and the entry is through the +h face.
                float t0 = (-h - o) / di, t1 = (h - o) / di;
                float sign = -1.0f;  // entering through the -h face
                if (t0 > t1) {
                    std::swap(t0, t1);
                    sign = 1.0f;
                }
                if (t0 > enter) {
                    enter = t0;
                    enter_axis = i;
                    enter_sign = sign;
                }
                leave = std::min(leave, t1);
                // The slabs must overlap in time. As leave starts at 1, a box beyond the segment's
                // end is also rejected here.
                if (enter > leave) return false;
            }
            if (enter_axis < 0) return false;  // starts inside (or on the surface)
            t = enter;
            Vector3 n;
            (enter_axis == 0 ? n.x : enter_axis == 1 ? n.y : n.z) = enter_sign;
            normal = to_world_direction(n);
            return true;
        }
        case ShapeKind::Capsule: {
            // Without this test, a start between the caps would count as hitting a cap from within
            // the capsule.
            if (contains(a)) return false;
            const Vector3 la = to_local(a), d = to_local(b) - la;
            const auto across = [&](Vector3 v, float& u, float& w) {
                u = axis_ == 0 ? v.y : v.x;
                w = axis_ == 2 ? v.y : v.z;
            };
            // Above any valid fraction, so a value still over 1 at the end means no hit.
            float best = 2.0f;
            Vector3 best_normal;
            // The side: a cylinder about the axis, between the caps.
            float ou, ow, du, dw;
            across(la, ou, ow);
            across(d, du, dw);
            const float qa = du * du + dw * dw;
            // Zero when the segment runs along the axis; then only the caps can be entered.
            if (qa > 0.0f) {
                const float qb = ou * du + ow * dw, qc = ou * ou + ow * ow - radius_ * radius_;
                const float disc = qb * qb - qa * qc;
                if (qc > 0.0f && qb < 0.0f && disc >= 0.0f) {
                    const float hit = (-qb - std::sqrt(disc)) / qa;
                    const float along = component(la, axis_) + component(d, axis_) * hit;
                    // The quadratic describes an endless cylinder, so hits beyond the straight
                    // part are left to the caps.
                    if (hit >= 0.0f && hit <= 1.0f && std::fabs(along) <= half_straight_) {
                        best = hit;
                        Vector3 p = la + d * hit;
                        (axis_ == 0 ? p.x : axis_ == 1 ? p.y : p.z) = 0.0f;
                        best_normal = p;
                    }
                }
            }
            // The caps: spheres at both ends of the straight part.
            for (const float end : {-half_straight_, half_straight_}) {
                Vector3 c;
                (axis_ == 0 ? c.x : axis_ == 1 ? c.y : c.z) = end;
                float hit;
                if (sphere_hit(la, d, c, radius_, hit) && hit < best) {
                    best = hit;
                    best_normal = la + d * hit - c;
                }
            }
            if (best > 1.0f) return false;
            t = best;
            const float len = best_normal.magnitude();
            normal = to_world_direction(len > 0.0f ? best_normal / len : Vector3{0, 1, 0});
            return true;
        }
    }
    return false;
}

}  // namespace korvex
