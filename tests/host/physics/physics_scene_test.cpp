// The physics scene on a real Bullet world: ray casts, sphere overlaps, bodies and transforms kept in
// step, determinism, and what a scene file may not give a collider.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/expect_near.h"
#include "common/behaviour_world.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

// Stands for "no limit" as a ray's distance or a sphere's radius, and for a bad value in a
// position or direction.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsTest : public BehaviourWorld {
protected:
    PhysicsTest() : BehaviourWorld(host_registry()) {}

    GameObject& object(const std::string& name, Vector3 position, int layer = 0) {
        GameObject& g = world_->scene().create(name);
        g.transform().set_position(position);
        g.set_layer(layer);
        return g;
    }
    GameObject& box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}, int layer = 0) {
        GameObject& g = object(name, position, layer);
        g.add_component<BoxCollider>().set_size(size);
        return g;
    }
    GameObject& sphere(const std::string& name, Vector3 position, float radius, int layer = 0) {
        GameObject& g = object(name, position, layer);
        g.add_component<SphereCollider>().set_radius(radius);
        return g;
    }
    RaycastHit cast(Vector3 origin, Vector3 direction, float distance = kInf, int mask = -1) {
        return world_->physics().raycast(Ray{origin, direction}, distance, mask);
    }
    std::vector<std::string> overlap(Vector3 centre, float radius, int mask = -1) {
        std::vector<ColliderRef> found;
        world_->physics().overlap_sphere(centre, radius, mask, found);
        std::vector<std::string> names;
        for (const auto& c : found) names.push_back(c.game_object() ? c.game_object()->name() : "-");
        return names;
    }
};

TEST_F(PhysicsTest, RayCastsGiveTheNearestHitOfEachShape) {
    box("Box", {0, 0, 10}, {2, 2, 2});
    sphere("Sphere", {5, 0, 10}, 1.5f);
    GameObject& capsule = object("Capsule", {-5, 0, 10});
    auto& c = capsule.add_component<CapsuleCollider>();
    c.set_radius(0.5f);
    c.set_height(3.0f);
    box("Behind", {0, 0, 20}, {4, 4, 4});

    struct Case {
        Vector3 origin, direction;
        const char* name;
        Vector3 point, normal;
        float distance;
        float tolerance = 1e-6f;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "Box", {0, 0, 9}, {0, 0, -1}, 9},
        {{0, 5, 10}, {0, -1, 0}, "Box", {0, 1, 10}, {0, 1, 0}, 4},
        {{5, 0, 0}, {0, 0, 1}, "Sphere", {5, 0, 8.5f}, {0, 0, -1}, 8.5f},
        {{-5, 10, 10}, {0, -1, 0}, "Capsule", {-5, 1.5f, 10}, {0, 1, 0}, 8.5f},
        {{-10, 0, 10}, {1, 0, 0}, "Capsule", {-5.5f, 0, 10}, {-1, 0, 0}, 4.5f},
        // Not unit length: the direction is normalised.
        {{0, 0, 0}, {0, 0, 7}, "Box", {0, 0, 9}, {0, 0, -1}, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RaycastHit hit = cast(k.origin, k.direction);
        ASSERT_TRUE(hit.has_collider());
        EXPECT_EQ(hit.game_object()->name(), k.name);
        expect_near(hit.point, k.point, k.tolerance);
        expect_near(hit.normal, k.normal, k.tolerance);
        EXPECT_NEAR(hit.distance, k.distance, k.tolerance);
    }
}

