/*
 * Value arithmetic on x, y, z triples, used for points, directions and scales alike. The operators
 * return new vectors, and only the compound assignments change their left side. The length
 * functions build on one another: distance and normalized both go through magnitude.
 */
#pragma once
// Three-component single-precision vector. Left-handed, Y up, Z forward (see docs/runtime.md).

#include <cmath>

namespace korvex {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    constexpr Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: right (1, 0, 0) with up (0, 1, 0) gives forward
    // (0, 0, 1), and swapping them gives (0, 0, -1).
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Component-wise product.
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    // Avoids the square root; a limit compared with it must be squared too.
    constexpr float sqr_magnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// Unit vector in the same direction; the zero vector for lengths at or below 1e-5.
    Vector3 normalized() const {
        // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A NaN length fails the test below as
        // well and gives the zero vector.
        const float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
};

}  // namespace korvex
