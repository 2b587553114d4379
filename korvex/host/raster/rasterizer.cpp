#include "korvex/host/raster/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace korvex {

namespace {

// Infinity lets the first finite depth at a pixel pass the test in fill().
constexpr float kFarAway = std::numeric_limits<float>::infinity();

/// The first whole pixel whose centre lies at or after `edge`.
int first_pixel(float edge, int limit) {
    // Edge 2.5 gives pixel 2, whose centre is exactly there, and 2.6 gives 3. Used for both ends
    // of a half-open range, this makes areas that share an edge neither overlap nor leave a gap.
    const float p = std::ceil(edge - 0.5f);
    // Negative edges and NaN both end at 0. The limit is compared as a float below, before the
    // cast, because a value too large for an int must not be converted.
    if (!(p > 0.0f)) return 0;
    return p >= static_cast<float>(limit) ? limit : static_cast<int>(p);
}

// The negated test turns NaN into 0 too.
float channel(float v) { return !(v > 0.0f) ? 0.0f : v >= 1.0f ? 1.0f : v; }

// Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(channel(v) * 255.0f + 0.5f); }

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

Rasterizer::Rasterizer(int width, int height, Color background) : width_(width), height_(height) {
    if (width < 1 || height < 1) throw std::invalid_argument("a picture needs a width and a height of at least 1 pixel");
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image_ = Image(width, height);
    // The background's alpha is not used: fill_row() writes 255.
    fill_row(0, n, background);
    depth_.assign(n, kFarAway);
    // Gives the scales and the clip range values for the whole picture before a caller sets its
    // own view.
    set_view({.viewport = {0, 0, static_cast<float>(width), static_cast<float>(height)}});
}

void Rasterizer::set_view(const RasterView& view) {
    view_ = view;
    const PixelRect& v = view.viewport;
    const float aspect = v.width > 0.0f && v.height > 0.0f ? v.width / v.height : 1.0f;
    if (view.orthographic) {
        scale_y_ = 1.0f / view.orthographic_size;
    } else {
        // The field of view is vertical, in degrees. At 90 the scale is 1 / tan(45°) = 1, so a
        // point as high as it is deep lies on the top edge.
        scale_y_ = 1.0f / std::tan(view.field_of_view * 0.5f * std::numbers::pi_v<float> / 180.0f);
    }
    scale_x_ = scale_y_ / aspect;
    clip_x0_ = first_pixel(v.x, width_);
    clip_x1_ = first_pixel(v.x + v.width, width_);
    clip_y0_ = first_pixel(v.y, height_);
    clip_y1_ = first_pixel(v.y + v.height, height_);
}

void Rasterizer::clear_viewport(Color color) {
    // An empty range must stop here, since a negative width would become a huge size_t count.
    if (clip_x0_ >= clip_x1_) return;
    for (int y = clip_y0_; y < clip_y1_; ++y) {
        fill_row(index(clip_x0_, y), static_cast<std::size_t>(clip_x1_ - clip_x0_), color);
        std::fill_n(depth_.begin() + static_cast<std::ptrdiff_t>(index(clip_x0_, y)), clip_x1_ - clip_x0_, kFarAway);
    }
}

void Rasterizer::draw_triangle(const std::array<RasterVertex, 3>& triangle, Mode mode) {
    polygon_.clear();
    for (const RasterVertex& v : triangle)
        polygon_.push_back({v.position.x * scale_x_, v.position.y * scale_y_, view_.orthographic ? 1.0f : v.position.z,
                            v.position.z, v.color});
    // Sutherland-Hodgman against each plane of the view: inside where the distance is >= 0.
    const float near = view_.near_plane, far = view_.far_plane;
    // Distances are taken before the division by w, so that a vertex behind the eye is cut off
    // rather than projected. The sides compare with w, near and far with the unscaled z.
    const auto distance = [near, far](int plane, const ClipVertex& v) {
        switch (plane) {
            case 0: return v.w - v.x;
            case 1: return v.w + v.x;
            case 2: return v.w - v.y;
            case 3: return v.w + v.y;
            case 4: return v.z - near;
            default: return far - v.z;
        }
    };
    for (int plane = 0; plane < 6 && !polygon_.empty(); ++plane) {
        scratch_.clear();
        const std::size_t n = polygon_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ClipVertex& a = polygon_[i];
            const ClipVertex& b = polygon_[(i + 1) % n];
            const float da = distance(plane, a), db = distance(plane, b);
            if (da >= 0.0f) scratch_.push_back(a);
            // Exactly one end is inside, so da and db differ and the division is sound. With da =
            // 3 and db = -1 the cut is at t = 0.75 from a to b.
            if ((da >= 0.0f) != (db >= 0.0f)) {
                const float t = da / (da - db);
                scratch_.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t,
                                    a.z + (b.z - a.z) * t, lerp(a.color, b.color, t)});
            }
        }
        polygon_.swap(scratch_);
    }
    // The clipped polygon is convex, so a fan from its first vertex covers it. Writing i + 1 <
    // size() also avoids an unsigned wrap when nothing is left.
    for (std::size_t i = 1; i + 1 < polygon_.size(); ++i) fill(polygon_[0], polygon_[i], polygon_[i + 1], mode);
}

