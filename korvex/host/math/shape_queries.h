#pragma once
// Exact ray and sphere tests against the primitive shapes, in double precision and in the shape's
// own frame: the shape's centre at the origin, its axes the coordinate axes. A caller brings the
// ray or the sphere into that frame (a rotation and a translation, which keep distances) and the
// normal back out.
//
//     const auto hit = shape_queries::ray_box(origin, direction, half_extents, max_distance);
//     if (hit) point = origin + direction * hit->distance;
//
// A ray is origin + t * direction for 0 <= t <= max_distance, with a unit direction. A ray that
// starts inside a shape does not hit it; one that starts on its surface and goes in hits at 0.
// A swept sphere is a sphere whose centre moves along such a ray; unlike a ray, one that overlaps a
// shape where it starts meets it at 0. Touching counts as overlapping.

#include <optional>

namespace korvex::shape_queries {

struct Vec {
    double x = 0, y = 0, z = 0;

    constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    friend constexpr Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend constexpr double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

struct RayHit {
    /// Along the ray, from its origin.
    double distance = 0;
    /// The shape's outward unit normal at the hit point, in the shape's frame.
    Vec normal;
};

/// A box of the given half extents (0 or more) about the origin: the slab test, the normal that of
/// the face the ray enters by (at an edge or a corner, the face of the first such axis, x before y
/// before z).
std::optional<RayHit> ray_box(Vec origin, Vec direction, Vec half_extents, double max_distance);
/// A sphere of the given radius about the origin.
std::optional<RayHit> ray_sphere(Vec origin, Vec direction, double radius, double max_distance);
/// A capsule about the origin: the points within `radius` of the segment from -half_segment to
/// +half_segment along `axis` (0 = x, 1 = y, 2 = z).
std::optional<RayHit> ray_capsule(Vec origin, Vec direction, double radius, double half_segment, int axis,
                                  double max_distance);

/// A sphere of `radius` (0 or more) swept from `origin` along the unit `direction` (the zero vector:
/// it stays where it is) for up to `max_distance`: the distance at which it first touches the
/// shape and the shape's outward normal there; 0 with the normal -direction when it overlaps the
/// shape where it starts.
std::optional<RayHit> sweep_sphere_box(Vec origin, Vec direction, double radius, Vec half_extents, double max_distance);
std::optional<RayHit> sweep_sphere_sphere(Vec origin, Vec direction, double radius, double other_radius,
                                          double max_distance);
std::optional<RayHit> sweep_sphere_capsule(Vec origin, Vec direction, double radius, double capsule_radius,
                                           double half_segment, int axis, double max_distance);

/// Whether the sphere at `centre` with `radius` overlaps (or touches) the box about the origin.
bool sphere_overlaps_box(Vec centre, double radius, Vec half_extents);
/// Whether it overlaps the sphere of `other_radius` about the origin.
bool sphere_overlaps_sphere(Vec centre, double radius, double other_radius);
/// Whether it overlaps the capsule about the origin (as in ray_capsule).
bool sphere_overlaps_capsule(Vec centre, double radius, double capsule_radius, double half_segment, int axis);

/// A turned box: its centre, and the directions of its own x, y and z axes (unit, at right angles).
struct OrientedBox {
    Vec centre;
    Vec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec half_extents;
};
/// Whether the turned box overlaps (or touches) the box of `half_extents` about the origin: the
/// separating-axis test over the 15 axes of two boxes.
bool box_overlaps_box(const OrientedBox& box, Vec half_extents);
/// Whether the capsule of `radius` about the segment from `a` to `b` overlaps (or touches) the box
/// about the origin.
bool capsule_overlaps_box(Vec a, Vec b, double radius, Vec half_extents);

/// A shape's frame in the world: where its origin stands, and the world directions of its axes.
struct Frame {
    Vec centre;
    Vec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    /// The frame of a rotation (a quaternion, normalised here) about `centre`.
    static Frame of(Vec centre, double qx, double qy, double qz, double qw);
    /// A world point or direction in the frame, and a direction of the frame in the world.
    Vec point_in(Vec p) const { return direction_in(p - centre); }
    Vec direction_in(Vec d) const { return {dot(axes[0], d), dot(axes[1], d), dot(axes[2], d)}; }
    Vec direction_out(Vec d) const { return axes[0] * d.x + axes[1] * d.y + axes[2] * d.z; }
};

}  // namespace korvex::shape_queries
