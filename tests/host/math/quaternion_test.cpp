#include <gtest/gtest.h>

#include <cmath>

#include "korvex/host/math/quaternion.h"
#include "host/expect_near.h"

namespace korvex {
namespace {

constexpr float kTol = 1e-4f;

using test::expect_near;

// Difference of two angles in degrees, wrapped to [-180, 180].
float angle_difference(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

TEST(Quaternion, QuarterTurnsAreLeftHanded) {
    // Y up, Z forward, X right; a positive turn is clockwise looking along the axis to the origin.
    struct Case {
        const char* name;
        Vector3 axis;
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {"about Y, forward to right", Vector3::up(), Vector3::forward(), Vector3::right()},
        {"about Y, right to back", Vector3::up(), Vector3::right(), -Vector3::forward()},
        {"about X, up to forward", Vector3::right(), Vector3::up(), Vector3::forward()},
        {"about X, forward to down", Vector3::right(), Vector3::forward(), -Vector3::up()},
        {"about Z, right to up", Vector3::forward(), Vector3::right(), Vector3::up()},
        {"about Z, up to left", Vector3::forward(), Vector3::up(), -Vector3::right()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(Quaternion::angle_axis(90.0f, c.axis) * c.in, c.out);
        expect_near(Quaternion::angle_axis(90.0f, c.axis).inverse() * c.out, c.in);
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // (90, 90, 0): X takes forward down, then Y leaves down alone. Y first would give right.
    expect_near(Quaternion::euler({90, 90, 0}) * Vector3::forward(), -Vector3::up());
    // (90, 0, 90): Z takes right up, then X takes up forward. X first would give up.
    expect_near(Quaternion::euler({90, 0, 90}) * Vector3::right(), Vector3::forward());
    // (0, 90, 90): Z takes right up and Y leaves it; Y first would give back.
    expect_near(Quaternion::euler({0, 90, 90}) * Vector3::right(), Vector3::up());
    // Z takes up left, then Y takes left forward; Y first would give left.
    expect_near(Quaternion::euler({0, 90, 90}) * Vector3::up(), Vector3::forward());
}

TEST(Quaternion, EulerRoundTrip) {
    const Vector3 angles[] = {
        {0, 0, 0},     {10, 20, 30}, {45, 90, 180}, {350, 10, 270}, {80, 200, 100},
        {280, 359, 1}, {30, 0, 0},   {0, 135, 0},   {0, 0, 225},    {300, 300, 300},
    };
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const Vector3 back = Quaternion::euler(a).euler_angles();
        EXPECT_NEAR(angle_difference(back.x, a.x), 0.0f, 1e-2f);
        EXPECT_NEAR(angle_difference(back.y, a.y), 0.0f, 1e-2f);
        EXPECT_NEAR(angle_difference(back.z, a.z), 0.0f, 1e-2f);
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
    }
}

TEST(Quaternion, EulerAtGimbalLockGivesTheSameRotation) {
    for (const Vector3 a : {Vector3{90, 30, 40}, Vector3{270, 10, 60}}) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const Quaternion q = Quaternion::euler(a);
        const Quaternion back = Quaternion::euler(q.euler_angles());
        for (const Vector3 v : {Vector3::forward(), Vector3::up(), Vector3::right()}) expect_near(back * v, q * v, 1e-3f);
    }
}

}  // namespace
}  // namespace korvex
