// Ray casts and sphere overlaps against turned and scaled boxes, spheres and capsules, checked
// against a model of each shape as a signed distance in double: a hit must lie on the surface, be
// the first point of the ray inside it, and carry the surface's normal; a sphere overlaps exactly
// when its centre lies within its radius of the shape. Faces, edges and corners are aimed at, and
// points just inside and just outside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
    double& operator[](int a) { return a == 0 ? x : a == 1 ? y : z; }
    double operator[](int a) const { return a == 0 ? x : a == 1 ? y : z; }
    friend D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend D3 operator*(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    double length() const { return std::sqrt(dot(*this, *this)); }
};
D3 d3(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 f3(D3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

enum class ShapeType { Box, Sphere, Capsule };

/// One collider alone in a world, and its shape in world units as the model sees it.
struct Shape {
    ShapeType kind;
    std::unique_ptr<World> world;
    D3 centre;
    D3 axes[3];                           // world directions of the shape's own axes
    D3 half;                              // box
    double radius = 0, half_segment = 0;  // sphere, capsule
    int axis = 1;

    D3 to_local(D3 p) const {
        const D3 d = p - centre;
        return {dot(axes[0], d), dot(axes[1], d), dot(axes[2], d)};
    }
    D3 to_world(D3 local) const { return centre + axes[0] * local.x + axes[1] * local.y + axes[2] * local.z; }
    /// Signed distance of a world point: negative inside.
    double distance(D3 p) const {
        D3 l = to_local(p);
        switch (kind) {
            case ShapeType::Box: {
                D3 q{std::fabs(l.x) - half.x, std::fabs(l.y) - half.y, std::fabs(l.z) - half.z};
                const D3 out{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
                return out.length() + std::min(std::max({q.x, q.y, q.z}), 0.0);
            }
            case ShapeType::Sphere: return l.length() - radius;
            case ShapeType::Capsule: l[axis] -= std::clamp(l[axis], -half_segment, half_segment); return l.length() - radius;
        }
        return 0;
    }
    /// The outward normal at a surface point, by central differences.
    D3 gradient(D3 p) const {
        const double h = 1e-7;
        D3 g;
        for (int a = 0; a < 3; ++a) {
            D3 lo = p, hi = p;
            lo[a] -= h;
            hi[a] += h;
            g[a] = (distance(hi) - distance(lo)) / (2 * h);
        }
        return g * (1.0 / g.length());
    }
};

/// A collider of `kind` on an object placed, turned and scaled at random, with a random centre.
Shape make_shape(ShapeType kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-5, 5), angle(0, 360), scale(0.4f, 2.5f), size(0.3f, 2.0f),
        offset(-0.5f, 0.5f);
    Shape s;
    s.kind = kind;
    s.world = std::make_unique<World>(host_registry());
    GameObject& g = s.world->scene().create("Shape");
    g.transform().set_position({pos(rng), pos(rng), pos(rng)});
    g.transform().set_rotation(Quaternion::euler({angle(rng), angle(rng), angle(rng)}));
    const Vector3 k{scale(rng), scale(rng), scale(rng)};
    g.transform().set_local_scale(k);
    const Vector3 c{offset(rng), offset(rng), offset(rng)};
    const Vector3 ws = g.transform().lossy_scale();
    switch (kind) {
        case ShapeType::Box: {
            auto& box = g.add_component<BoxCollider>();
            const Vector3 edges{size(rng), size(rng), size(rng)};
            box.set_size(edges);
            box.set_centre(c);
            s.half = {0.5 * edges.x * ws.x, 0.5 * edges.y * ws.y, 0.5 * edges.z * ws.z};
            break;
        }
        case ShapeType::Sphere: {
            auto& sphere = g.add_component<SphereCollider>();
            const float r = size(rng) * 0.5f;
            sphere.set_radius(r);
            sphere.set_centre(c);
            s.radius = r * std::max({ws.x, ws.y, ws.z});
            break;
        }
        case ShapeType::Capsule: {
            auto& capsule = g.add_component<CapsuleCollider>();
            const float r = size(rng) * 0.4f, height = 2 * r + size(rng) * 2;
            s.axis = static_cast<int>(rng() % 3);
            capsule.set_axis(s.axis);
            capsule.set_radius(r);
            capsule.set_height(height);
            capsule.set_centre(c);
            const double along = s.axis == 0 ? ws.x : s.axis == 1 ? ws.y : ws.z;
            const double across = s.axis == 0   ? std::max(ws.y, ws.z)
                                  : s.axis == 1 ? std::max(ws.x, ws.z)
                                                : std::max(ws.x, ws.y);
            s.radius = r * across;
            s.half_segment = std::max(0.5 * height * along - s.radius, 0.0);
            break;
        }
    }
    const Quaternion q = g.transform().rotation().normalized();
    for (int a = 0; a < 3; ++a) {
        Vector3 e;
        (a == 0 ? e.x : a == 1 ? e.y : e.z) = 1;
        s.axes[a] = d3(q * e);
    }
    s.centre = d3(g.transform().position()) + s.axes[0] * (c.x * ws.x) + s.axes[1] * (c.y * ws.y) + s.axes[2] * (c.z * ws.z);
    return s;
}

/// Surface points worth aiming at, in the shape's frame: face middles and random face points, edges
/// and corners, each exactly, a little inside and a little outside.
std::vector<D3> targets(const Shape& s, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<D3> local;
    const double nudges[] = {0, -1e-2, -1e-3, 1e-3, 2e-2};
    if (s.kind == ShapeType::Box) {
        for (const double n : nudges)
            for (int i = 0; i < 6; ++i) {
                // A corner, a point on an edge and one on a face, each pushed out (or in) by n.
                D3 corner{s.half.x + n, s.half.y + n, s.half.z + n}, edge = corner, face = corner;
                for (int a = 0; a < 3; ++a)
                    if (unit(rng) < 0) corner[a] = -corner[a], edge[a] = -edge[a], face[a] = -face[a];
                const int keep = static_cast<int>(rng() % 3);
                edge[keep] = s.half[keep] * unit(rng);
                for (int a = 0; a < 3; ++a)
                    if (a != keep) face[a] = s.half[a] * unit(rng);
                local.insert(local.end(), {corner, edge, face});
            }
    } else {
        for (const double n : nudges)
            for (int i = 0; i < 12; ++i) {
                D3 d{unit(rng), unit(rng), unit(rng)};
                d = d * (1.0 / d.length());
                D3 p = d * (s.radius + n);
                if (s.kind == ShapeType::Capsule) p[s.axis] += s.half_segment * unit(rng);
                local.push_back(p);
            }
    }
    std::vector<D3> world;
    for (const D3& p : local) world.push_back(s.to_world(p));
    return world;
}

/// The smallest signed distance along origin + t * direction for t in [0, length]: the distance is
/// convex along a line, so a golden-section search finds it.
double closest_along(const Shape& s, D3 o, D3 d, double length, double& at) {
    double lo = 0, hi = length;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 200; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (s.distance(o + d * a) < s.distance(o + d * b)) hi = b;
        else lo = a;
    }
    at = (lo + hi) / 2;
    return s.distance(o + d * at);
}

TEST(ExactQueries, RaysHitTurnedAndScaledShapesExactlyAtFacesEdgesAndCorners) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(-1, 1);
    int hits = 0, misses = 0;
    for (int round = 0; round < 30; ++round) {
        for (const ShapeType kind : {ShapeType::Box, ShapeType::Sphere, ShapeType::Capsule}) {
            const Shape s = make_shape(kind, rng);
            for (const D3& target : targets(s, rng)) {
                D3 d{unit(rng), unit(rng), unit(rng)};
                d = d * (1.0 / d.length());
                const Vector3 origin = f3(target - d * 25.0), direction = f3(d);
                SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " round " + std::to_string(round));
                // The model works on the float ray that the query gets.
                const D3 o = d3(origin), dir = d3(direction) * (1.0 / d3(direction).length());
                if (s.distance(o) <= 1e-3) continue;  // a ray from inside or on the surface: not this table's case
                double at = 0;
                const double closest = closest_along(s, o, dir, 100.0, at);
                const RaycastHit hit = s.world->physics().raycast(Ray{origin, direction}, 100.0f, -1);
                if (std::fabs(closest) < 1e-5) continue;  // grazing: either answer is right in float
                if (closest > 0) {
                    EXPECT_FALSE(hit.has_collider()) << "misses by " << closest;
                    ++misses;
                    continue;
                }
                ASSERT_TRUE(hit.has_collider()) << "enters by " << -closest;
                ++hits;
                // The first point inside, by bisection between the outside origin and the deepest point.
                double out = 0, in = at;
                for (int i = 0; i < 200; ++i) {
                    const double mid = (out + in) / 2;
                    (s.distance(o + dir * mid) > 0 ? out : in) = mid;
                }
                const double t = (out + in) / 2;
                const D3 expected = o + dir * t;
                const double tolerance = 2e-5 * (1 + t);
                EXPECT_NEAR(hit.distance, t, tolerance);
                EXPECT_NEAR(hit.point.x, expected.x, tolerance);
                EXPECT_NEAR(hit.point.y, expected.y, tolerance);
                EXPECT_NEAR(hit.point.z, expected.z, tolerance);
                EXPECT_NEAR(s.distance(d3(hit.point)), 0.0, tolerance);
                EXPECT_NEAR(d3(hit.normal).length(), 1.0, 1e-6);
                if (kind == ShapeType::Box) {
                    // At an edge or a corner the normal is that of one of the faces met there.
                    const D3 n = s.to_local(d3(hit.normal) + s.centre), p = s.to_local(d3(hit.point));
                    int face = 0;
                    for (int a = 1; a < 3; ++a)
                        if (std::fabs(n[a]) > std::fabs(n[face])) face = a;
                    EXPECT_NEAR(std::fabs(n[face]), 1.0, 1e-5);
                    EXPECT_NEAR(p[face], std::copysign(s.half[face], n[face]), tolerance);
                } else {
                    const D3 g = s.gradient(expected);
                    EXPECT_NEAR(dot(d3(hit.normal), g), 1.0, 1e-5);
                }
                EXPECT_LT(dot(d3(hit.normal), dir), 0.0);  // facing the ray
            }
        }
    }
    // The table reaches both answers, and plenty of each.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST(ExactQueries, SpheresOverlapExactlyWhenTheyTouchFacesEdgesAndCorners) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> unit(-1, 1), radius(0.01, 1.0);
    int found = 0, apart = 0;
    for (int round = 0; round < 30; ++round) {
        for (const ShapeType kind : {ShapeType::Box, ShapeType::Sphere, ShapeType::Capsule}) {
            const Shape s = make_shape(kind, rng);
            for (const D3& target : targets(s, rng)) {
                // A sphere whose surface reaches to the target from outside the shape, along the normal
                // there: the target's nudge decides whether it overlaps.
                const double r = radius(rng);
                const D3 centre = target + s.gradient(target) * r;
                const double gap = s.distance(d3(f3(centre))) - r;
                std::vector<ColliderRef> out;
                s.world->physics().overlap_sphere(f3(centre), static_cast<float>(r), -1, out);
                if (std::fabs(gap) < 1e-5) continue;  // touching to within float: either answer is right
                SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " gap " + std::to_string(gap));
                EXPECT_EQ(out.size(), gap < 0 ? 1u : 0u);
                (gap < 0 ? found : apart) += 1;
            }
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_GT(apart, 300);
}

