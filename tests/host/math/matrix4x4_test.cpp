/*
 * Checks that a matrix built from translation, rotation and scale applies them in the right order
 * and can be inverted, and how the three multiply calls differ in their use of translation and the
 * bottom row.
 */
#include <gtest/gtest.h>

#include "korvex/host/math/matrix4x4.h"
#include "host/expect_near.h"

namespace korvex {
namespace {

using test::expect_near;

TEST(Matrix4x4, TrsTimesInverseIsIdentity) {
    struct Case {
        Vector3 t;
        Vector3 euler;
        Vector3 s;
    };
    // The last case has a negative scale, so mirroring must invert as well.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, -2, 3}, {10, 20, 30}, {2, 0.5f, 4}},
        {{-100, 50, 0.25f}, {300, 45, 190}, {-1, 1, 3}},
    };
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::trs(c.t, Quaternion::euler(c.euler), c.s);
        for (const Matrix4x4& p : {m * m.inverse(), m.inverse() * m})
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) EXPECT_NEAR(p(i, j), i == j ? 1.0f : 0.0f, 1e-4f) << i << "," << j;
    }
}

TEST(Matrix4x4, SingularInverseIsZero) {
    // A zero scale on y flattens space, so no inverse exists; the result must be exactly zero, not
    // infinities or NaN.
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::identity(), {1, 0, 1});
    for (float e : m.inverse().m) EXPECT_EQ(e, 0.0f);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const Matrix4x4 m = Matrix4x4::trs({10, 0, 0}, Quaternion::angle_axis(90, Vector3::up()), {2, 2, 2});
    // forward scaled to (0,0,2), turned about Y to (2,0,0), moved to (12,0,0)
    expect_near(m.multiply_point(Vector3::forward()), {12, 0, 0});
    expect_near(m.multiply_point3x4(Vector3::forward()), {12, 0, 0});
    // A direction ignores the translation, so it stops at (2,0,0).
    expect_near(m.multiply_vector(Vector3::forward()), {2, 0, 0});
}

TEST(Matrix4x4, MultiplyPointDividesByW) {
    Matrix4x4 m;
    m(3, 2) = 1.0f;  // w = z
    // Without this w would be z + 1; now (2,4,2) has w = 2 and becomes (1,2,1).
    m(3, 3) = 0.0f;
    expect_near(m.multiply_point({2, 4, 2}), {1, 2, 1});
    // w = 0 leaves the point undivided rather than producing infinities
    expect_near(m.multiply_point({2, 4, 0}), {2, 4, 0});
    // The 3x4 form skips the bottom row, so nothing is divided.
    expect_near(m.multiply_point3x4({2, 4, 2}), {2, 4, 2});
}

}  // namespace
}  // namespace korvex