TEST_F(PhysicsTest, AMissIsTheZeroedRecordAndBadRaysAreMisses) {
    box("Box", {0, 0, 10}, {2, 2, 2}, 3);
    struct Case {
        const char* what;
        Vector3 origin, direction;
        float distance;
        int mask;
    } cases[] = {
        {"points away", {0, 0, 0}, {0, 0, -1}, kInf, -1},        {"too short", {0, 0, 0}, {0, 0, 1}, 8.9f, -1},
        {"other layers", {0, 0, 0}, {0, 0, 1}, kInf, ~(1 << 3)}, {"zero distance", {0, 0, 0}, {0, 0, 1}, 0, -1},
        {"negative distance", {0, 0, 0}, {0, 0, 1}, -1, -1},     {"NaN distance", {0, 0, 0}, {0, 0, 1}, kNaN, -1},
        {"NaN origin", {kNaN, 0, 0}, {0, 0, 1}, kInf, -1},       {"infinite origin", {0, 0, -kInf}, {0, 0, 1}, kInf, -1},
        {"NaN direction", {0, 0, 0}, {0, kNaN, 1}, kInf, -1},    {"infinite direction", {0, 0, 0}, {0, 0, kInf}, kInf, -1},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, kInf, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const RaycastHit hit = cast(k.origin, k.direction, k.distance, k.mask);
        EXPECT_FALSE(hit.has_collider());
        EXPECT_EQ(hit.game_object(), nullptr);
        EXPECT_EQ(hit.point, Vector3{});
        EXPECT_EQ(hit.normal, Vector3{});
        EXPECT_EQ(hit.distance, 0.0f);
    }
    // The same ray on its layer, and at exactly the distance, hits.
    EXPECT_TRUE(cast({0, 0, 0}, {0, 0, 1}, 9.01f, 1 << 3).has_collider());
}

TEST_F(PhysicsTest, AnUnlimitedRayReachesFarObjectsWithoutLosingPrecision) {
    box("Far", {0, 0, 50000}, {2, 2, 2});
    const RaycastHit hit = cast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_collider());
    // Neighbouring floats near 50000 are about 0.004 apart, so 0.05 allows roughly a dozen of
    // them. An unlimited reach has to become some finite ray inside, and a careless choice there
    // would cost more than this.
    EXPECT_NEAR(hit.distance, 49999.0f, 0.05f);
}

TEST_F(PhysicsTest, OverlapsComeInJoiningOrderOnTheMaskedLayers) {
    // Joining order is creation order here, whatever the distance or the name.
    sphere("C", {0.5f, 0, 0}, 0.5f, 1);
    box("A", {-1, 0, 0}, {1, 1, 1}, 2);
    sphere("B", {0, 1, 0}, 0.5f, 1);
    box("Far", {10, 0, 0});
    // The query sphere reaches "C", "A" and "B" but not "Far", whose near face is at x = 9.5.
    // Sorting by name would put "A" first.
    EXPECT_EQ(overlap({0, 0, 0}, 1.0f), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(overlap({0, 0, 0}, 1.0f, 1 << 1), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(overlap({0, 0, 0}, 1.0f, 0), (std::vector<std::string>{}));
    // An infinite radius is valid and finds everything on the mask, unlike an infinite centre,
    // which finds nothing.
    EXPECT_EQ(overlap({0, 0, 0}, kInf), (std::vector<std::string>{"C", "A", "B", "Far"}));
    EXPECT_EQ(overlap({0, 0, 0}, kInf, 1 << 2), (std::vector<std::string>{"A"}));
    // A sphere that only touches a box's face counts; one short of it does not.
    EXPECT_EQ(overlap({10, 0, 2}, 1.5f), (std::vector<std::string>{"Far"}));
    // The box's face is at z = 0.5. From z = 2 a radius of 1.5 just reaches it, and from 2.1 it
    // ends at 0.6.
    EXPECT_EQ(overlap({10, 0, 2.1f}, 1.5f), (std::vector<std::string>{}));
    for (float bad : {kNaN, -1.0f, -kInf}) EXPECT_TRUE(overlap({0, 0, 0}, bad).empty()) << bad;
    EXPECT_TRUE(overlap({kNaN, 0, 0}, 1.0f).empty());
    EXPECT_TRUE(overlap({kInf, 0, 0}, 1.0f).empty());
}

TEST_F(PhysicsTest, ACompoundBodyReportsTheColliderHitAndEachColliderOnce) {
    GameObject& g = object("Pair", {0, 0, 0});
    g.add_component<RigidBody>().set_use_gravity(false);
    auto& left = g.add_component<BoxCollider>();
    left.set_centre({-2, 0, 0});
    auto& right = g.add_component<SphereCollider>();
    right.set_centre({2, 0, 0});
    const RaycastHit hit = cast({2, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit.has_collider());
    EXPECT_EQ(hit.collider.get(), &right);
    EXPECT_EQ(cast({-2, 0, -5}, {0, 0, 1}).collider.get(), &left);
    std::vector<ColliderRef> found;
    world_->physics().overlap_sphere({0, 0, 0}, 3.0f, -1, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].get(), &left);
    EXPECT_EQ(found[1].get(), &right);
}

TEST_F(PhysicsTest, TriggersAreSeenUnlessTheSceneSaysOtherwise) {
    GameObject& zone = box("Zone", {0, 0, 5}, {2, 2, 2});
    zone.get_component<BoxCollider>()->set_trigger(true);
    box("Wall", {0, 0, 10}, {2, 2, 2});
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}).game_object()->name(), "Zone");
    auto& scene = world_->services().get<PhysicsScene>();
    scene.set_queries_hit_triggers(false);
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}).game_object()->name(), "Wall");
    EXPECT_EQ(overlap({0, 0, 5}, 0.5f), (std::vector<std::string>{}));
}

