#pragma once
// A software rasterizer: triangles in camera space projected through a perspective or
// orthographic view, clipped against the view's six planes (near and far included, so a triangle
// that crosses the near plane is cut there, not dropped), filled at pixel centres with the
// top-left rule, depth-tested against a depth buffer, their colours interpolated with
// perspective correction and alpha-blended into an 8-bit RGBA picture (each blend computed in single precision and
// rounded to the nearest step). Flat areas (the
// interface) and coverage bitmaps (text) blend over it in pixels.
//
//     Rasterizer r(320, 180, {0.1f, 0.1f, 0.1f, 1});
//     r.set_view({.orthographic = false, .field_of_view = 60, .near_plane = 0.3f, .far_plane = 100,
//                 .viewport = {0, 0, 320, 180}});
//     r.draw_triangle({{{-1, -1, 5}, red}, {{1, -1, 5}, red}, {{0, 1, 5}, red}}, Rasterizer::kOpaque);
//     Image picture = r.resolve();
//
// Coordinates: camera space has x right, y up and z forward (the view axis); pixels have (0, 0)
// at the top-left corner and y downwards, the centre of pixel (i, j) at (i + 0.5, j + 0.5).
// Every step is plain single- or double-precision arithmetic in a fixed order on one thread, so
// the same input gives the same pixels on every run.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "korvex/host/math/color.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/raster/image.h"
#include "korvex/host/services/text_measurement.h"

namespace korvex {

/// A rectangle of pixels: left and top edges, width and height (y downwards).
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/// How camera space maps onto the picture.
struct RasterView {
    bool orthographic = false;
    /// Perspective: the vertical field of view in degrees, 0 < fov < 180.
    float field_of_view = 60.0f;
    /// Orthographic: half the view's height in world units.
    float orthographic_size = 5.0f;
    /// 0 < near < far, distances along the view axis.
    float near_plane = 0.3f;
    float far_plane = 1000.0f;
    /// Where the view lands in the picture; also what is drawn into (nothing outside it).
    PixelRect viewport;
};

struct RasterVertex {
    /// Camera space.
    Vector3 position;
    Color color;
};

class Rasterizer {
public:
    /// How a triangle meets what is drawn: opaque ones test and write depth and replace the
    /// colour; blended ones test depth without writing it and blend by their alpha.
    enum Mode : unsigned { kOpaque = 0, kBlended = 1 };

    /// A picture of `width` by `height` pixels (each at least 1) filled with `background`.
    Rasterizer(int width, int height, Color background);

    int width() const { return width_; }
    int height() const { return height_; }

    void set_view(const RasterView& view);
    const RasterView& view() const { return view_; }
    /// Fills the view's viewport with `color` and forgets the depth there.
    void clear_viewport(Color color);

    /// Clips, projects and fills one triangle.
    void draw_triangle(const std::array<RasterVertex, 3>& triangle, Mode mode);

    /// Bounds the pixels the triangles drawn from now on may visit (each visits the pixels of the
    /// box around it): one that would go past the bound is left out whole. `limit_pixels` starts a
    /// new count; `unlimit_pixels` lifts the bound.
    void limit_pixels(std::uint64_t pixels) {
        pixel_budget_ = pixels;
        pixels_spent_ = 0;
        pixels_refused_ = false;
    }
    void unlimit_pixels() { pixel_budget_ = UINT64_MAX; }
    /// A triangle was left out by the bound since limit_pixels.
    bool pixels_refused() const { return pixels_refused_; }

    /// Blends `color` over the pixels whose centres lie in the rectangle (picture pixels, outside
    /// every viewport), ignoring depth.
    void fill_rect(PixelRect rect, Color color);
    /// Copies `picture` with its top-left corner at pixel (x, y), clipped to this picture.
    void blit(const Image& picture, int x, int y);
    /// Blends `color` by the bitmap's coverage with its top-left corner at pixel (x, y).
    void blend_coverage(const TextBitmap& bitmap, int x, int y, Color color);

    /// The picture so far; alpha is 255 everywhere.
    const Image& image() const { return image_; }
    /// Hands the picture over, leaving this rasterizer empty.
    Image take() { return std::move(image_); }

private:
    struct ClipVertex {
        float x, y, w;  // clip coordinates (x and y inside -w..w)
        float z;        // camera-space depth
        Color color;
    };
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    void fill(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, Mode mode);
    void blend(std::size_t i, Color c);
    void store(std::size_t i, Color c);
    /// Stores `c` in `count` pixels from pixel index `first` on.
    void fill_row(std::size_t first, std::size_t count, Color c);

    int width_;
    int height_;
    RasterView view_;
    float scale_x_ = 1.0f;  // camera space to clip coordinates
    float scale_y_ = 1.0f;
    int clip_x0_ = 0, clip_y0_ = 0, clip_x1_ = 0, clip_y1_ = 0;  // the viewport's whole pixels
    Image image_;
    /// Lower is nearer: -1/z for perspective views, z for orthographic ones (both linear across
    /// the picture, so they interpolate without correction).
    std::vector<float> depth_;
    std::vector<ClipVertex> polygon_, scratch_;
    std::uint64_t pixel_budget_ = UINT64_MAX;
    std::uint64_t pixels_spent_ = 0;
    bool pixels_refused_ = false;
};

}  // namespace korvex
