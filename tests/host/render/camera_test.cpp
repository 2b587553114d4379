// Cameras and the screen: pixel rectangles, rays through screen points, the main-camera rule, the
// screen setting and debug lines in the trace.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "host/expect_near.h"
#include "common/behaviour_world.h"
#include "korvex/host/inspect/json_lines_trace.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

class CameraTest : public BehaviourWorld {
protected:
    CameraTest() : BehaviourWorld(host_registry(), WorldSettings{.screen_width = 800, .screen_height = 400}) {}
    Camera& camera(const std::string& name, bool main = false) {
        GameObject& g = world_->scene().create(name);
        auto& c = g.add_component<Camera>();
        c.is_main = main;
        return c;
    }
};

TEST_F(CameraTest, TheViewportBecomesAPixelRectangleClippedToTheScreen) {
    Camera& c = camera("Cam");
    // The expected rectangle is x, y, width and height in pixels. In the third case x runs from
    // -400 to 400 and y from 200 to 600, and clipping leaves 400 by 200. In the fourth both sides
    // clamp to x = 800, giving zero width but the full height.
    struct Case {
        float x, y, w, h;
        Rect expected;
    } cases[] = {
        {0, 0, 1, 1, {0, 0, 800, 400}},
        {0.5f, 0.25f, 0.5f, 0.5f, {400, 100, 400, 200}},
        {-0.5f, 0.5f, 1, 1, {0, 200, 400, 200}},
        {1.5f, 0, 1, 1, {800, 0, 0, 400}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
    };
    // One camera serves every case, so all four fields are rewritten on each pass.
    for (const Case& k : cases) {
        c.viewport_x = k.x;
        c.viewport_y = k.y;
        c.viewport_width = k.w;
        c.viewport_height = k.h;
        EXPECT_EQ(c.pixel_rect(), k.expected) << k.x << " " << k.y << " " << k.w << " " << k.h;
    }
}

TEST_F(CameraTest, ScreenRaysStartOnTheNearPlaneAndSpanTheFieldOfView) {
    Camera& c = camera("Cam");
    c.transform().set_position({1, 2, 3});
    c.near_plane = 0.5f;
    c.field_of_view = 90.0f;  // the top edge is 45 degrees up
    Ray centre = c.screen_point_to_ray({400, 200, 0});
    // The origin lies on the near plane, 0.5 ahead of the camera's z of 3, not at the camera
    // itself.
    expect_near(centre.origin, {1, 2, 3.5f});
    expect_near(centre.direction, {0, 0, 1});
    const Ray top = c.screen_point_to_ray({400, 400, 0});
    expect_near(top.direction, Vector3{0, 1, 1}.normalized());
    // At 45 degrees the ray has risen 0.5 by the time it reaches the near plane, so y is 2.5.
    expect_near(top.origin, {1, 2.5f, 3.5f});
    // Aspect 2: the right edge lies twice as far out as the top one; (0, 0) is bottom-left.
    const Ray corner = c.screen_point_to_ray({0, 0, 0});
    expect_near(corner.direction, Vector3{-2, -1, 1}.normalized());
    EXPECT_NEAR(corner.direction.magnitude(), 1.0f, 1e-6f);

    // Turned to look along +X, the centre ray follows.
    c.transform().set_local_euler_angles({0, 90, 0});
    centre = c.screen_point_to_ray({400, 200, 0});
    expect_near(centre.direction, {1, 0, 0});
    // After the quarter turn the near-plane offset runs along X: 1 + 0.5, with z back at 3.
    expect_near(centre.origin, {1.5f, 2, 3});

    // Orthographic rays are parallel, offset by the size (half the height) and the aspect.
    c.transform().set_local_euler_angles({0, 0, 0});
    c.orthographic = true;
    c.orthographic_size = 2.0f;
    const Ray ortho = c.screen_point_to_ray({800, 400, 0});
    expect_near(ortho.direction, {0, 0, 1});
    // The top right corner is 2 up and, at aspect 2, 4 to the right.
    expect_near(ortho.origin, {1 + 4, 2 + 2, 3.5f});

    // A viewport of the right half maps its own corners.
    c.orthographic = false;
    c.viewport_x = 0.5f;
    c.viewport_width = 0.5f;
    // The viewport now spans pixels 400 to 800, so its centre is x = 600, and that ray points
    // straight ahead.
    expect_near(c.screen_point_to_ray({600, 200, 0}).direction, {0, 0, 1});
}

TEST_F(CameraTest, TheMainCameraIsTheFirstLiveOneMarkedMain) {
    EXPECT_EQ(Camera::main(world_->services()), nullptr);
    camera("Plain");
    EXPECT_EQ(Camera::main(world_->services()), nullptr);
    Camera& first = camera("First", true);
    Camera& second = camera("Second", true);
    EXPECT_EQ(Camera::main(world_->services()), &first);
    first.game_object().set_active(false);
    EXPECT_EQ(Camera::main(world_->services()), &second);
    first.game_object().set_active(true);  // live again, after the second
    EXPECT_EQ(Camera::main(world_->services()), &second);
    second.set_enabled(false);
    EXPECT_EQ(Camera::main(world_->services()), &first);
    world_->scene().destroy(first.game_object());
    world_->step();
    EXPECT_EQ(Camera::main(world_->services()), nullptr);
}

TEST(ScreenSettings, TheSceneSetsTheScreenWithinRange) {
    World world(host_registry());
    EXPECT_EQ(world.settings().screen_width, 1920);
    EXPECT_EQ(world.settings().screen_height, 1080);
    const char* ok = R"({"format": "korvex-scene", "version": 1, "settings": {"screen_width": 640, "screen_height": 480}})";
    ASSERT_TRUE(load_scene_text(ok, "ok.json", world).ok());
    EXPECT_EQ(world.settings().screen_width, 640);
    EXPECT_EQ(world.settings().screen_height, 480);

    const char* bad = R"({"format": "korvex-scene", "version": 1, "settings": {"screen_width": 0, "screen_height": 20000}})";
    World other(host_registry());
    const LoadResult r = load_scene_text(bad, "bad.json", other);
    // One value is too low and the other too high, and both are reported: loading does not stop at
    // the first error.
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].path, "/settings/screen_width");
    EXPECT_EQ(r.errors[1].path, "/settings/screen_height");
    EXPECT_NE(r.errors[0].message.find("from 1 to 16384"), std::string::npos) << r.errors[0].message;

    const char* cam = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "C", "components": [
        {"class": "Camera", "fields": {"nearPlane": 5, "farPlane": 1, "fieldOfView": 180}}]}]})";
    World third(host_registry());
    const LoadResult c = load_scene_text(cam, "cam.json", third);
    // A far plane nearer than the near plane is reported at farPlane. The errors do not follow the
    // order of the text, where farPlane comes before fieldOfView.
    ASSERT_EQ(c.errors.size(), 2u);
    EXPECT_EQ(c.errors[0].path, "/objects/0/components/0/fields/fieldOfView");
    EXPECT_EQ(c.errors[1].path, "/objects/0/components/0/fields/farPlane");
}