TEST(ExactQueries, TheCasesThatWereOffByTheMargin) {
    World world(host_registry());
    GameObject& box = world.scene().create("Box");
    box.add_component<BoxCollider>().set_size({2, 2, 2});
    GameObject& ball = world.scene().create("Ball");
    ball.transform().set_position({10, 0, 0});
    ball.add_component<SphereCollider>().set_radius(1.5f);
    PhysicsQueries& physics = world.physics();

    // A ray 1 cm inside an edge of a 2 x 2 x 2 box meets its face exactly.
    RaycastHit hit = physics.raycast(Ray{{0.99f, 0.99f, -5}, {0, 0, 1}}, 100, -1);
    ASSERT_TRUE(hit.has_collider());
    EXPECT_EQ(hit.point, (Vector3{0.99f, 0.99f, -1}));
    EXPECT_EQ(hit.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(hit.distance, 4.0f);
    // A sphere: the point on it, the normal the radius through it.
    hit = physics.raycast(Ray{{10.9f, 0, -5}, {0, 0, 1}}, 100, -1);
    ASSERT_TRUE(hit.has_collider());
    const double z = -std::sqrt(1.5 * 1.5 - 0.9 * 0.9);
    EXPECT_NEAR(hit.point.z, z, 1e-6);
    EXPECT_NEAR(hit.distance, 5 + z, 1e-6);
    EXPECT_NEAR(hit.normal.x, 0.9 / 1.5, 1e-6);
    EXPECT_NEAR(hit.normal.z, z / 1.5, 1e-6);

    // Overlaps of 2 cm at a corner and 1 cm at an edge are found; 1 mm apart is not.
    struct Case {
        Vector3 centre;
        float radius;
        bool overlaps;
    };
    const float diagonal = 0.5f / std::sqrt(3.0f);
    const Case cases[] = {
        {{1 + diagonal, 1 + diagonal, 1 + diagonal}, 0.52f, true},
        {{1 + diagonal, 1 + diagonal, 1 + diagonal}, 0.499f, false},
        {{1.3f, 1.3f, 0}, 0.3f * std::sqrt(2.0f) + 0.01f, true},
        {{1.3f, 1.3f, 0}, 0.3f * std::sqrt(2.0f) - 0.001f, false},
        {{1.5f, 0, 0}, 0.5f, true},  // touching a face counts
    };
    for (const Case& c : cases) {
        std::vector<ColliderRef> out;
        physics.overlap_sphere(c.centre, c.radius, -1, out);
        EXPECT_EQ(out.size(), c.overlaps ? 1u : 0u) << c.centre.x << " " << c.radius;
    }
}

}  // namespace
}  // namespace korvex::test
