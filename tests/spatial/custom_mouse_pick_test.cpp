// CustomMousePick on a real Bullet world: the pixel-rectangle test with its edges, picking under the
// mouse, the cleared outputs, the choice of camera and the debug line.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "korvex/spatial/custom_mouse_pick.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

// Serves both as an unlimited ray distance and as the distance stored when nothing was hit.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Comparisons with NaN are false, so a position with a NaN coordinate must count as outside the
// rectangle.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A camera at the origin looking along +Z whose viewport is the middle of the 800 x 400 screen:
/// pixels (200, 100) to (600, 300). A box "Target" fills the view 10 ahead; the mouse is at the
/// rectangle's centre. One machine picks in its start state; the outputs start as sentinels.
class MousePickScene : public SpatialWorld {
protected:
    // Makes a new world for each call, so a test can call it once per case. Every output is bound
    // to a variable holding a value that no pick here would give, which lets the checks tell
    // unchanged, cleared and written apart.
    CustomMousePick& build() {
        make_world();
        Camera& cam = camera("Cam");
        // The viewport is given in fractions of the screen: 0.25 of 800 is 200 and half of 800
        // adds 400, giving x from 200 to 600. The same fractions of 400 give y from 100 to 300.
        cam.viewport_x = 0.25f;
        cam.viewport_y = 0.25f;
        cam.viewport_width = 0.5f;
        cam.viewport_height = 0.5f;
        // The box is 1 deep and centred at z = 10, so its front face is at 9.5. It is on layer 3,
        // which the layer mask cases rely on.
        box("Target", {0, 0, 10}, {40, 40, 1}, 3);
        // Placed well below the view so that the ray can't hit it; it is the starting value of the
        // object output and also an object without a camera.
        GameObject& marker = object("Marker", {0, -50, 0});
        world().input().set_mouse_position({400, 200, 0});
        StateMachine& m = machine("Picker");
        State& s = m.add_state("Pick");
        auto& pick = m.add_action<CustomMousePick>(s);
        // The position decides whether to pick at all, while the mouse set above decides where the
        // ray goes. Both start at the centre, and tests move them separately.
        pick.screenPosition.bind(&variable(m, "screen", Vector3{400, 200, 0}));
        pick.storeDidPickObject.bind(&variable(m, "did", true));
        pick.storeGameObject.bind(&variable(m, "object", ObjectRef(&marker)));
        pick.storePoint.bind(&variable(m, "point", Vector3{-1, -1, -1}));
        pick.storeNormal.bind(&variable(m, "normal", Vector3{-1, -1, -1}));
        pick.storeDistance.bind(&variable(m, "distance", -1.0f));
        machine_ = &m;
        return pick;
    }
    // Valid after build(), which sets machine_; before that the pointer is null.
    Variable& var(const char* name) { return *machine_->find_variable(name); }
    // An empty reference gives a dash, so a cleared output can be compared as text.
    std::string object_name() {
        const GameObject* g = var("object").get<ObjectRef>().get();
        return g ? g->name() : "-";
    }
    // For a ray through the centre: the front face is at 9.5 and the ray starts at 0.3, which
    // makes the distance 9.2. The normal points back towards the camera.
    void expect_picked(const char* name) {
        EXPECT_EQ(object_name(), name);
        EXPECT_NEAR(var("distance").get<float>(), 9.2f, 1e-3f);  // from the near plane at 0.3
        EXPECT_NEAR(var("point").get<Vector3>().z, 9.5f, 1e-3f);
        EXPECT_EQ(var("normal").get<Vector3>(), (Vector3{0, 0, -1}));
    }
    // A cleared distance is infinity and not 0, which would read as a hit right at the start of
    // the ray. The did output is left to the caller, since it differs between the cases.
    void expect_cleared() {
        EXPECT_EQ(object_name(), "-");
        EXPECT_EQ(var("distance").get<float>(), kInf);
        EXPECT_EQ(var("point").get<Vector3>(), Vector3::zero());
        EXPECT_EQ(var("normal").get<Vector3>(), Vector3::zero());
    }
    // Checks for the starting values from build(), which means the action returned before it
    // touched its outputs.
    void expect_unchanged() {
        EXPECT_EQ(object_name(), "Marker");
        EXPECT_EQ(var("distance").get<float>(), -1.0f);
        EXPECT_EQ(var("point").get<Vector3>(), (Vector3{-1, -1, -1}));
    }
    StateMachine* machine_ = nullptr;
};