TEST_F(PhysicsTest, MovedDisabledAndDestroyedObjectsAreSeenAtOnce) {
    GameObject& g = box("Box", {0, 0, 10});
    EXPECT_NEAR(cast({0, 0, 0}, {0, 0, 1}).distance, 9.5f, 1e-3f);
    g.transform().set_position({0, 0, 20});
    EXPECT_NEAR(cast({0, 0, 0}, {0, 0, 1}).distance, 19.5f, 1e-3f);
    g.transform().set_local_scale({4, 4, 4});
    EXPECT_NEAR(cast({0, 0, 0}, {0, 0, 1}).distance, 18.0f, 1e-3f);
    g.set_layer(5);
    EXPECT_FALSE(cast({0, 0, 0}, {0, 0, 1}, kInf, ~(1 << 5)).has_collider());
    EXPECT_TRUE(cast({0, 0, 0}, {0, 0, 1}, kInf, 1 << 5).has_collider());
    // A placement that is not finite is not passed on: the collider stays where it was.
    g.transform().set_position({kNaN, 0, 0});
    EXPECT_NEAR(cast({0, 0, 0}, {0, 0, 1}).distance, 18.0f, 1e-3f);
    g.transform().set_position({0, 0, 20});

    // A parent moves its children's colliders.
    GameObject& parent = object("Parent", {0, 0, 0});
    g.transform().set_parent(&parent.transform(), false);
    g.transform().set_local_position({0, 0, 5});
    parent.transform().set_position({0, 0, 30});
    EXPECT_NEAR(cast({0, 0, 0}, {0, 0, 1}).distance, 33.0f, 1e-3f);

    g.get_component<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(cast({0, 0, 0}, {0, 0, 1}).has_collider());
    g.get_component<BoxCollider>()->set_enabled(true);
    const RaycastHit kept = cast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(kept.has_collider());
    world_->scene().destroy(parent);
    world_->step();
    EXPECT_FALSE(kept.collider.present());
    EXPECT_EQ(kept.game_object(), nullptr);
    EXPECT_FALSE(cast({0, 0, 0}, {0, 0, 1}).has_collider());
}

TEST_F(PhysicsTest, BodiesFallLandAndWriteTheirTransforms) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& ball = sphere("Ball", {0, 5, 0}, 0.5f);
    auto& body = ball.add_component<RigidBody>();
    GameObject& floater = sphere("Floater", {5, 5, 0}, 0.5f);
    auto& still = floater.add_component<RigidBody>();
    still.set_use_gravity(false);

    world_->step();  // one frame of 1/60 s holds no fixed step of 0.02 s yet
    world_->step();
    EXPECT_LT(ball.transform().position().y, 5.0f);
    EXPECT_LT(body.velocity().y, 0.0f);
    world_->run(300);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    EXPECT_TRUE(body.sleeping());
    EXPECT_EQ(floater.transform().position(), (Vector3{5, 5, 0}));

    // An impulse of 2 N s on 1 kg is 2 m/s at once; moving the transform teleports the body.
    still.add_force({2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(still.velocity().x, 2.0f, 1e-5f);
    world_->run(3);
    EXPECT_GT(floater.transform().position().x, 5.0f);
    floater.transform().set_position({-5, 5, 0});
    still.set_velocity({0, 0, 0});
    world_->run(3);
    expect_near(floater.transform().position(), {-5, 5, 0}, 1e-5f);

    // A continuous force acts for one fixed step: 1 N on 1 kg for 0.02 s.
    PhysicsScene& physics = world_->services().get<PhysicsScene>();
    still.add_force({0, 0, 1}, ForceMode::Force);
    physics.step(0.02f);
    physics.step(0.02f);
    EXPECT_NEAR(still.velocity().z, 0.02f, 1e-5f);

    // Drag of 1 per second divides the velocity by 1.02 each step of 0.02 s.
    still.set_drag(1.0f);
    still.set_velocity({1.02f * 1.02f, 0, 0});
    physics.step(0.02f);
    EXPECT_NEAR(still.velocity().x, 1.02f, 1e-4f);
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformAndPushes) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& pusher = box("Pusher", {-3, 0.5f, 0});
    auto& k = pusher.add_component<RigidBody>();
    k.set_kinematic(true);
    GameObject& crate = box("Crate", {0, 0.5f, 0});
    crate.add_component<RigidBody>();
    world_->run(10);
    for (int i = 0; i < 60; ++i) {
        pusher.transform().set_position(pusher.transform().position() + Vector3{0.05f, 0, 0});
        world_->step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 0.5f);
    EXPECT_GT(k.velocity().x, 1.0f);
}

