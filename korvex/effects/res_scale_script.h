#pragma once
// Before its first frame, resizes the world's scalable render buffers by a width and a height
// factor (1 is full size, 0.5 half). Nothing restores them afterwards. Factors outside
// [0.01, 1] are clamped into that range and NaN is refused, each with a warning line
// (World::resize_render_buffers).

#include "korvex/host/scene/component.h"

namespace korvex {

class ResScaleScript final : public Component {
public:
    static constexpr std::string_view kClassName = "ResScaleScript";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void on_start() override;

    /// Width factor of the render buffers.
    float WidthPercent = 1.0f;
    /// Height factor of the render buffers.
    float HeightPercent = 1.0f;
};

}  // namespace korvex