void Rasterizer::fill(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, Mode mode) {
    struct Screen {
        double x, y;
        float depth, inv_w;
        Color color;  // divided by w
    };
    const PixelRect& v = view_.viewport;
    const bool ortho = view_.orthographic;
    const auto project = [&](const ClipVertex& p) {
        const float inv_w = ortho ? 1.0f : 1.0f / p.w;
        Screen s;
        s.x = static_cast<double>(v.x) + (static_cast<double>(p.x * inv_w) + 1.0) * 0.5 * static_cast<double>(v.width);
        s.y = static_cast<double>(v.y) + (1.0 - static_cast<double>(p.y * inv_w)) * 0.5 * static_cast<double>(v.height);
        s.depth = ortho ? p.z : -inv_w;
        s.inv_w = inv_w;
        s.color = p.color * inv_w;
        return s;
    };
    Screen s[3] = {project(a), project(b), project(c)};
    const auto edge = [](const Screen& p, const Screen& q, double x, double y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    double area = edge(s[0], s[1], s[2].x, s[2].y);
    if (!(area != 0.0) || !std::isfinite(area)) return;
    if (area < 0.0) {
        std::swap(s[1], s[2]);
        area = -area;
    }
    // An edge shared by two triangles fills its pixels once: those exactly on it belong to the
    // triangle for which it is a top or a left edge.
    const auto top_left = [](const Screen& p, const Screen& q) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        return (dy == 0.0 && dx > 0.0) || dy < 0.0;
    };
    const bool tl0 = top_left(s[1], s[2]), tl1 = top_left(s[2], s[0]), tl2 = top_left(s[0], s[1]);
    const double min_x = std::min({s[0].x, s[1].x, s[2].x}), max_x = std::max({s[0].x, s[1].x, s[2].x});
    const double min_y = std::min({s[0].y, s[1].y, s[2].y}), max_y = std::max({s[0].y, s[1].y, s[2].y});
    const int x0 = std::max(clip_x0_, static_cast<int>(std::max(0.0, std::floor(min_x))));
    const int x1 = std::min(clip_x1_, static_cast<int>(std::min(static_cast<double>(width_), std::ceil(max_x) + 1.0)));
    const int y0 = std::max(clip_y0_, static_cast<int>(std::max(0.0, std::floor(min_y))));
    const int y1 = std::min(clip_y1_, static_cast<int>(std::min(static_cast<double>(height_), std::ceil(max_y) + 1.0)));
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint64_t box = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
    if (box > pixel_budget_ - pixels_spent_) {
        pixels_refused_ = true;
        return;
    }
    pixels_spent_ += box;
    const double inv_area = 1.0 / area;
    // A flat colour (a shaded face) is converted once instead of at every pixel.
    const bool flat = a.color == b.color && b.color == c.color;
    const std::uint8_t flat_pixel[4] = {to_byte(a.color.r), to_byte(a.color.g), to_byte(a.color.b), 255};
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5;
            const double e0 = edge(s[1], s[2], px, py);
            const double e1 = edge(s[2], s[0], px, py);
            const double e2 = edge(s[0], s[1], px, py);
            if (e0 < 0.0 || e1 < 0.0 || e2 < 0.0) continue;
            if ((e0 == 0.0 && !tl0) || (e1 == 0.0 && !tl1) || (e2 == 0.0 && !tl2)) continue;
            const float w0 = static_cast<float>(e0 * inv_area), w1 = static_cast<float>(e1 * inv_area),
                        w2 = static_cast<float>(e2 * inv_area);
            const float depth = w0 * s[0].depth + w1 * s[1].depth + w2 * s[2].depth;
            const std::size_t i = index(x, y);
            if (!(depth < depth_[i])) continue;
            if (flat && mode == kOpaque) {
                std::memcpy(image_.rgba.data() + i * 4, flat_pixel, 4);
                depth_[i] = depth;
                continue;
            }
            if (flat) {
                blend(i, a.color);
                continue;
            }
            const float inv_w = w0 * s[0].inv_w + w1 * s[1].inv_w + w2 * s[2].inv_w;
            const Color col = (s[0].color * w0 + s[1].color * w1 + s[2].color * w2) * (1.0f / inv_w);
            if (mode == kOpaque) {
                store(i, col);
                depth_[i] = depth;
            } else {
                blend(i, col);
            }
        }
    }
}

