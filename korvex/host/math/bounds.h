#pragma once
// An axis-aligned box, kept as its two corners.

#include <algorithm>

#include "korvex/host/math/vector3.h"

namespace korvex {

struct Bounds {
    Vector3 min;
    Vector3 max;

    Vector3 center() const { return (min + max) * 0.5f; }
    /// Half the size on each axis.
    Vector3 extents() const { return (max - min) * 0.5f; }
    Vector3 size() const { return max - min; }

    /// The smallest box around the points in [first, last); the zero box at the origin for none.
    template <class It>
    static Bounds around(It first, It last) {
        if (first == last) return {};
        Bounds b{*first, *first};
        for (; first != last; ++first) b.encapsulate(*first);
        return b;
    }
    void encapsulate(Vector3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace korvex
