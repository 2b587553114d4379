#pragma once
// 4x4 single-precision matrix acting on column vectors (p' = M * p).

#include <array>

#include "korvex/host/math/quaternion.h"
#include "korvex/host/math/vector3.h"

namespace korvex {

struct Matrix4x4 {
    /// Row-major elements: m[row * 4 + column].
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    /// Translation * rotation * scale.
    static Matrix4x4 trs(Vector3 translation, Quaternion rotation, Vector3 scale);

    float operator()(int row, int column) const { return m[static_cast<std::size_t>(row * 4 + column)]; }
    float& operator()(int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    /// Transforms a point (w = 1), dividing by the resulting w when it is not 1.
    Vector3 multiply_point(Vector3 p) const;
    /// Transforms a point by the affine part only (w ignored).
    Vector3 multiply_point3x4(Vector3 p) const;
    /// Transforms a direction (w = 0).
    Vector3 multiply_vector(Vector3 v) const;
    /// General inverse; the zero matrix when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;

    friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

}  // namespace korvex
