// Particle hits on a real particle system and Bullet world: per collision record against an object
// with a rigid body, the point in the shared event data, a continuous push on the body and "Hit"
// to the own machine; nothing against an object without one. The buffer grows to the safe size
// and only grows; the start hook takes the own particle system and machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges_support.h"
#include "korvex/device/particle_collision_pm.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/physics/rigid_body.h"

namespace korvex::test {
namespace {

/// An emitter at the origin shooting bursts of particles at 5 m/s within 10° of +Z into a box
/// 2 m ahead, which carries `box_components` besides its collider. The emitter's machine records
/// the event data of each "Hit".
std::string hit_scene(const std::string& bursts, const std::string& box_components, const std::string& pm_fields = "",
                      bool with_machine = true) {
    const std::string machine = R"(, "machines": [{"name": "M", "events": ["Hit"], "states": [
        {"name": "Wait", "transitions": [{"event": "Hit", "to": "Got"}]},
        {"name": "Got", "actions": [{"class": "RecordEventData"}],
         "transitions": [{"event": "Hit", "to": "Got"}, {"event": "FINISHED", "to": "Wait"}]}]}])";
    return scene_of(R"({"name": "Emitter", "components": [
        {"class": "ParticleSystem", "fields": {"rate": 0, )" +
                    bursts + R"(, "startSpeed": 5, "spreadAngle": 10,
          "seed": 5, "looping": false, "duration": 5, "collisions": true}},
        {"class": "ParticleCollisionPM", "fields": {)" +
                    pm_fields + "}}]" + (with_machine ? machine : "") + R"(},
      {"name": "Box", "transform": {"position": [0, 0, 2]}, "components": [
        {"class": "BoxCollider", "fields": {"size": [4, 4, 0.5]}})" +
                    box_components + "]}");
}

constexpr const char* kBody = R"(, {"class": "RigidBody", "fields": {"gravity": false, "mass": 2}})";

class ParticleCollisionPMTest : public DeviceWorld {
protected:
    ParticleCollisionPMTest() { RecordEventData::seen = &seen_; }
    ~ParticleCollisionPMTest() override { RecordEventData::seen = nullptr; }
    ParticleCollisionPM& pm() { return component<ParticleCollisionPM>("Emitter"); }
    /// Steps until the component has fetched records (at most two seconds); false when it never did.
    bool step_until_collision() {
        for (int i = 0; i < 100; ++i) {
            world_->step();
            if (!pm().collisionEvents.empty()) return true;
        }
        return false;
    }
    std::vector<Vector3> seen_;
};

TEST_F(ParticleCollisionPMTest, EachRecordAgainstABodySetsTheDataPushesAndSendsHit) {
    struct Case {
        const char* name;
        const char* box;
        std::size_t hits;
    };
    for (const Case& c : {Case{"with a rigid body", kBody, 3}, Case{"without one", "", 0}}) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        load(hit_scene(R"("burstTimes": [0], "burstCounts": [3])", c.box));
        ASSERT_TRUE(step_until_collision());
        const std::vector<ParticleCollisionEvent> records = pm().collisionEvents;
        ASSERT_EQ(records.size(), 3u);  // all three hit in the same step
        ASSERT_EQ(seen_.size(), c.hits);
        // Each "Hit" came with its own record's point, in record order.
        for (std::size_t i = 0; i < seen_.size(); ++i) EXPECT_EQ(seen_[i], records[i].intersection) << i;
        EXPECT_NE(records[0].intersection, records[1].intersection);

        // The pushes are forces over the next fixed step: Δv = Σ 10 v dt / m.
        world_->step();
        if (RigidBody* body = find("Box").get_component<RigidBody>()) {
            Vector3 expected;
            for (const ParticleCollisionEvent& r : records) expected = expected + r.velocity * (10.0f * 0.02f / 2.0f);
            const Vector3 v = body->velocity();
            EXPECT_NEAR(v.x, expected.x, 1e-4f);
            EXPECT_NEAR(v.y, expected.y, 1e-4f);
            EXPECT_NEAR(v.z, expected.z, 1e-4f);
            EXPECT_GT(v.z, 0.4f);  // three pushes of about 50 N on 2 kg for 0.02 s, not one
        }
        EXPECT_TRUE(log_->lines.empty());
    }
}

TEST_F(ParticleCollisionPMTest, TheBufferGrowsToTheSafeSizeAndOnlyGrows) {
    // A heavy body, so that the first burst's pushes leave it in the way of the second.
    load(hit_scene(R"("burstTimes": [0, 1], "burstCounts": [20, 2])",
                   R"(, {"class": "RigidBody", "fields": {"gravity": false, "mass": 1000}})"));
    EXPECT_EQ(pm().buffer_length(), 0);
    world_->step();
    EXPECT_EQ(pm().buffer_length(), ParticleCollisionPM::kInitialBufferLength);
    ASSERT_TRUE(step_until_collision());
    EXPECT_EQ(pm().buffer_length(), 20);
    EXPECT_GE(pm().collisionEvents.capacity(), 20u);
    EXPECT_EQ(seen_.size(), 20u);
    world_->run(60);  // the second burst: two records
    EXPECT_EQ(seen_.size(), 22u);
    EXPECT_EQ(pm().collisionEvents.size(), 2u);
    EXPECT_EQ(pm().buffer_length(), 20);
}

TEST_F(ParticleCollisionPMTest, TheStartHookTakesTheOwnSystemAndMachineAndAMissingMachineFailsTheHook) {
    load(hit_scene(R"("burstTimes": [0], "burstCounts": [3])", kBody, R"("particleSystem": "Box")"));
    EXPECT_EQ(pm().particleSystem.get(), &find("Box"));
    world_->step();
    EXPECT_EQ(pm().particleSystem.get(), &find("Emitter"));  // the authored value is replaced
    EXPECT_EQ(pm().state_machine(), find("Emitter").get_component<StateMachine>());
    EXPECT_EQ(world_json(*world_)["objects"][0]["components"][1]["state"].dump(),
              R"({"collisionEventsLength":16,"collisions":0,"stateMachine":"Emitter.M"})");

    // No machine: the first record sets the data and pushes, then sending "Hit" fails the hook.
    load(hit_scene(R"("burstTimes": [0], "burstCounts": [3])", kBody, "", false));
    ASSERT_TRUE(step_until_collision());
    EXPECT_EQ(world_->event_data(), pm().collisionEvents[0].intersection);
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "exception: unhandled exception in particle collision hook of ParticleCollisionPM on "
              "\"Emitter\": null reference: ParticleCollisionPM on \"Emitter\" had no state machine on its "
              "object to send \"Hit\" to");
    world_->step();
    const Vector3 one_push = pm().collisionEvents[0].velocity * (10.0f * 0.02f / 2.0f);
    EXPECT_NEAR(find("Box").get_component<RigidBody>()->velocity().z, one_push.z, 1e-4f);
    world_->run(10);  // the run goes on
    EXPECT_EQ(log_->lines.size(), 1u);
}

}  // namespace
}  // namespace korvex::test
