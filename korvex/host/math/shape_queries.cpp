#include "korvex/host/math/shape_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvex::shape_queries {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// `v` scaled to unit length; `fallback` when it has none.
Vec unit(Vec v, Vec fallback) {
    const double length = std::sqrt(dot(v, v));
    return length > 0 ? v * (1.0 / length) : fallback;
}

/// The squared distance from `p` to the segment from -half_segment to +half_segment along `axis`.
double squared_distance_to_segment(Vec p, double half_segment, int axis) {
    Vec d = p;
    d[axis] = p[axis] - std::clamp(p[axis], -half_segment, half_segment);
    return dot(d, d);
}

}  // namespace

std::optional<RayHit> ray_box(Vec origin, Vec direction, Vec half_extents, double max_distance) {
    double enter = -kInfinity, leave = kInfinity;
    int enter_axis = -1;
    for (int a = 0; a < 3; ++a) {
        const double o = origin[a], d = direction[a], h = half_extents[a];
        if (d == 0) {
            // Parallel to this slab: inside it for the whole ray, or never.
            if (o < -h || o > h) return std::nullopt;
            continue;
        }
        const double t1 = (-h - o) / d, t2 = (h - o) / d;
        const double near = std::min(t1, t2), far = std::max(t1, t2);
        if (near > enter) {
            enter = near;
            enter_axis = a;
        }
        leave = std::min(leave, far);
        if (enter > leave) return std::nullopt;
    }
    // No entering face (the ray lies in every slab), or the origin inside the box or past it.
    if (enter_axis < 0 || enter < 0 || enter > max_distance) return std::nullopt;
    RayHit hit;
    hit.distance = enter;
    hit.normal[enter_axis] = direction[enter_axis] > 0 ? -1.0 : 1.0;
    return hit;
}

std::optional<RayHit> ray_sphere(Vec origin, Vec direction, double radius, double max_distance) {
    const double r2 = radius * radius;
    if (dot(origin, origin) < r2) return std::nullopt;  // starts inside
    const double b = dot(origin, direction);
    if (b > 0) return std::nullopt;  // outside and going away
    // The squared distance of the line from the centre, taken from the closest point itself: the
    // difference b^2 - (|o|^2 - r^2) would cancel away the precision of a far origin.
    const Vec closest = origin - direction * b;
    const double gap = r2 - dot(closest, closest);
    if (gap < 0) return std::nullopt;
    const double t = -b - std::sqrt(gap);
    if (t < 0 || t > max_distance) return std::nullopt;
    const Vec point = origin + direction * t;
    return RayHit{t, unit(point, direction * -1.0)};
}

std::optional<RayHit> ray_capsule(Vec origin, Vec direction, double radius, double half_segment, int axis,
                                  double max_distance) {
    const double r2 = radius * radius;
    if (squared_distance_to_segment(origin, half_segment, axis) < r2) return std::nullopt;  // starts inside
    double best = kInfinity;
    // The side: the infinite cylinder about the axis, where the hit lies between the two ends.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double a = direction[u] * direction[u] + direction[v] * direction[v];
    if (a > 0) {
        const double b = origin[u] * direction[u] + origin[v] * direction[v];
        const double k = b / a;
        const double cu = origin[u] - direction[u] * k, cv = origin[v] - direction[v] * k;
        const double gap = r2 - (cu * cu + cv * cv);
        if (gap >= 0) {
            const double t = (-b - std::sqrt(a * gap)) / a;
            const double along = origin[axis] + direction[axis] * t;
            if (t >= 0 && along >= -half_segment && along <= half_segment) best = t;
        }
    }
    // The two caps: whole spheres, since where a cap's sphere is entered inside the side's span the
    // side was entered first.
    for (const double end : {-half_segment, half_segment}) {
        Vec centred = origin;
        centred[axis] -= end;
        if (const auto hit = ray_sphere(centred, direction, radius, max_distance)) best = std::min(best, hit->distance);
    }
    if (!(best <= max_distance)) return std::nullopt;
    // The normal points from the nearest point of the segment to the hit point.
    Vec normal = origin + direction * best;
    normal[axis] -= std::clamp(normal[axis], -half_segment, half_segment);
    return RayHit{best, unit(normal, direction * -1.0)};
}

bool sphere_overlaps_box(Vec centre, double radius, Vec half_extents) {
    Vec outside;
    for (int a = 0; a < 3; ++a) outside[a] = centre[a] - std::clamp(centre[a], -half_extents[a], half_extents[a]);
    return dot(outside, outside) <= radius * radius;
}

bool sphere_overlaps_sphere(Vec centre, double radius, double other_radius) {
    const double reach = radius + other_radius;
    return dot(centre, centre) <= reach * reach;
}

bool sphere_overlaps_capsule(Vec centre, double radius, double capsule_radius, double half_segment, int axis) {
    const double reach = radius + capsule_radius;
    return squared_distance_to_segment(centre, half_segment, axis) <= reach * reach;
}

}  // namespace korvex::shape_queries
