#pragma once
// The world's debug lines: segments from an origin along a vector, in a colour, shown for a
// duration of frame time. The headless host draws nothing; it keeps the list (for a host that
// draws) and traces every line as it is added (World::draw_line).

#include <span>
#include <vector>

#include "korvex/host/math/color.h"
#include "korvex/host/math/vector3.h"

namespace korvex {

struct DebugLine {
    Vector3 origin;
    /// From the origin to the other end.
    Vector3 vector;
    Color color;
    /// Seconds of frame time; 0 shows it for the frame it was drawn in only.
    float duration = 0.0f;
    /// Frame time at which it was drawn.
    double drawn_at = 0.0;
};

class DebugLines {
public:
    const DebugLine& add(const DebugLine& line) {
        lines_.push_back(line);
        return lines_.back();
    }
    /// The lines still shown, oldest first.
    std::span<const DebugLine> lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const DebugLine& operator[](std::size_t i) const { return lines_[i]; }
    /// Drops the lines whose time is over at frame time `now`.
    void expire(double now) {
        std::erase_if(lines_, [now](const DebugLine& l) {
            return !(now <= l.drawn_at + static_cast<double>(l.duration > 0.0f ? l.duration : 0.0f));
        });
    }
    void clear() { lines_.clear(); }

private:
    std::vector<DebugLine> lines_;
};

}  // namespace korvex
