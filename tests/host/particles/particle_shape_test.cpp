// Point and segment tests of one collider's shape, as particle systems use them: where a path
// first meets a box, sphere or capsule from outside, with the normal there, and what counts as
// inside.

#include <gtest/gtest.h>

#include <string>

#include "host/expect_near.h"
#include "korvex/host/math/quaternion.h"
#include "korvex/host/particles/particle_shape.h"

namespace korvex::test {
namespace {

ColliderShape shape_of(ShapeKind kind, Vector3 position, Quaternion rotation = Quaternion::identity()) {
    ColliderShape s;
    s.shape.kind = kind;
    s.shape.half_extents = {1, 0.5f, 2};
    s.shape.radius = 0.5f;
    s.shape.height = 3.0f;  // capsule: straight part from -1 to 1 along its axis
    s.shape.axis = 1;
    s.pose = {position, rotation};
    return s;
}

TEST(ParticleShape, SegmentsHitTheSurfaceFromOutsideWithItsNormal) {
    const Quaternion turned = Quaternion::euler({0, 90, 0});  // local +X is world -Z
    struct Case {
        const char* name;
        ColliderShape shape;
        Vector3 a, b;
        bool hit;
        float t;
        Vector3 normal;
    };
    const Case cases[] = {
        {"box face", shape_of(ShapeKind::Box, {0, 0, 0}), {-3, 0, 0}, {0, 0, 0}, true, 2.0f / 3.0f, {-1, 0, 0}},
        {"box missed", shape_of(ShapeKind::Box, {0, 0, 0}), {-3, 0.6f, 0}, {3, 0.6f, 0}, false, 0, {}},
        {"box from inside", shape_of(ShapeKind::Box, {0, 0, 0}), {0, 0, 0}, {3, 0, 0}, false, 0, {}},
        {"box too short", shape_of(ShapeKind::Box, {0, 0, 0}), {-3, 0, 0}, {-1.5f, 0, 0}, false, 0, {}},
        // Turned a quarter about Y, the 2-unit half extent lies along world X.
        {"turned box", shape_of(ShapeKind::Box, {0, 0, 0}, turned), {-4, 0, 0}, {0, 0, 0}, true, 0.5f, {-1, 0, 0}},
        {"sphere", shape_of(ShapeKind::Sphere, {0, 0, 5}), {0, 0, 0}, {0, 0, 10}, true, 0.45f, {0, 0, -1}},
        {"sphere grazed past", shape_of(ShapeKind::Sphere, {0, 0, 5}), {0.6f, 0, 0}, {0.6f, 0, 10}, false, 0, {}},
        {"capsule side", shape_of(ShapeKind::Capsule, {0, 0, 0}), {-2, 0.5f, 0}, {2, 0.5f, 0}, true, 0.375f, {-1, 0, 0}},
        {"capsule cap", shape_of(ShapeKind::Capsule, {0, 0, 0}), {0, 4, 0}, {0, 0, 0}, true, 0.625f, {0, 1, 0}},
        {"capsule beside the cap",
         shape_of(ShapeKind::Capsule, {0, 0, 0}),
         {-2, 1.45f, 0.45f},
         {2, 1.45f, 0.45f},
         false,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParticleShape shape(c.shape);
        float t = -1;
        Vector3 n;
        ASSERT_EQ(shape.first_hit(c.a, c.b, t, n), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(t, c.t, 1e-5f);
        expect_near(n, c.normal, 1e-5f);
    }
}

TEST(ParticleShape, InsideIncludesTheSurface) {
    const ParticleShape box(shape_of(ShapeKind::Box, {10, 0, 0}));
    EXPECT_TRUE(box.contains({11, 0.5f, -2}));
    EXPECT_FALSE(box.contains({11.01f, 0, 0}));
    const ParticleShape capsule(shape_of(ShapeKind::Capsule, {0, 0, 0}, Quaternion::euler({0, 0, 90})));
    EXPECT_TRUE(capsule.contains({-1.49f, 0, 0}));  // turned onto X: the cap's far end
    EXPECT_FALSE(capsule.contains({0, 1.2f, 0}));
}

}  // namespace
}  // namespace korvex::test
