#pragma once
// Axis-aligned rectangle given by its minimum corner and size.

#include "korvex/host/math/vector2.h"

namespace korvex {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    constexpr float x_max() const { return x + width; }
    constexpr float y_max() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    /// Inclusive of the minimum edges, exclusive of the maximum edges.
    constexpr bool contains(Vector2 p) const { return p.x >= x && p.x < x_max() && p.y >= y && p.y < y_max(); }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace korvex