void Rasterizer::store(std::size_t i, Color c) {
    std::uint8_t* p = image_.rgba.data() + i * 4;
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = 255;
}

void Rasterizer::fill_row(std::size_t first, std::size_t count, Color c) {
    const std::uint8_t pixel[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), 255};
    std::uint8_t* p = image_.rgba.data() + first * 4;
    for (std::size_t i = 0; i < count; ++i, p += 4) std::memcpy(p, pixel, 4);
}

void Rasterizer::blend(std::size_t i, Color c) {
    // The fourth byte is not touched, so blending keeps the picture's own alpha. White at alpha
    // 0.5 over black gives 128.
    const float a = channel(c.a);
    std::uint8_t* p = image_.rgba.data() + i * 4;
    const auto mix = [a](std::uint8_t d, float s) {
        const float df = static_cast<float>(d) / 255.0f;
        return to_byte(df + (channel(s) - df) * a);
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
}

void Rasterizer::fill_rect(PixelRect rect, Color color) {
    // Limited by the whole picture, not by the viewport's clip range.
    const int x0 = first_pixel(rect.x, width_), x1 = first_pixel(rect.x + rect.width, width_);
    const int y0 = first_pixel(rect.y, height_), y1 = first_pixel(rect.y + rect.height, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(index(x, y), color);
}

void Rasterizer::blit(const Image& picture, int x, int y) {
    for (int r = 0; r < picture.height; ++r) {
        const int py = y + r;
        if (py < 0 || py >= height_) continue;
        // At x = -3 the first three columns are skipped and column 3 lands at 0. All four bytes
        // are copied, alpha included, without blending.
        const int c0 = std::max(0, -x), c1 = std::min(picture.width, width_ - x);
        if (c0 >= c1) continue;
        std::copy(picture.at(c0, r), picture.at(c0, r) + static_cast<std::ptrdiff_t>(c1 - c0) * 4, image_.at(x + c0, py));
    }
}

void Rasterizer::blend_coverage(const TextBitmap& bitmap, int x, int y, Color color) {
    for (int r = 0; r < bitmap.height; ++r) {
        const int py = y + r;
        if (py < 0 || py >= height_) continue;
        for (int c = 0; c < bitmap.width; ++c) {
            const int px = x + c;
            if (px < 0 || px >= width_) continue;
            const std::uint8_t cover = bitmap.coverage[static_cast<std::size_t>(r) * static_cast<std::size_t>(bitmap.width) +
                                                       static_cast<std::size_t>(c)];
            if (cover == 0) continue;
            // Coverage scales the colour's alpha: 51 of 255 at alpha 0.5 blends with 0.1.
            blend(index(px, py), {color.r, color.g, color.b, channel(color.a) * static_cast<float>(cover) / 255.0f});
        }
    }
}

}  // namespace korvex
