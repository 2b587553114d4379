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

namespace {

std::optional<RayHit> nearer(std::optional<RayHit> best, std::optional<RayHit> hit) {
    return hit && (!best || hit->distance < best->distance) ? hit : best;
}

}  // namespace

std::optional<RayHit> sweep_sphere_box(Vec origin, Vec direction, double radius, Vec half_extents, double max_distance) {
    if (sphere_overlaps_box(origin, radius, half_extents)) return RayHit{0, direction * -1.0};
    // The points within `radius` of the box: three boxes each grown by the radius along one axis,
    // and a capsule about each of the twelve edges. The sphere first touches the box where its
    // centre first enters one of them; it starts outside all of them.
    std::optional<RayHit> best;
    for (int a = 0; a < 3; ++a) {
        Vec grown = half_extents;
        grown[a] += radius;
        best = nearer(best, ray_box(origin, direction, grown, max_distance));
    }
    if (radius == 0) return best;
    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        for (const double su : {-1.0, 1.0})
            for (const double sv : {-1.0, 1.0}) {
                Vec edge;
                edge[u] = su * half_extents[u];
                edge[v] = sv * half_extents[v];
                best = nearer(best, ray_capsule(origin - edge, direction, radius, half_extents[a], a, max_distance));
            }
    }
    // Where two parts meet (a sphere grazing an edge) the part found first may hold a face's
    // normal; the normal of the grown box is the way from its nearest point of the box.
    if (best) {
        const Vec centre = origin + direction * best->distance;
        Vec out;
        for (int a = 0; a < 3; ++a) out[a] = centre[a] - std::clamp(centre[a], -half_extents[a], half_extents[a]);
        best->normal = unit(out, best->normal);
    }
    return best;
}

std::optional<RayHit> sweep_sphere_sphere(Vec origin, Vec direction, double radius, double other_radius,
                                          double max_distance) {
    if (sphere_overlaps_sphere(origin, radius, other_radius)) return RayHit{0, direction * -1.0};
    return ray_sphere(origin, direction, radius + other_radius, max_distance);
}

std::optional<RayHit> sweep_sphere_capsule(Vec origin, Vec direction, double radius, double capsule_radius,
                                           double half_segment, int axis, double max_distance) {
    if (sphere_overlaps_capsule(origin, radius, capsule_radius, half_segment, axis)) return RayHit{0, direction * -1.0};
    return ray_capsule(origin, direction, radius + capsule_radius, half_segment, axis, max_distance);
}

bool box_overlaps_box(const OrientedBox& box, Vec half_extents) {
    // r[i][j]: the other box's axis j along axis i of this one. The small term keeps the cross
    // axes of (nearly) parallel edges, whose products vanish, from separating by rounding.
    constexpr double kSlack = 1e-12;
    double r[3][3], abs_r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = box.axes[j][i];
            abs_r[i][j] = std::fabs(r[i][j]) + kSlack;
        }
    const Vec& a = half_extents;
    const Vec& b = box.half_extents;
    const Vec t = box.centre;
    for (int i = 0; i < 3; ++i) {
        const double reach = a[i] + b[0] * abs_r[i][0] + b[1] * abs_r[i][1] + b[2] * abs_r[i][2];
        if (std::fabs(t[i]) > reach) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const double reach = a[0] * abs_r[0][j] + a[1] * abs_r[1][j] + a[2] * abs_r[2][j] + b[j];
        if (std::fabs(dot(t, box.axes[j])) > reach) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis e_i x B_j.
            const double distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const double reach = a[i1] * abs_r[i2][j] + a[i2] * abs_r[i1][j] + b[j1] * abs_r[i][j2] + b[j2] * abs_r[i][j1];
            if (distance > reach) return false;
        }
    }
    return true;
}

bool capsule_overlaps_box(Vec a, Vec b, double radius, Vec half_extents) {
    // The capsule is the sphere swept from one end to the other.
    const Vec along = b - a;
    const double length = std::sqrt(dot(along, along));
    const Vec direction = length > 0 ? along * (1.0 / length) : Vec{};
    return sweep_sphere_box(a, direction, radius, half_extents, length).has_value();
}

Frame Frame::of(Vec centre, double qx, double qy, double qz, double qw) {
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n > 0) qx /= n, qy /= n, qz /= n, qw /= n;
    else qw = 1;
    Frame f;
    f.centre = centre;
    f.axes[0] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)};
    f.axes[1] = {2 * (qx * qy - qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qw * qx)};
    f.axes[2] = {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)};
    return f;
}

}  // namespace korvex::shape_queries
