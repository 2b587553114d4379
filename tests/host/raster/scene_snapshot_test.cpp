// Snapshots of small scenes through a real world: a line renderer's world-space width, lights in
// the flat shading, canvas groups' alpha on the interface, and the camera's viewport.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "common/behaviour_world.h"
#include "korvex/host/raster/interface_painter.h"
#include "korvex/host/raster/scene_snapshot.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

/// Loads a scene whose objects are `objects` (JSON) on a 100 by 100 screen, with an orthographic
/// camera 5 units high each way from the origin, and draws it at `size` by `size`.
class Snapshot {
public:
    explicit Snapshot(const std::string& objects, const std::string& extra = {}, const std::string& camera = {},
                      int size = 100)
        : world_(host_registry()), size_(size) {
        const std::string text = R"({"format": "korvex-scene", "version": 1,
            "settings": {"screen_width": 100, "screen_height": 100}, )" +
                                 extra + R"(
            "objects": [{"name": "Eye", "transform": {"position": [0, 0, -10]},
                         "components": [{"class": "Camera", "fields": {"main": true, "orthographic": true,
                                                                      "orthographicSize": 5)" +
                                 camera + R"(}}]}, )" + objects + "]}";
        const LoadResult loaded = load_scene_text(text, "test.json", world_);
        EXPECT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors.front().to_string());
        world_.step();
        picture_ = render_snapshot(world_.scene(), *Camera::main(world_.services()), {size, size, 100, 100});
    }
    std::array<int, 3> at(int x, int y) const {
        const std::uint8_t* p = picture_.at(x, y);
        return {p[0], p[1], p[2]};
    }
    /// How many pixels of column x differ from the background.
    int covered_in_column(int x) const {
        int n = 0;
        for (int y = 0; y < size_; ++y) n += at(x, y) != background();
        return n;
    }
    static std::array<int, 3> background() {
        const auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
        return {byte(kSnapshotBackground.r), byte(kSnapshotBackground.g), byte(kSnapshotBackground.b)};
    }

private:
    World world_;
    int size_;
    Image picture_;
};

TEST(SceneSnapshotTest, ALineIsAsWideAsItsWorldSpaceWidthsAndRunsFromStartToEndColour) {
    // 10 world units over 100 pixels: a line 2 wide at the start and 1 at the end covers 20 pixels
    // of a column at its start and 10 at its end.
    const Snapshot s(R"({"name": "Beam", "components": [{"class": "LineRenderer", "fields": {
        "positions": [[-4, 0, 0], [4, 0, 0]], "startWidth": 2, "endWidth": 1,
        "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 1]}}]})");
    EXPECT_EQ(s.covered_in_column(10), 20);  // 1.994 wide at x = -3.95: 20 pixel centres
    EXPECT_EQ(s.covered_in_column(89), 10);  // 1.006 wide at x = 3.95
    EXPECT_EQ(s.covered_in_column(5), 0);    // before the first position
    EXPECT_GT(s.at(10, 50)[0], 240);
    EXPECT_LT(s.at(10, 50)[2], 15);
    EXPECT_GT(s.at(89, 50)[2], 240);
}

TEST(SceneSnapshotTest, ALineStopsOnceItsSegmentsHaveVisitedSixteenPicturesOfPixels) {
    // 300 segments back and forth across the middle, each pair of triangles visiting some 1,600
    // pixels, then one along the top: the budget of 16 pictures (160,000 pixels) is spent before
    // that last one, which is left out, while the first ones are drawn.
    std::string positions;
    for (int i = 0; i <= 300; ++i) positions += std::string(i ? ", " : "") + (i % 2 ? "[4, 0, 0]" : "[-4, 0, 0]");
    positions += ", [-4, 4, 0], [4, 4, 0]";
    const Snapshot s(R"({"name": "Scribble", "components": [{"class": "LineRenderer", "fields": {
        "positions": [)" +
                     positions + R"(], "startWidth": 1, "endWidth": 1}}]})");
    EXPECT_NE(s.at(50, 50), Snapshot::background());
    EXPECT_EQ(s.at(50, 10), Snapshot::background());
}

TEST(SceneSnapshotTest, AFaceIsLitByTheLightsFacingItAndTheAmbientTermAlone) {
    // A white quad facing the camera (-z), lit by a directional light shining along +z (straight
    // at it) or along -z (from behind: only the ambient term is left).
    const std::string quad = R"({"name": "Card", "components": [{"class": "MeshFilter", "fields": {"mesh": "quad"}},
        {"class": "MeshRenderer", "fields": {"materials": ["White"]}}], "transform": {"scale": [4, 4, 1]}})";
    const std::string white = R"("materials": [{"name": "White", "colors": {"_Color": [1, 1, 1, 1]}}],)";
    const auto lit = [&](const std::string& rotation, float intensity) {
        const Snapshot s(quad + R"(, {"name": "Sun", "transform": {"rotation": )" + rotation +
                             R"(}, "components": [{"class": "Light", "fields": {"type": "directional", "intensity": )" +
                             std::to_string(intensity) + "}}]}",
                         white);
        return s.at(50, 50)[0];
    };
    const auto byte = [](float v) { return static_cast<int>(std::min(v, 1.0f) * 255.0f + 0.5f); };
    EXPECT_EQ(lit("[0, 0, 0]", 0.5f), byte(kAmbientLight + 0.5f));
    EXPECT_EQ(lit("[0, 180, 0]", 0.5f), byte(kAmbientLight));
    EXPECT_EQ(lit("[0, 0, 0]", 0.0f), byte(kAmbientLight));
}

