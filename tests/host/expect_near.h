#pragma once
// Component-wise comparison of vectors within a tolerance, for the math and transform tests.

#include <gtest/gtest.h>

#include "korvex/host/math/vector3.h"

namespace korvex::test {

inline void expect_near(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace korvex::test
