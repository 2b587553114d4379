#pragma once
// A half-line: an origin and a unit direction.

#include "korvex/host/math/vector3.h"

namespace korvex {

struct Ray {
    Vector3 origin;
    /// Unit length where a ray is made by the host (cameras); queries normalise what they are given.
    Vector3 direction{0, 0, 1};

    constexpr Vector3 point(float distance) const { return origin + direction * distance; }
    friend constexpr bool operator==(const Ray&, const Ray&) = default;
};

}  // namespace korvex
