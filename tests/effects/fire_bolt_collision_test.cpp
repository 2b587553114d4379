// The bolt's hit flag on a real particle system and trigger: particles that enter set the
// class-wide flag, a notification without entering particles leaves it as it was, the buffer is
// refilled in place, and `ps` comes from the scene file or from onEnable called by name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects_support.h"
#include "korvex/effects/fire_bolt_collision.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

/// One particle at 2 m/s from the origin into a trigger sphere of radius 2 centred 3 m ahead: it
/// enters after about half a second and stays inside for two more.
std::string bolt_scene(const std::string& collision_fields) {
    return R"({"format": "korvex-scene", "version": 1, "objects": [
      {"name": "Bolt", "components": [
        {"class": "ParticleSystem", "fields": {"rate": 0, "burstTimes": [0], "burstCounts": [1], "startLifetime": 5,
          "startSpeed": 2, "spreadAngle": 0, "looping": false, "duration": 5, "triggers": true, "triggerLayers": [3]}},
        {"class": "FireBoltCollision", "fields": {)" +
           collision_fields + R"(}}]},
      {"name": "Target", "layer": 3, "transform": {"position": [0, 0, 3]},
       "components": [{"class": "SphereCollider", "fields": {"radius": 2, "trigger": true}}]},
      {"name": "Plain"}]})";
}

class FireBoltCollisionTest : public test::BehaviourWorld {
protected:
    FireBoltCollisionTest() : BehaviourWorld(test::effects_registry()) { FireBoltCollision::reset_class_state(); }
    ~FireBoltCollisionTest() override { FireBoltCollision::reset_class_state(); }
    FireBoltCollision& load(const std::string& fields) {
        make_world();
        const LoadResult loaded = load_text(bolt_scene(fields), "bolt.json");
        EXPECT_TRUE(loaded.ok()) << first_error(loaded);
        return *world_->scene().find("Bolt")->get_component<FireBoltCollision>();
    }
};

TEST_F(FireBoltCollisionTest, EnteringParticlesSetTheFlagAndNotificationsWithoutThemLeaveIt) {
    FireBoltCollision& bolt = load(R"("ps": "Bolt")");
    int frame = 0;
    for (; frame < 120 && !FireBoltCollision::wandHit; ++frame) world_->step();
    ASSERT_TRUE(FireBoltCollision::wandHit) << "the particle never entered the trigger";
    EXPECT_GT(frame, 20);  // it had a metre to fly first
    ASSERT_EQ(bolt.enter.size(), 1u);
    const Particle* buffer = bolt.enter.data();

    // Inside for the next steps: the trigger notifications go on with no entering particle, and
    // the flag, cleared as the wand would clear it, stays clear.
    FireBoltCollision::wandHit = false;
    for (int i = 0; i < 30; ++i) world_->step();
    EXPECT_FALSE(FireBoltCollision::wandHit);
    EXPECT_TRUE(bolt.enter.empty());
    EXPECT_EQ(bolt.enter.data(), buffer);  // refilled in place, never reallocated
    // A set flag is left set, too.
    FireBoltCollision::wandHit = true;
    world_->step();
    EXPECT_TRUE(FireBoltCollision::wandHit);
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(FireBoltCollisionTest, PsComesFromOnEnableCalledByNameOrFailsTheHookWhenUnset) {
    FireBoltCollision& bolt = load("");
    EXPECT_FALSE(bolt.ps.present());
    // Nothing sets it: the first trigger notification fails the hook, and the run goes on.
    world_->run(60);
    EXPECT_FALSE(FireBoltCollision::wandHit);
    EXPECT_TRUE(log_->contains(LogLevel::Exception, "FireBoltCollision.ps has no particle system"));

    FireBoltCollision& again = load("");
    EXPECT_TRUE(call_method(again.game_object(), "onEnable").ok());
    EXPECT_EQ(again.ps.get(), &again.game_object());
    world_->run(60);
    EXPECT_TRUE(FireBoltCollision::wandHit);

    // On an object without a particle system, onEnable leaves ps none.
    GameObject& plain = *world_->scene().find("Plain");
    FireBoltCollision& stray = plain.add_component<FireBoltCollision>();
    stray.ps = plain.ref();
    stray.onEnable();
    EXPECT_FALSE(stray.ps.present());

    World w(test::effects_registry());
    const LoadResult bad = load_scene_text(bolt_scene(R"("ps": "Target")"), "bolt.json", w);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.errors.front().to_string().find("/objects/0/components/1/fields/ps: \"Target\" has no ParticleSystem"),
              std::string::npos)
        << bad.errors.front().to_string();
}

}  // namespace
}  // namespace korvex
