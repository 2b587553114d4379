// The software rasterizer on tiny pictures, checked by pixel values: depth order of overlapping
// triangles, triangles cut at the near plane, shared edges filled once, blending by alpha.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "korvex/host/raster/rasterizer.h"

namespace korvex::test {
namespace {

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

std::array<std::uint8_t, 3> rgb(const Rasterizer& r, int x, int y) {
    const std::uint8_t* p = r.image().at(x, y);
    return {p[0], p[1], p[2]};
}

/// A 90-degree view of the whole picture.
RasterView wide_view(int w, int h) {
    return {.orthographic = false,
            .field_of_view = 90,
            .near_plane = 0.3f,
            .far_plane = 100,
            .viewport = {0, 0, static_cast<float>(w), static_cast<float>(h)}};
}

std::array<RasterVertex, 3> triangle(float z, Color c, float size = 1.0f) {
    return {RasterVertex{{-size * z, -size * z, z}, c}, RasterVertex{{size * z, -size * z, z}, c},
            RasterVertex{{0, size * z, z}, c}};
}

TEST(RasterizerTest, TheNearerOfTwoOverlappingTrianglesShowsWhicheverIsDrawnFirst) {
    for (bool near_first : {true, false}) {
        Rasterizer r(16, 16, kBlack);
        r.set_view(wide_view(16, 16));
        // The near one points up, the far one (larger, pointing down) covers the upper corners too.
        const std::array<RasterVertex, 3> far{RasterVertex{{-6, 6, 5}, kRed}, RasterVertex{{6, 6, 5}, kRed},
                                              RasterVertex{{0, -6, 5}, kRed}};
        if (near_first) r.draw_triangle(triangle(2, kGreen), Rasterizer::kOpaque);
        r.draw_triangle(far, Rasterizer::kOpaque);
        if (!near_first) r.draw_triangle(triangle(2, kGreen), Rasterizer::kOpaque);
        EXPECT_EQ(rgb(r, 8, 8), (std::array<std::uint8_t, 3>{0, 255, 0})) << "near drawn first: " << near_first;
        EXPECT_EQ(rgb(r, 1, 1), (std::array<std::uint8_t, 3>{255, 0, 0})) << "near drawn first: " << near_first;
    }
}

TEST(RasterizerTest, ATriangleReachingBehindTheCameraIsCutAtTheNearPlane) {
    // A floor one unit below the eye from 2 units ahead to 2 units behind. Cut at the near plane,
    // it covers the lower half of the picture below the horizon of its far edge; divided by a
    // negative depth instead, its far corner behind the camera would land in the upper half.
    Rasterizer r(32, 32, kBlack);
    r.set_view(wide_view(32, 32));
    r.draw_triangle({RasterVertex{{-4, -1, 2}, kRed}, RasterVertex{{4, -1, 2}, kRed}, RasterVertex{{0, -1, -2}, kRed}},
                    Rasterizer::kOpaque);
    // The far edge at z = 2 projects to y = -0.5: row 24 of 32 and below.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(rgb(r, x, y)[0], 0) << "pixel " << x << "," << y << " above the floor's edge";
    for (int y = 24; y < 32; ++y) EXPECT_EQ(rgb(r, 16, y)[0], 255) << "row " << y;
}

TEST(RasterizerTest, ATriangleBeyondTheFarPlaneOrBehindTheCameraDrawsNothing) {
    Rasterizer r(8, 8, kBlack);
    r.set_view(wide_view(8, 8));
    r.draw_triangle(triangle(200, kRed), Rasterizer::kOpaque);
    r.draw_triangle(triangle(-3, kRed), Rasterizer::kOpaque);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(rgb(r, x, y)[0], 0);
}

TEST(RasterizerTest, ATrianglePastThePixelBoundIsLeftOutWhole) {
    Rasterizer r(16, 16, kBlack);
    r.set_view(wide_view(16, 16));
    r.limit_pixels(100);  // the large triangle's box is some 200 pixels, the small one's about 16
    r.draw_triangle(triangle(2, kRed), Rasterizer::kOpaque);
    EXPECT_TRUE(r.pixels_refused());
    EXPECT_EQ(rgb(r, 8, 8)[0], 0);
    r.draw_triangle(triangle(8, kGreen, 0.125f), Rasterizer::kOpaque);
    EXPECT_EQ(rgb(r, 8, 8)[1], 255);
    r.unlimit_pixels();
    r.draw_triangle(triangle(2, kRed), Rasterizer::kOpaque);
    EXPECT_EQ(rgb(r, 8, 9)[0], 255);
}

TEST(RasterizerTest, TwoTrianglesSharingAnEdgeFillEachPixelOnce) {
    // A square of two blended halves at alpha 0.5: a pixel filled twice would be brighter.
    Rasterizer r(8, 8, kBlack);
    r.set_view(
        {.orthographic = true, .orthographic_size = 4, .near_plane = 0.3f, .far_plane = 10, .viewport = {0, 0, 8, 8}});
    const Color half{1, 1, 1, 0.5f};
    const RasterVertex a{{-4, -4, 1}, half}, b{{4, -4, 1}, half}, c{{4, 4, 1}, half}, d{{-4, 4, 1}, half};
    r.draw_triangle({a, b, c}, Rasterizer::kBlended);
    r.draw_triangle({a, c, d}, Rasterizer::kBlended);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(rgb(r, x, y)[0], 128) << "pixel " << x << "," << y;
}

TEST(RasterizerTest, BlendedTrianglesTestDepthWithoutWritingIt) {
    Rasterizer r(8, 8, kBlack);
    r.set_view(wide_view(8, 8));
    r.draw_triangle(triangle(2, {0, 0, 1, 1}), Rasterizer::kOpaque);
    r.draw_triangle(triangle(4, {1, 0, 0, 0.5f}, 2.0f), Rasterizer::kBlended);     // behind: hidden
    r.draw_triangle(triangle(1, {0, 1, 0, 0.5f}, 2.0f), Rasterizer::kBlended);     // in front: over the blue
    r.draw_triangle(triangle(1.5f, {1, 0, 0, 0.5f}, 2.0f), Rasterizer::kBlended);  // behind the green, before the blue
    EXPECT_EQ(rgb(r, 4, 4), (std::array<std::uint8_t, 3>{128, 64, 64}));
}

}  // namespace
}  // namespace korvex::test
