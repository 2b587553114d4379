#pragma once
// Draws a line through a list of positions, its width and colour running from the start values at
// the first position to the end values at the last. A new line renderer has two positions,
// (0, 0, 0) and (0, 0, 1), draws them in world space, and is white and 1 wide at both ends; it has
// no material until one is given (Renderer's materials, element 0).
//
// Changing the count keeps the positions that stay in range; new ones are (0, 0, 0). At most
// kMaxPositions positions: a larger count (or a negative one, or an index outside the count) throws
// std::out_of_range, as a platform failure that the hook boundary reports.

#include <cstddef>
#include <string_view>
#include <vector>

#include "korvex/host/math/color.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/render/renderer.h"

namespace korvex {

class LineRenderer : public Renderer {
public:
    static constexpr std::string_view kClassName = "LineRenderer";
    static constexpr int kMaxPositions = 1 << 20;

    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    int position_count() const { return static_cast<int>(positions_.size()); }
    void set_position_count(int count);
    Vector3 position(int index) const;
    void set_position(int index, Vector3 position);
    const std::vector<Vector3>& positions() const { return positions_; }
    /// Throws std::out_of_range past kMaxPositions.
    void set_positions(std::vector<Vector3> positions);

    /// Positions are world positions when set, otherwise local to the object's transform.
    bool use_world_space() const { return use_world_space_; }
    void set_use_world_space(bool world) { use_world_space_ = world; }

    Color start_color() const { return start_color_; }
    void set_start_color(Color c) { start_color_ = c; }
    Color end_color() const { return end_color_; }
    void set_end_color(Color c) { end_color_ = c; }
    float start_width() const { return start_width_; }
    void set_start_width(float w) { start_width_ = w; }
    float end_width() const { return end_width_; }
    void set_end_width(float w) { end_width_ = w; }

private:
    std::vector<Vector3> positions_{Vector3(0, 0, 0), Vector3(0, 0, 1)};
    bool use_world_space_ = true;
    Color start_color_{1, 1, 1, 1};
    Color end_color_{1, 1, 1, 1};
    float start_width_ = 1.0f;
    float end_width_ = 1.0f;
};

}  // namespace korvex
