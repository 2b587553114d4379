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
// Touching counts as overlapping.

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

/// Whether the sphere at `centre` with `radius` overlaps (or touches) the box about the origin.
bool sphere_overlaps_box(Vec centre, double radius, Vec half_extents);
/// Whether it overlaps the sphere of `other_radius` about the origin.
bool sphere_overlaps_sphere(Vec centre, double radius, double other_radius);
/// Whether it overlaps the capsule about the origin (as in ray_capsule).
bool sphere_overlaps_capsule(Vec centre, double radius, double capsule_radius, double half_segment, int axis);

}  // namespace korvex::shape_queries
