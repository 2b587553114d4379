// The swept-sphere and box tests of shape_queries against each shape, at the edges where a
// rounding or a missed region would give a wrong answer: grazing contact, just outside, a start
// inside, a radius of 0 and a sweep of length 0.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "korvex/host/math/shape_queries.h"

namespace korvex::shape_queries {
namespace {

constexpr Vec kX{1, 0, 0};

TEST(ShapeQueriesTest, SweptSphereMeetsEachShapeAtItsFirstTouch) {
    const Vec box{1, 1, 1};
    // A capsule of radius 0.5 whose caps' centres are 1 from its middle along y.
    const auto capsule = [](Vec o, Vec d, double r, double reach) {
        return sweep_sphere_capsule(o, d, r, 0.5, 1.0, 1, reach);
    };
    const auto sphere = [](Vec o, Vec d, double r, double reach) { return sweep_sphere_sphere(o, d, r, 1.0, reach); };
    const auto cube = [&](Vec o, Vec d, double r, double reach) { return sweep_sphere_box(o, d, r, box, reach); };
    using Sweep = std::function<std::optional<RayHit>(Vec, Vec, double, double)>;
    struct Case {
        const char* name;
        Sweep sweep;
        Vec origin;
        Vec direction;
        double radius;
        double reach;
        std::optional<double> distance;  // nothing: no touch
        Vec normal;
    };
    const double corner = 4.0 - std::sqrt(0.25 - 0.18);  // a centre 0.3 off both faces meets the edge's end
    const Case cases[] = {
        {"box face", cube, {-5, 0, 0}, kX, 0.5, 10, 3.5, {-1, 0, 0}},
        {"box grazed along its top face", cube, {-5, 1.5, 0}, kX, 0.5, 10, 4.0, {0, 1, 0}},
        {"box passed just above", cube, {-5, 1.5001, 0}, kX, 0.5, 10, std::nullopt, {}},
        {"box edge's end", cube, {-5, 1.3, 1.3}, kX, 0.5, 10, corner, {-0.52915, 0.6, 0.6}},
        {"box reached at the sweep's end", cube, {-5, 0, 0}, kX, 0.5, 3.5, 3.5, {-1, 0, 0}},
        {"box short of the sweep's end", cube, {-5, 0, 0}, kX, 0.5, 3.4999, std::nullopt, {}},
        {"box with radius 0 is a ray", cube, {-5, 0, 0}, kX, 0.0, 10, 4.0, {-1, 0, 0}},
        {"box overlapped at the start", cube, {0.5, 0, 0}, kX, 0.5, 10, 0.0, {-1, 0, 0}},
        {"box touched at the start, no sweep", cube, {-1.5, 0, 0}, kX, 0.5, 0, 0.0, {-1, 0, 0}},
        {"box apart at the start, no sweep", cube, {-1.5001, 0, 0}, kX, 0.5, 0, std::nullopt, {}},
        {"box, zero direction, apart", cube, {-3, 0, 0}, {}, 0.5, 10, std::nullopt, {}},
        {"box behind the sweep", cube, {5, 0, 0}, kX, 0.5, 10, std::nullopt, {}},
        {"sphere head on", sphere, {-5, 0, 0}, kX, 0.5, 10, 3.5, {-1, 0, 0}},
        {"sphere grazed", sphere, {-5, 1.5, 0}, kX, 0.5, 10, 5.0, {0, 1, 0}},
        {"sphere passed just apart", sphere, {-5, 1.5001, 0}, kX, 0.5, 10, std::nullopt, {}},
        {"sphere with radius 0", sphere, {-5, 0, 0}, kX, 0.0, 10, 4.0, {-1, 0, 0}},
        {"sphere overlapped at the start", sphere, {0, 1.2, 0}, kX, 0.5, 10, 0.0, {-1, 0, 0}},
        {"capsule side", capsule, {-5, 0, 0}, kX, 0.5, 10, 4.0, {-1, 0, 0}},
        {"capsule cap", capsule, {-5, 1.9, 0}, kX, 0.5, 10, 5.0 - std::sqrt(1.0 - 0.81), {-0.43589, 0.9, 0}},
        {"capsule cap grazed", capsule, {-5, 2.0, 0}, kX, 0.5, 10, 5.0, {0, 1, 0}},
        {"capsule cap passed just above", capsule, {-5, 2.0001, 0}, kX, 0.5, 10, std::nullopt, {}},
        {"capsule down its axis", capsule, {0, 5, 0}, {0, -1, 0}, 0.5, 10, 3.0, {0, 1, 0}},
        {"capsule overlapped at the start", capsule, {0.9, -1.2, 0}, kX, 0.5, 0, 0.0, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = c.sweep(c.origin, c.direction, c.radius, c.reach);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, *c.distance, 1e-9);
        if (c.direction.x == 0 && c.direction.y == 0 && c.direction.z == 0) continue;
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-5);
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-5);
        EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-5);
    }
}