// The rectangle includes its left and bottom edges and excludes its right and top ones: x = 200 is
// inside and x = 600 is outside, while 599.99 still picks.
TEST_F(MousePickScene, PicksOnlyWhenThePositionLiesInsideTheRectangle) {
    struct Case {
        const char* name;
        Vector3 screen;
        bool inside;
    };
    const Case cases[] = {
        {"centre", {400, 200, 0}, true},
        {"bottom-left corner", {200, 100, 0}, true},
        {"just inside the top-right", {599.99f, 299.99f, 0}, true},
        {"right edge", {600, 100, 0}, false},
        {"top edge", {300, 300, 0}, false},
        {"left of the rectangle", {199.99f, 150, 0}, false},
        {"below it", {300, 99.99f, 0}, false},
        {"NaN x", {kNaN, 150, 0}, false},
        {"NaN y", {300, kNaN, 0}, false},
        {"infinite", {-kInf, 150, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomMousePick& pick = build();
        var("screen").set_value(c.screen);
        // Replaces the starting value true, so that true after the step shows a write by the pick.
        var("did").set_value(false);
        world().step();
        // Being outside the rectangle still counts as a completed pick, so the action finishes in
        // both cases.
        EXPECT_TRUE(pick.finished());
        if (c.inside) {
            EXPECT_TRUE(var("did").get<bool>());
            expect_picked("Target");
        } else {
            EXPECT_FALSE(var("did").get<bool>());  // not written outside the rectangle
            expect_cleared();
        }
    }
}

TEST_F(MousePickScene, TheRayGoesThroughTheMouseWhereverThePositionPoints) {
    struct Case {
        const char* name;
        Vector3 mouse;
        float distance;
        int layer;
        bool picked;
    };
    // Target's face is 9.2 from the start of the ray along the view axis, so a distance of 9 falls
    // short while 100 reaches it. Layer 4 misses because Target is on layer 3.
    const Case cases[] = {
        {"mouse on the target", {250, 120, 0}, 100, 3, true},
        {"mouse outside the rectangle, still in front of the target", {100, 200, 0}, 100, 3, true},
        {"too short", {400, 200, 0}, 9, 3, false},
        {"unlimited", {400, 200, 0}, kInf, 3, true},
        {"negative distance: no hit", {400, 200, 0}, -1, 3, false},
        {"other layer", {400, 200, 0}, 100, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomMousePick& pick = build();
        pick.rayDistance = FloatParam(c.distance);
        pick.layerMask.emplace_back(c.layer);
        // Inside the rectangle but far from each mouse position in the table, so a ray sent
        // through this point by mistake would differ from the one through the mouse.
        var("screen").set_value(Vector3{590, 110, 0});
        world().input().set_mouse_position(c.mouse);
        world().step();
        // The variable started as true, so a false here was written by the miss. Inside the
        // rectangle a miss is stored, unlike a position outside it.
        EXPECT_EQ(var("did").get<bool>(), c.picked);
        if (c.picked) EXPECT_EQ(object_name(), "Target");
        else expect_cleared();
        EXPECT_EQ(pick.hit().has_collider(), c.picked);
    }
}

TEST_F(MousePickScene, WithoutAUsableCameraNothingIsWritten) {
    struct Case {
        const char* name;
        enum { NoMain, InactiveCamera, NamedWithoutCamera } setup;
        const char* error;
    };
    const Case cases[] = {
        {"no main camera", Case::NoMain, nullptr},
        {"camera object inactive in itself", Case::InactiveCamera, nullptr},
        {"named object without a camera", Case::NamedWithoutCamera, "Missing Camera Component!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomMousePick& pick = build();
        pick.everyFrame = true;
        GameObject& cam = *world().scene().find("Cam");
        if (c.setup == Case::NoMain) cam.get_component<Camera>()->is_main = false;
        if (c.setup == Case::InactiveCamera) {
            pick.camera = GameObjectParam(ObjectRef(&cam));
            cam.set_active(false);
        }
        if (c.setup == Case::NamedWithoutCamera) pick.camera = GameObjectParam(ObjectRef(world().scene().find("Marker")));
        for (int i = 0; i < 3; ++i) world().step();
        EXPECT_TRUE(var("did").get<bool>());
        expect_unchanged();
        EXPECT_EQ(logged(LogLevel::Error).size(), c.error ? 1u : 0u);  // once per entry, not every frame
        if (c.error) {
            EXPECT_TRUE(logged(LogLevel::Error, c.error));
        }
        EXPECT_FALSE(pick.finished());
    }
}

TEST_F(MousePickScene, TheCameraIsChosenAgainAtEveryPick) {
    CustomMousePick& pick = build();
    pick.everyFrame = true;
    world().step();
    expect_picked("Target");
    // A second camera turned away becomes the main one when the first is no longer marked.
    Camera& away = camera("Away", {0, 0, 0});
    // Half a turn around y makes this camera look along -Z, with Target behind it.
    away.transform().set_rotation(Quaternion::euler({0, 180, 0}));
    world().scene().find("Cam")->get_component<Camera>()->is_main = false;
    var("screen").set_value(Vector3{100, 100, 0});  // inside the full-screen viewport of "Away"
    world().step();
    // The first pick left true. The point (100, 100) is outside the old camera's rectangle, where
    // did is not written, so false shows that the new camera was used and its ray missed.
    EXPECT_FALSE(var("did").get<bool>());
    expect_cleared();
}

TEST_F(MousePickScene, DrawsTheRayAsADebugLineWhenAskedTo) {
    CustomMousePick& pick = build();
    pick.debugLine = true;
    pick.debugColor = ColorParam(Color{1, 0, 0, 1});
    pick.rayDistance = FloatParam(50.0f);
    world().step();
    // The drawing is requested once and the action runs once, so one line is expected.
    ASSERT_EQ(trace_.lines.size(), 1u);  // shown for the frame it was drawn in only
    const DebugLine& line = trace_.lines[0];
    EXPECT_EQ(line.duration, 0.0f);
    EXPECT_NEAR(line.origin.z, 0.3f, 1e-6f);
    // The vector is the ray direction times the full rayDistance of 50. It is not cut off at
    // Target, which is hit after 9.2.
    EXPECT_NEAR(line.vector.z, 50.0f, 1e-4f);
    EXPECT_EQ(line.color, (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace korvex::test
