#pragma once
// Scalable render buffers: the buffers a frame is drawn into, at a fraction of the screen's size
// on each axis, so that a slow device can draw fewer pixels. 1 is full size, 0.5 half. The headless
// host draws nothing, but keeps the factors and the sizes they give for the dump.
//
// Factors lie in [kMinFactor, 1]. resize() clamps one outside that range into it and refuses NaN
// (the factor stays as it was); each such case is reported back for the caller to log.

#include <string>
#include <vector>

namespace korvex {

class RenderBuffers {
public:
    /// The smallest factor: buffers keep at least a hundredth of the screen on each axis.
    static constexpr float kMinFactor = 0.01f;
    static constexpr float kMaxFactor = 1.0f;

    RenderBuffers() = default;
    RenderBuffers(float width_factor, float height_factor);

    float width_factor() const { return width_factor_; }
    float height_factor() const { return height_factor_; }
    /// The buffers' size in pixels for a screen of `screen` pixels on that axis: the factor times
    /// the screen, rounded to the nearest pixel, at least 1.
    static int scaled(int screen, float factor);

    /// Sets both factors; returns one message per factor that was clamped or refused
    /// ("render buffer width factor 1.5 is above 1; using 1"), empty when both were taken as given.
    std::vector<std::string> resize(float width_factor, float height_factor);

    /// Whether `factor` lies in [kMinFactor, kMaxFactor] (NaN does not).
    static bool in_range(float factor) { return factor >= kMinFactor && factor <= kMaxFactor; }

private:
    float width_factor_ = 1.0f;
    float height_factor_ = 1.0f;
};

}  // namespace korvex