TEST(PhysicsDeterminism, TwoRunsOfOneSceneGiveIdenticalPlacements) {
    auto run = [] {
        World world(host_registry());
        GameObject& ground = world.scene().create("Ground");
        ground.add_component<BoxCollider>().set_size({30, 1, 30});
        std::vector<GameObject*> bodies;
        for (int i = 0; i < 40; ++i) {
            GameObject& g = world.scene().create("B" + std::to_string(i));
            g.transform().set_position(
                {static_cast<float>(i % 5) * 0.6f, 2.0f + static_cast<float>(i) * 0.7f, static_cast<float>(i % 3) * 0.4f});
            g.transform().set_local_euler_angles({static_cast<float>(i) * 17.0f, static_cast<float>(i) * 5.0f, 0});
            if (i % 2) g.add_component<BoxCollider>();
            else g.add_component<SphereCollider>();
            g.add_component<RigidBody>();
            bodies.push_back(&g);
        }
        world.run(240);
        std::vector<float> out;
        for (GameObject* g : bodies) {
            const Vector3 p = g->transform().position();
            const Quaternion q = g->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
}

TEST(PhysicsLoading, CollidersAndBodiesThatCannotWorkAreLoadErrorsWithTheirPath) {
    struct Case {
        const char* components;
        const char* transform;
        const char* path;
        const char* message;
    } cases[] = {
        {R"({"class": "BoxCollider", "fields": {"size": [1, -1, 1]}})", "{}", "/objects/0/components/0/fields/size",
         "expected edge lengths of 0 or more"},
        {R"({"class": "SphereCollider", "fields": {"radius": -0.5}})", "{}", "/objects/0/components/0/fields/radius",
         "expected a size of 0 or more"},
        {R"({"class": "CapsuleCollider", "fields": {"height": -2}})", "{}", "/objects/0/components/0/fields/height",
         "expected a size of 0 or more"},
        {R"({"class": "CapsuleCollider", "fields": {"axis": 3}})", "{}", "/objects/0/components/0/fields/axis",
         "expected an axis 0 (X), 1 (Y) or 2 (Z)"},
        {R"({"class": "BoxCollider", "fields": {"size": [3e38, 1, 1]}})", R"({"scale": [10, 1, 1]})",
         "/objects/0/components/0", "is not finite"},
        {R"({"class": "BoxCollider"})", R"({"position": [1e39, 0, 0]})", "/objects/0/transform/position/0",
         "out of range for a float"},
        {R"({"class": "RigidBody", "fields": {"mass": 0}})", "{}", "/objects/0/components/0/fields/mass",
         "expected a mass above 0"},
        {R"({"class": "RigidBody", "fields": {"drag": -1}})", "{}", "/objects/0/components/0/fields/drag",
         "expected a drag of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::string text =
            std::string(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "transform": )") +
            c.transform + R"(, "components": [)" + c.components + "]}]}";
        World world(host_registry());
        const LoadResult loaded = load_scene_text(text, "bad.json", world);
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_EQ(loaded.errors[0].path, c.path);
        EXPECT_NE(loaded.errors[0].message.find(c.message), std::string::npos) << loaded.errors[0].message;
    }
}

}  // namespace
}  // namespace korvex::test
