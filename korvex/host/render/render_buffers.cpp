/*
 * Turns requested width and height factors into stored ones that stay within range, and factors
 * into pixel sizes. The constructor goes through resize() too but drops its messages, so only a
 * direct call reports a clamped or refused factor.
 */
#include "korvex/host/render/render_buffers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvex {

RenderBuffers::RenderBuffers(float width_factor, float height_factor) { resize(width_factor, height_factor); }

int RenderBuffers::scaled(int screen, float factor) {
    const long pixels = std::lround(static_cast<double>(screen) * static_cast<double>(factor));
    // A 30-pixel axis at factor 0.01 gives about 0.3, which rounds to 0 and is raised to 1; 333 at
    // 0.5 gives 166.5, which rounds away from zero to 167.
    return std::max(1, static_cast<int>(pixels));
}

std::vector<std::string> RenderBuffers::resize(float width_factor, float height_factor) {
    std::vector<std::string> notes;
    auto take = [&notes](const char* axis, float given, float& factor) {
        char buf[160];
        // NaN has to be caught before the clamp: comparisons with it are false, so it would come
        // through unchanged and be stored.
        if (std::isnan(given)) {
            std::snprintf(buf, sizeof buf, "render buffer %s factor NaN refused; keeping %g", axis,
                          static_cast<double>(factor));
            notes.emplace_back(buf);
            return;
        }
        const float clamped = std::clamp(given, kMinFactor, kMaxFactor);
        if (clamped != given) {
            std::snprintf(buf, sizeof buf, "render buffer %s factor %g is %s; using %g", axis, static_cast<double>(given),
                          given > kMaxFactor ? "above 1" : "below 0.01", static_cast<double>(clamped));
            notes.emplace_back(buf);
        }
        factor = clamped;
    };
    take("width", width_factor, width_factor_);
    take("height", height_factor, height_factor_);
    return notes;
}

}  // namespace korvex