TEST(SceneSnapshotTest, CanvasGroupsMultiplyTheirAlphaDownTheInterface) {
    // A panel at the screen's centre under a group at 0.5 inside a group at 0.5: its fill is the
    // panel colour at a quarter of its alpha over the background.
    const Snapshot s(R"({"name": "Canvas", "components": [{"class": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
        {"class": "CanvasGroup", "fields": {"alpha": 0.5}}],
        "children": [{"name": "Panel", "components": [{"class": "RectTransform", "fields": {"sizeDelta": [40, 40]}},
                                                     {"class": "CanvasGroup", "fields": {"alpha": 0.5}}]},
                     {"name": "Clear", "components": [{"class": "RectTransform", "fields": {"sizeDelta": [10, 10],
                                                       "anchoredPosition": [-40, -40]}},
                                                      {"class": "CanvasGroup", "fields": {"alpha": 0}}]}]})");
    const auto over = [](int under, float colour, float alpha) {
        const float d = static_cast<float>(under) / 255.0f;
        return static_cast<int>((d + (colour - d) * alpha) * 255.0f + 0.5f);
    };
    const std::array<int, 3> bg = Snapshot::background();
    EXPECT_EQ(s.at(50, 50)[0], over(bg[0], 1.0f, kInterfacePanel.a * 0.25f));
    EXPECT_EQ(s.at(30, 50)[0], over(over(bg[0], 1.0f, kInterfacePanel.a * 0.25f), 1.0f, kInterfaceOutline.a * 0.25f))
        << "the left edge's outline";
    EXPECT_EQ(s.at(10, 90), bg) << "a group at alpha 0 hides its panel";
    EXPECT_EQ(s.at(5, 5), bg) << "the canvas root is the screen, not a panel";
}

TEST(SceneSnapshotTest, OnlyTheCamerasViewportIsDrawnIntoTheRestStaysBlack) {
    // The right half of the screen, at a picture twice the screen's size.
    const Snapshot s(R"({"name": "Dot", "components": [{"class": "MeshFilter", "fields": {"mesh": "cube"}},
        {"class": "MeshRenderer"}]})",
                     "", R"(, "viewportX": 0.5, "viewportWidth": 0.5)", 200);
    EXPECT_EQ(s.at(40, 100), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(s.at(110, 10), Snapshot::background());
    // The cube, 1 of the view's 10 units high, in the middle of the viewport: 20 pixels of 200.
    EXPECT_NE(s.at(150, 100), Snapshot::background());
    EXPECT_EQ(s.covered_in_column(150), 20);
}

}  // namespace
}  // namespace korvex::test
