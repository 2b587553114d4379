// RaycastFromScreen on a real Bullet world: distance, layers, the stored outputs and the machine's
// last ray-cast hit, and the choice of camera.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korvex/spatial/raycast_from_screen.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

// On the 800 x 400 screen of make_world() this is the middle, so the ray runs straight along the
// camera's +Z axis. kRight lies 300 pixels to the right of it, three quarters of the way to the
// edge, and its ray clears "Front" and "Back".
constexpr Vector3 kCentre{400, 200, 0};
constexpr Vector3 kRight{700, 200, 0};

/// A camera at the origin looking along +Z; "Front" (layer 2) and "Back" (layer 0) straight ahead at
/// 10 and 20, "Far" (layer 5) 300 away along the ray through kRight. One machine casts once in
/// state "Cast" and goes to "Hit" on HIT; storeHitObject starts as "Marker".
class RaycastScene : public SpatialWorld {
protected:
    // Returns before any frame has run. The machine starts in the first step(), so a test can
    // still change the action's parameters and the variables, and the first cast sees them. Each
    // call replaces the world and clears log and trace, so references from an earlier build() must
    // not be used again.
    RaycastFromScreen& build() {
        make_world();
        Camera& cam = camera("Cam");
        box("Front", {0, 0, 10}, {2, 2, 1}, 2);
        box("Back", {0, 0, 20}, {6, 6, 1}, 0);
        // The camera has to exist first, because "Far" is placed on its ray and not at fixed
        // coordinates. With its centre 300 along that ray and a size of 4, it is out of reach at
        // distance 100 and within reach at 400.
        const Ray far_ray = cam.screen_point_to_ray(kRight);
        box("Far", far_ray.point(300.0f), {4, 4, 4}, 5);
        GameObject& marker = object("Marker", {0, -50, 0});
        StateMachine& m = machine("Gun");
        m.declare_event("HIT");
        State& s = m.add_state("Cast");
        State& hit = m.add_state("Hit");
        m.add_transition(s, "HIT", hit);
        auto& cast = m.add_action<RaycastFromScreen>(s);
        cast.fromScreenPosition.bind(&variable(m, "screen", kCentre));
        // Starts as true, so the false expected after a miss has to be written by the action.
        cast.storeDidHit.bind(&variable(m, "didHit", true));
        cast.storeHitObject.bind(&variable(m, "hitObject", ObjectRef(&marker)));
        cast.hitEvent = EventParam("HIT");
        cast.repeatInterval = IntParam(0);
        machine_ = &m;
        return cast;
    }
    Variable& var(const char* name) { return *machine_->find_variable(name); }
    // Gives "-" when the variable refers to no object, which keeps a cleared reference apart from
    // an untouched "Marker".
    std::string hit_object() {
        const GameObject* g = var("hitObject").get<ObjectRef>().get();
        return g ? g->name() : "-";
    }
    StateMachine* machine_ = nullptr;
};