OrientedBox turned_about_z(Vec centre, Vec half, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    OrientedBox b;
    b.centre = centre;
    b.axes[0] = {std::cos(a), std::sin(a), 0};
    b.axes[1] = {-std::sin(a), std::cos(a), 0};
    b.half_extents = half;
    return b;
}

TEST(ShapeQueriesTest, BoxesAndCapsulesAgainstABox) {
    const Vec unit{1, 1, 1};
    const double diagonal = 1.0 + std::sqrt(0.5);  // a turned half-size-0.5 cube's corner reaches this far
    // A unit cube turned 45 degrees about z, moved along the diagonal: its own face separates
    // it from about 1.7071 on, before either face of the other box does (at 2.4142).
    const double own_face = (1.0 + std::sqrt(2.0)) / std::sqrt(2.0);
    struct Case {
        const char* name;
        OrientedBox box;
        bool overlaps;
    };
    const Case boxes[] = {
        {"face to face, touching", turned_about_z({1.5, 0, 0}, {0.5, 0.5, 0.5}, 0), true},
        {"face to face, just apart", turned_about_z({1.5001, 0, 0}, {0.5, 0.5, 0.5}, 0), false},
        {"a turned corner touching a face", turned_about_z({diagonal - 1e-9, 0, 0}, {0.5, 0.5, 0.5}, 45), true},
        {"a turned corner just apart", turned_about_z({diagonal + 1e-4, 0, 0}, {0.5, 0.5, 0.5}, 45), false},
        {"turned, inside the other's bounds but apart", turned_about_z({own_face + 0.05, own_face + 0.05, 0}, unit, 45),
         false},
        {"turned, across the diagonal", turned_about_z({own_face - 0.05, own_face - 0.05, 0}, unit, 45), true},
        {"inside", turned_about_z({0.2, 0, 0}, {0.1, 0.1, 0.1}, 30), true},
        {"flat (size 0) through a face", turned_about_z({1, 0, 0}, {0, 1, 1}, 0), true},
    };
    for (const Case& c : boxes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box_overlaps_box(c.box, unit), c.overlaps);
    }
    // A capsule standing along y beside the box, and one along an edge's diagonal.
    EXPECT_TRUE(capsule_overlaps_box({2, -3, 0}, {2, 3, 0}, 1.0, unit));
    EXPECT_FALSE(capsule_overlaps_box({2, -3, 0}, {2, 3, 0}, 0.999, unit));
    EXPECT_TRUE(capsule_overlaps_box({2, 2, -3}, {2, 2, 3}, 1.415, unit));
    EXPECT_FALSE(capsule_overlaps_box({2, 2, -3}, {2, 2, 3}, 1.414, unit));
    EXPECT_TRUE(capsule_overlaps_box({3, 3, 3}, {3, 3, 3}, 3.4642, unit));  // a sphere reaching a corner
    EXPECT_FALSE(capsule_overlaps_box({3, 3, 3}, {3, 3, 3}, 3.4641, unit));
}

TEST(ShapeQueriesTest, FrameOfAQuaternionTurnsTheAxes) {
    const double s = std::sqrt(0.5);
    const Frame f = Frame::of({1, 2, 3}, 0, 0, 2 * s, 2 * s);  // 90 degrees about z, not unit length
    const Vec p = f.point_in({1, 3, 3});                       // one along the world's y: the frame's x
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    const Vec back = f.direction_out({1, 0, 0});
    EXPECT_NEAR(back.y, 1, 1e-12);
}

}  // namespace
}  // namespace korvex::shape_queries