TEST(DebugLines, LinesAreTracedAndKeptForTheirDuration) {
    World world(host_registry());
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    JsonLinesTrace trace(out);
    world.set_trace(&trace);
    world.draw_line({1, 2, 3}, {0, 0, 10}, {1, 0, 0, 1}, 0.0f);
    world.draw_line({0, 0, 0}, {1, 1, 1}, {0, 1, 0, 0.5f}, 0.05f);
    EXPECT_EQ(world.debug_lines().size(), 2u);
    world.step();  // the frame-only line goes at the end of its frame
    ASSERT_EQ(world.debug_lines().size(), 1u);
    EXPECT_EQ(world.debug_lines()[0].duration, 0.05f);
    world.run(3);  // 4/60 s is past 0.05 s
    EXPECT_TRUE(world.debug_lines().empty());

    // The trace wrote to this same stream, and C requires repositioning between writing and
    // reading.
    std::rewind(out);
    char buf[512] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, out), nullptr);
    // fgets keeps the line break, so the expected text ends with one. Only the first line is
    // compared, the one drawn in frame 0 before any step.
    EXPECT_STREQ(buf, R"({"frame":0,"time":0.0,"type":"line","origin":[1.0,2.0,3.0],"vector":[0.0,0.0,10.0],)"
                      R"("color":[1.0,0.0,0.0,1.0],"duration":0.0})"
                      "\n");
    std::fclose(out);
}

}  // namespace
}  // namespace korvex::test