TEST_F(RaycastScene, CastsWithTheDistanceAndLayersItIsGiven) {
    struct Case {
        const char* name;
        Vector3 screen;
        float distance;
        std::vector<int> layers;
        bool invert;
        const char* expected;  ///< object hit, or nullptr for a miss
    };
    // Distances count from the near plane at 0.3. The near face of "Front" is at z = 10 - 0.5 =
    // 9.5, so its hit is at 9.2 and a distance of 5 falls short. With layers 0 and 2 both asked
    // for, the nearer "Front" wins over "Back".
    const Case cases[] = {
        {"layer 2 skipped by default", kCentre, 100, {}, false, "Back"},
        {"layer 2 asked for", kCentre, 100, {2}, false, "Front"},
        {"layer 2 and 0", kCentre, 100, {0, 34}, false, "Front"},  // 34 mod 32 = 2
        {"inverted", kCentre, 100, {2}, true, "Back"},
        {"no layer of the list in the way", kCentre, 100, {5}, false, nullptr},
        {"beyond the distance", kRight, 100, {}, false, nullptr},
        {"unlimited", kRight, -1, {}, false, "Far"},
        {"long enough", kRight, 400, {}, false, "Far"},
        {"short of the front", kCentre, 5, {2}, false, nullptr},
        {"off everything", {0, 0, 0}, 100, {}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastFromScreen& cast = build();
        cast.distance = FloatParam(c.distance);
        for (int layer : c.layers) cast.layerMask.emplace_back(layer);
        cast.invertMask = BoolParam(c.invert);
        var("screen").set_value(c.screen);
        world().step();
        const RaycastHit& last = machine_->last_raycast_hit();
        EXPECT_EQ(var("didHit").get<bool>(), c.expected != nullptr);
        EXPECT_EQ(hit_object(), c.expected ? c.expected : "Marker");  // a miss keeps the object
        EXPECT_EQ(machine_->active_state()->name(), c.expected ? "Hit" : "Cast");
        EXPECT_EQ(last.has_collider(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(last.game_object()->name(), c.expected);
            EXPECT_GT(last.distance, 0.0f);
            // The boxes are axis-aligned and entered through the face turned to the camera, so the
            // normal points back along -Z, even for the slanted ray to "Far".
            EXPECT_FLOAT_EQ(last.normal.z, -1.0f);
        } else {
            EXPECT_EQ(last.distance, 0.0f);  // the zeroed record
            EXPECT_EQ(last.point, Vector3::zero());
        }
        EXPECT_TRUE(cast.finished());
    }
}

TEST_F(RaycastScene, ADistanceOfZeroCastsNothing) {
    RaycastFromScreen& cast = build();
    cast.distance = FloatParam(0.0f);
    // "Back" is straight ahead, so a cast that did run would turn this to true.
    var("didHit").set_value(false);
    machine_->last_raycast_hit().distance = 42;  // untouched without a cast
    world().step();
    EXPECT_FALSE(var("didHit").get<bool>());
    EXPECT_EQ(hit_object(), "Marker");
    EXPECT_EQ(machine_->last_raycast_hit().distance, 42.0f);
    EXPECT_EQ(machine_->active_state()->name(), "Cast");
    // The action still finishes. "Cast" has no transition for FINISHED, so that event is ignored
    // and the machine stays where it is.
    EXPECT_EQ(trace_.events, std::vector<std::string>{"FINISHED ignored"});  // no HIT
}

TEST_F(RaycastScene, AMissAfterAHitKeepsTheObjectOfTheHit) {
    RaycastFromScreen& cast = build();
    // Without the event the machine stays in "Cast", and an interval of 1 then casts in every
    // frame, so one entry sees both the hit and the miss.
    cast.hitEvent.set_none();
    cast.repeatInterval = IntParam(1);
    world().step();
    EXPECT_TRUE(var("didHit").get<bool>());
    EXPECT_EQ(hit_object(), "Back");
    // The near face of "Back" is at 20 - 0.5 = 19.5, less the 0.3 of the near plane.
    EXPECT_NEAR(machine_->last_raycast_hit().distance, 19.2f, 1e-3f);  // from the near plane at 0.3
    var("screen").set_value(Vector3{0, 0, 0});
    world().step();
    EXPECT_FALSE(var("didHit").get<bool>());
    EXPECT_EQ(hit_object(), "Back");
    // Unlike storeHitObject, the machine's last hit is overwritten by the miss.
    EXPECT_FALSE(machine_->last_raycast_hit().has_collider());
}

TEST_F(RaycastScene, TheCameraComesFromTheObjectOrIsTheMainCamera) {
    struct Case {
        const char* name;
        enum { Main, Named, NamedWithoutCamera, NoMain } camera;
        const char* error;  ///< nullptr: a cast is made
        const char* expected;
    };
    const Case cases[] = {
        {"main camera", Case::Main, nullptr, "Back"},
        // "Side" looks past everything, and is used although "Cam" is the main camera.
        {"named camera", Case::Named, nullptr, nullptr},
        {"named object without a camera", Case::NamedWithoutCamera, "Missing Camera Component!", nullptr},
        {"no main camera", Case::NoMain, "No main camera", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastFromScreen& cast = build();
        cast.hitEvent.set_none();
        cast.repeatInterval = IntParam(1);
        Camera& side = camera("Side", {100, 0, 0}, false);
        if (c.camera == Case::Named) cast.camera.object = GameObjectParam(ObjectRef(&side.game_object()));
        if (c.camera == Case::NamedWithoutCamera)
            cast.camera.object = GameObjectParam(ObjectRef(world().scene().find("Marker")));
        if (c.camera == Case::NoMain) world().scene().find("Cam")->get_component<Camera>()->is_main = false;
        var("didHit").set_value(c.error != nullptr);
        world().step();
        world().step();
        if (c.error) {
            EXPECT_TRUE(logged(LogLevel::Error, c.error));
            EXPECT_EQ(logged(LogLevel::Error).size(), 1u);
            EXPECT_TRUE(cast.finished());
            EXPECT_TRUE(var("didHit").get<bool>());  // not written: no cast
        } else {
            EXPECT_EQ(logged(LogLevel::Error).size(), 0u);
            EXPECT_EQ(var("didHit").get<bool>(), c.expected != nullptr);
            EXPECT_EQ(hit_object(), c.expected ? c.expected : "Marker");
        }
    }
}

TEST_F(RaycastScene, ACameraDestroyedWhileTheStateIsActiveStopsTheCasts) {
    RaycastFromScreen& cast = build();
    cast.hitEvent.set_none();
    cast.repeatInterval = IntParam(1);
    world().step();
    world().scene().destroy(*world().scene().find("Cam"));
    camera("Spare");  // a new main camera is not taken up before the state is entered again
    world().step();
    for (int i = 0; i < 3; ++i) {
        var("didHit").set_value(false);
        world().step();
        EXPECT_FALSE(var("didHit").get<bool>());
    }
    EXPECT_EQ(logged(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(logged(LogLevel::Error, "the camera chosen on entry was destroyed"));
    EXPECT_FALSE(cast.finished());
}

}  // namespace
}  // namespace korvex::test
