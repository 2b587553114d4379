// Particle systems over fixed steps on a real Bullet world: emission by rate and bursts, lifetimes,
// motion, trigger and collision records with their notifications, a scene file that runs and
// dumps, and what a scene file may not give a particle system.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/expect_near.h"
#include "common/behaviour_world.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/particles/particle_system.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

/// One fixed step of 0.02 s per frame.
WorldSettings one_step_per_frame() {
    // Both times are equal, so one world step runs one fixed step, and the tests below turn step
    // counts into seconds and distances on that basis. A particle at 10 units per second moves 0.2
    // per step. Changing either value shifts the expected counts and step numbers.
    WorldSettings s;
    s.delta_time = 0.02f;
    s.fixed_delta_time = 0.02f;
    return s;
}

/// Fetches what its system reports, into buffers of its own, step by step.
class Listener final : public Component {
public:
    static constexpr std::string_view kClassName = "Listener";
    // Must be set before the first notification, because both hooks use it without a null check.
    // shooter() sets it, and tests that add their own Listener do so by hand.
    ParticleSystem* ps = nullptr;
    std::vector<Particle> enter, exit;
    std::vector<ParticleCollisionEvent> events;
    // Counts notifications, not particles: one call can report several particles, and both enters
    // and exits.
    int trigger_calls = 0;
    int entered = 0, exited = 0;
    std::vector<std::string> collisions;  // "Object:count" per notification
    std::vector<ParticleCollisionEvent> all_events;
    // The addresses are only compared, never dereferenced, since a buffer that had grown would
    // leave the earlier ones dangling.
    std::vector<const Particle*> enter_buffers;  // enter.data() after each fetch

    // Both kinds are fetched on each call, whichever caused it, and the returned counts are added
    // up. The totals therefore cover the whole run, while the buffers serve one fetch after
    // another.
    void on_particle_trigger() override {
        ++trigger_calls;
        entered += ps->get_trigger_particles(ParticleTriggerEventType::Enter, enter);
        exited += ps->get_trigger_particles(ParticleTriggerEventType::Exit, exit);
        // Taken after the fetch, which may have moved the buffer while growing it.
        enter_buffers.push_back(enter.data());
    }
    void on_particle_collision(GameObject& other) override {
        // Makes room for the largest group before fetching. reserve changes the capacity and not
        // the size, so this test can stay true on later calls, where asking again for the same
        // amount does nothing.
        if (events.size() < static_cast<std::size_t>(ps->safe_collision_event_size()))
            events.reserve(static_cast<std::size_t>(ps->safe_collision_event_size()));
        // The returned count says how many records belong to this object. Only the first n entries
        // are copied below, so nothing depends on what the reused buffer holds after them.
        const int n = ps->get_collision_events(other, events);
        collisions.push_back(other.name() + ":" + std::to_string(n));
        all_events.insert(all_events.end(), events.begin(), events.begin() + n);
    }
};

/// Throws from its particle hooks, and can switch another system off while being notified.
class Thrower final : public Component {
public:
    // The failing-handler test expects this name in the logged message.
    static constexpr std::string_view kClassName = "Thrower";
    // Optional: while it is null the hook only throws.
    ParticleSystem* disable = nullptr;
    void on_particle_trigger() override {
        // Has to come before the throw, which ends the hook.
        if (disable) disable->set_enabled(false);
        throw std::runtime_error("bolt handler failed");
    }
};

class ParticleTest : public BehaviourWorld {
protected:
    ParticleTest() : BehaviourWorld(host_registry(), one_step_per_frame()) {}

    /// A system at `position` shooting `count` particles along +Z at `speed` in its first step.
    /// `before_listener` is attached between the system and the listener.
    ParticleSystem& shooter(Vector3 position, int count, float speed, float spread = 0.0f,
                            Component* (*before_listener)(GameObject&) = nullptr) {
        GameObject& g = world_->scene().create("Shooter");
        g.transform().set_position(position);
        ParticleSystem& ps = g.add_component<ParticleSystem>();
        ps.set_rate(0.0f);
        ps.set_bursts({0.0f}, {count});
        ps.set_start_speed(speed);
        ps.set_spread_angle(spread);
        ps.set_duration(100.0f, false);
        if (before_listener) before_listener(g);
        listener_ = &g.add_component<Listener>();
        listener_->ps = &ps;
        return ps;
    }
    GameObject& box(const std::string& name, Vector3 position, Vector3 size, bool trigger, int layer = 0) {
        GameObject& g = world_->scene().create(name);
        g.transform().set_position(position);
        g.set_layer(layer);
        auto& b = g.add_component<BoxCollider>();
        b.set_size(size);
        b.set_trigger(trigger);
        return g;
    }

    // Not owned: the component belongs to its object in world_. It stays null in tests that do not
    // call shooter().
    Listener* listener_ = nullptr;
};

TEST_F(ParticleTest, EmissionFollowsRateBurstsCycleLifetimeAndTheCap) {
    struct Case {
        const char* name;
        float rate;
        std::vector<float> burst_times;
        std::vector<int> burst_counts;
        float lifetime;
        int max;
        float duration;
        bool looping;
        // The length of this list is also the number of steps the case runs.
        std::vector<int> counts;  // live particles after steps 1, 2, ...
    };
    // Time 0 falls in step 1, so a burst at 0.06 s comes in step 4. At 10 per second each step
    // adds 0.2 of a particle, and the first whole one appears in step 5. In the last case, 0.1 s
    // at 50 per second gives five particles, one in each of steps 1 to 5. Each lives ten steps, so
    // they go one by one in steps 10 to 14.
    const Case cases[] = {
        // 50 per second is one per step of 0.02 s.
        {"rate", 50.0f, {}, {}, 10.0f, 1000, 5.0f, true, {1, 2, 3, 4, 5, 6}},
        {"rate below one per step", 10.0f, {}, {}, 10.0f, 1000, 5.0f, true, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2}},
        // A lifetime of 0.1 s is five steps: alive after four, gone in the fifth.
        {"burst and lifetime", 0.0f, {0.0f}, {5}, 0.1f, 1000, 5.0f, true, {5, 5, 5, 5, 0, 0}},
        {"bursts at their times", 0.0f, {0.0f, 0.06f}, {2, 3}, 10.0f, 1000, 5.0f, true, {2, 2, 2, 5, 5}},
        {"the cap drops the rest", 0.0f, {0.0f}, {5}, 10.0f, 3, 5.0f, true, {3, 3}},
        // A cycle of 0.1 s repeats its burst every five steps.
        {"looping cycle", 0.0f, {0.0f}, {2}, 10.0f, 1000, 0.1f, true, {2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6}},
        {"one cycle only", 50.0f, {}, {}, 0.2f, 1000, 0.1f, false, {1, 2, 3, 4, 5, 5, 5, 5, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per case, so that no particles or elapsed time carry over from the case before.
        World world(host_registry(), one_step_per_frame());
        auto& ps = world.scene().create("P").add_component<ParticleSystem>();
        ps.set_rate(c.rate);
        ps.set_bursts(c.burst_times, c.burst_counts);
        ps.set_start_lifetime(c.lifetime);
        ps.set_max_particles(c.max);
        ps.set_duration(c.duration, c.looping);
        std::vector<int> counts;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            world.step();
            counts.push_back(ps.particle_count());
        }
        // Comparing whole lists makes a failure print the count of every step, which shows where
        // emission or expiry slipped.
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(ParticleTest, LongLifetimesAndCyclesEndInTheirOwnStep) {
    // 2 s is 100 steps of 0.02 s and a 3 s cycle 150, however the steps add up in floats.
    auto& ps = world_->scene().create("P").add_component<ParticleSystem>();
    ps.set_rate(0.0f);
    ps.set_bursts({0.0f}, {1});
    ps.set_start_lifetime(2.0f);
    ps.set_duration(3.0f, true);
    std::vector<int> counts;
    for (int step = 1; step <= 301; ++step) {
        world_->step();
        if (step == 99 || step == 100 || step == 150 || step == 151 || step == 300 || step == 301)
            counts.push_back(ps.particle_count());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 1, 0, 1}));
}

TEST_F(ParticleTest, AStepSpanningManyCyclesWrapsOnce) {
    // 10 s in one step is ten thousand cycles of the shortest duration: the time wraps into the
    // last one, and the shortest duration the setter refuses below.
    WorldSettings settings;
    settings.delta_time = 10.0f;
    settings.fixed_delta_time = 10.0f;
    World world(host_registry(), settings);
    auto& ps = world.scene().create("P").add_component<ParticleSystem>();
    ps.set_rate(0.0f);
    ps.set_duration(0.001f, true);
    world.step();
    EXPECT_GE(ps.time(), 0.0f);
    EXPECT_LT(ps.time(), 0.001f);
    EXPECT_THROW(ps.set_duration(1e-6f, true), std::invalid_argument);
}

TEST_F(ParticleTest, PlayStopClearAndEmit) {
    auto& ps = world_->scene().create("P").add_component<ParticleSystem>();
    ps.set_rate(50.0f);
    ps.set_play_on_start(false);
    world_->step();
    EXPECT_FALSE(ps.is_playing());
    EXPECT_EQ(ps.particle_count(), 0);
    ps.emit(4);  // at once, playing or not
    EXPECT_EQ(ps.particle_count(), 4);
    ps.play();
    world_->step();
    EXPECT_TRUE(ps.is_playing());
    EXPECT_EQ(ps.particle_count(), 5);
    ps.stop();  // live particles stay, none are added
    world_->run(3);
    EXPECT_FALSE(ps.is_playing());
    EXPECT_EQ(ps.particle_count(), 5);
    ps.clear();
    EXPECT_EQ(ps.particle_count(), 0);
}

TEST_F(ParticleTest, ParticlesMoveWithGravityAlongTheDirectionTurnedWithTheObject) {
    GameObject& g = world_->scene().create("P");
    g.transform().set_position({1, 2, 3});
    g.transform().set_rotation(Quaternion::euler({0, 90, 0}));  // local +Z is world +X
    auto& ps = g.add_component<ParticleSystem>();
    ps.set_rate(0.0f);
    ps.set_bursts({0.0f}, {1});
    ps.set_spread_angle(0.0f);
    ps.set_start_speed(10.0f);
    ps.set_gravity_modifier(1.0f);
    world_->run(10);
    ASSERT_EQ(ps.particle_count(), 1);
    const Particle& p = ps.particles()[0];
    // Ten steps of 0.02 s: the velocity gains gravity each step, the position the new velocity.
    expect_near(p.velocity, {10.0f, -9.81f * 0.2f, 0.0f}, 1e-4f);
    expect_near(p.position, {1.0f + 2.0f, 2.0f - 9.81f * 0.02f * 0.02f * 55.0f, 3.0f}, 1e-4f);
    EXPECT_NEAR(p.remaining_lifetime, 5.0f - 0.2f, 1e-5f);
    EXPECT_EQ(p.start_lifetime, 5.0f);

    // In world space the object's turn is ignored.
    ps.set_direction({0, 0, 1}, true);
    ps.clear();
    ps.emit(1);
    world_->step();
    EXPECT_GT(ps.particles()[0].velocity.z, 9.9f);
}

TEST_F(ParticleTest, DirectionsFillTheConeAndTheSeedDecidesThem) {
    const auto run = [](int seed) {
        World world(host_registry(), one_step_per_frame());
        auto& ps = world.scene().create("P").add_component<ParticleSystem>();
        ps.set_rate(0.0f);
        ps.set_seed(seed);
        ps.set_spread_angle(30.0f);
        ps.set_start_speed(1.0f);
        ps.set_max_particles(500);
        ps.emit(500);
        return std::vector<Particle>(ps.particles().begin(), ps.particles().end());
    };
    const std::vector<Particle> a = run(7), b = run(7), c = run(8);
    float widest = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vector3 v = a[i].velocity;
        EXPECT_NEAR(v.magnitude(), 1.0f, 1e-5f);
        widest = std::max(widest, std::acos(std::min(1.0f, v.z)) * 180.0f / 3.14159265f);
        EXPECT_EQ(v, b[i].velocity) << i;
    }
    EXPECT_LE(widest, 30.001f);
    EXPECT_GT(widest, 28.0f);
    EXPECT_NE(a[0].velocity, c[0].velocity);
}

TEST_F(ParticleTest, ATriggerGivesOneEnterPerParticleAndOneExitAsItLeaves) {
    // Three particles at 10 units per second (0.2 per step) towards a trigger from z 4 to 6.
    ParticleSystem& ps = shooter({0, 0, 0}, 3, 10.0f, 2.0f);
    ps.set_trigger_module(true);
    box("Zone", {0, 0, 5}, {4, 4, 2}, true);
    std::vector<int> enters, insides;
    std::vector<Particle> scratch;
    for (int i = 0; i < 40; ++i) {
        world_->step();
        enters.push_back(ps.get_trigger_particles(ParticleTriggerEventType::Enter, scratch));
        insides.push_back(ps.get_trigger_particles(ParticleTriggerEventType::Inside, scratch));
    }
    EXPECT_EQ(listener_->entered, 3);
    EXPECT_EQ(listener_->exited, 3);
    // All three enter in the step that takes them past z = 4 (step 20 reaches 4.0, the edge).
    int enter_step = -1;
    for (int i = 0; i < 40; ++i)
        if (enters[i]) enter_step = i;
    ASSERT_GE(enter_step, 0);
    EXPECT_EQ(enters[enter_step], 3);
    EXPECT_EQ(insides[enter_step + 1], 3);
    EXPECT_GT(listener_->trigger_calls, 2);  // enter, the steps inside, exit
    for (const Particle& p : listener_->enter) EXPECT_GE(p.position.z, 4.0f);
    // The listener's buffer was refilled in place once it was large enough.
    for (std::size_t i = 1; i < listener_->enter_buffers.size(); ++i)
        EXPECT_EQ(listener_->enter_buffers[i], listener_->enter_buffers[0]);
}

TEST_F(ParticleTest, AStepsTriggerRecordsOutliveClearASmallerCapAndNewParticles) {
    // Twenty particles in a wide cone, half of them into a trigger: every kind of record is there
    // after the step, and it stays as it was until the next step, whatever the code does meanwhile.
    ParticleSystem& ps = shooter({0, 0, 0}, 20, 10.0f, 60.0f);
    ps.set_trigger_module(true);
    box("Zone", {0, 0, 0.35f}, {0.5f, 0.5f, 0.3f}, true);
    world_->run(2);
    const auto records = [&] {
        std::vector<std::vector<Vector3>> all;
        std::vector<Particle> scratch;
        for (auto type : {ParticleTriggerEventType::Enter, ParticleTriggerEventType::Exit, ParticleTriggerEventType::Inside,
                          ParticleTriggerEventType::Outside}) {
            ps.get_trigger_particles(type, scratch);
            all.emplace_back();
            for (const Particle& p : scratch) all.back().push_back(p.position);
        }
        return all;
    };
    const auto before = records();
    ASSERT_EQ(before[0].size() + before[3].size(), 20u);  // step 2: entered or stayed outside
    ASSERT_FALSE(before[0].empty());
    ASSERT_FALSE(before[3].empty());
    ps.emit(5);
    EXPECT_EQ(records(), before);
    ps.set_max_particles(3);
    EXPECT_EQ(ps.particle_count(), 3);
    EXPECT_EQ(records(), before);
    ps.clear();
    EXPECT_EQ(records(), before);
    world_->step();
    EXPECT_EQ(records(), (std::vector<std::vector<Vector3>>(4)));
}

TEST_F(ParticleTest, ParticlesKeepTheirBirthOrderAsTheyDieOutOfOrderOverManySteps) {
    // One particle per step along +Z, with lifetimes of 3, 9 and 5 steps in turn, so that the young
    // die before the old; over many times the buffer's length. A model of ages gives who lives.
    auto& ps = world_->scene().create("P").add_component<ParticleSystem>();
    ps.set_rate(50.0f);
    ps.set_spread_angle(0.0f);
    ps.set_start_speed(1.0f);
    ps.set_max_particles(6);
    const int lifetimes[] = {3, 9, 5};
    std::vector<std::pair<int, int>> model;  // birth step, lifetime in steps
    for (int step = 0; step < 300; ++step) {
        const int lifetime = lifetimes[step % 3];
        ps.set_start_lifetime(0.02f * static_cast<float>(lifetime));
        world_->step();
        std::erase_if(model, [&](const auto& m) { return step - m.first >= m.second; });
        if (model.size() < 6) model.emplace_back(step, lifetime);
        std::erase_if(model, [&](const auto& m) { return step - m.first + 1 >= m.second; });
        ASSERT_EQ(ps.particle_count(), static_cast<int>(model.size())) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            const Particle& p = ps.particles()[i];
            const int age = step - model[i].first + 1;
            EXPECT_NEAR(p.position.z, 0.02f * static_cast<float>(age), 1e-4f) << "step " << step << " particle " << i;
            EXPECT_NEAR(p.start_lifetime, 0.02f * static_cast<float>(model[i].second), 1e-6f);
        }
    }
}

TEST_F(ParticleTest, AThinTriggerCrossedWithinOneStepStillCounts) {
    ParticleSystem& ps = shooter({0, 0, 0}, 2, 50.0f);  // one unit per step
    ps.set_trigger_module(true);
    box("Sheet", {0, 0, 3.5f}, {4, 4, 0.1f}, true);
    world_->run(8);
    EXPECT_EQ(listener_->entered, 2);
    EXPECT_EQ(listener_->exited, 2);
    EXPECT_EQ(listener_->trigger_calls, 1);
}

TEST_F(ParticleTest, TriggersOnOtherLayersAndSolidCollidersAreNotTriggers) {
    ParticleSystem& ps = shooter({0, 0, 0}, 2, 10.0f);
    ps.set_trigger_module(true, 1 << 4);
    box("Elsewhere", {0, 0, 2}, {4, 4, 1}, true, 3);
    box("Solid", {0, 0, 4}, {4, 4, 1}, false, 4);
    world_->run(40);
    EXPECT_EQ(listener_->trigger_calls, 0);
}

TEST_F(ParticleTest, ParticlesSeeATriggerWhereThePhysicsStepLeftIt) {
    // The particles stay at the origin; a trigger box on a body moves 0.2 towards them each step
    // and first covers them after its third step (centre 1.05 - 0.6 = 0.45, half size 0.5).
    ParticleSystem& ps = shooter({0, 0, 0}, 1, 0.0f);
    ps.set_trigger_module(true);
    GameObject& zone = box("Zone", {0, 0, 1.05f}, {1, 1, 1}, true);
    auto& body = zone.add_component<RigidBody>();
    body.set_use_gravity(false);
    body.set_velocity({0, 0, -10});
    std::vector<int> entered;
    for (int i = 0; i < 5; ++i) {
        world_->step();
        entered.push_back(listener_->entered);
    }
    EXPECT_EQ(entered, (std::vector<int>{0, 0, 1, 1, 1}));
    // It goes on past them: the particle, outside the box's bounds from then on, exits once, in
    // the eighth step, and is not inside again.
    std::vector<int> exited;
    for (int i = 5; i < 12; ++i) {
        world_->step();
        exited.push_back(listener_->exited);
    }
    EXPECT_EQ(exited, (std::vector<int>{0, 0, 1, 1, 1, 1, 1}));
}

TEST_F(ParticleTest, AFailingHandlerIsLoggedAndTheOthersStillHear) {
    auto capture = std::make_shared<CaptureSink>();
    world_->log().add_sink(capture);
    // The thrower sits before the listener, and switches a second system off mid-notification.
    ParticleSystem& ps =
        shooter({0, 0, 0}, 2, 50.0f, 0.0f, [](GameObject& g) -> Component* { return &g.add_component<Thrower>(); });
    ps.set_trigger_module(true);
    GameObject& other = world_->scene().create("Other");
    auto& second = other.add_component<ParticleSystem>();
    second.set_trigger_module(true);
    ps.game_object().get_component<Thrower>()->disable = &second;
    box("Zone", {0, 0, 3}, {4, 4, 1}, true);
    world_->run(6);
    EXPECT_TRUE(
        capture->contains(LogLevel::Exception, "particle trigger hook of Thrower on \"Shooter\": bolt handler failed"));
    EXPECT_EQ(listener_->entered, 2);
    EXPECT_FALSE(second.enabled());
}

TEST_F(ParticleTest, AWallGivesCollisionRecordsAndOneNotificationPerObject) {
    struct Case {
        const char* name;
        ParticleCollisionResponse response;
        float dampen;
        int layer_mask;
        int live_after;
        float z_velocity_after;
        int records;
    };
    // A mask of -1 has every layer bit set, while 1 << 5 leaves out the wall's layer 2. In the
    // bounce case a dampen of 0.5 takes away half the speed, so 10 towards the wall becomes 5 away
    // from it.
    const Case cases[] = {
        {"kill", ParticleCollisionResponse::Kill, 0.0f, -1, 0, 0.0f, 3},
        {"bounce, half the speed kept", ParticleCollisionResponse::Bounce, 0.5f, -1, 3, -5.0f, 3},
        {"wall on a layer the module skips", ParticleCollisionResponse::Kill, 0.0f, 1 << 5, 3, 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(host_registry(), one_step_per_frame());
        GameObject& g = world.scene().create("Shooter");
        auto& ps = g.add_component<ParticleSystem>();
        ps.set_rate(0.0f);
        ps.set_bursts({0.0f}, {3});
        ps.set_spread_angle(0.0f);
        ps.set_start_speed(10.0f);
        ps.set_collision_module(true, c.layer_mask, c.response, c.dampen);
        auto& listener = g.add_component<Listener>();
        listener.ps = &ps;
        GameObject& wall = world.scene().create("Wall");
        wall.transform().set_position({0, 0, 3.05f});  // its face at z = 2.55
        wall.set_layer(2);
        wall.add_component<BoxCollider>().set_size({6, 6, 1});
        // Step 13 goes from 2.4 to 2.6 and so crosses the face at 2.55. The remaining three steps
        // would show up any second hit in the record count.
        world.run(16);  // the particles reach z = 2.6 in step 13
        EXPECT_EQ(ps.particle_count(), c.live_after);
        ASSERT_EQ(listener.all_events.size(), static_cast<std::size_t>(c.records));
        if (c.records == 0) {
            EXPECT_TRUE(listener.collisions.empty());
            continue;
        }
        // The three particles hit in the same step, and the wall is announced once with three
        // records, not three times.
        EXPECT_EQ(listener.collisions, std::vector<std::string>{"Wall:3"});
        for (const ParticleCollisionEvent& e : listener.all_events) {
            expect_near(e.intersection, {0, 0, 2.55f}, 1e-4f);
            expect_near(e.normal, {0, 0, -1}, 1e-6f);
            // The record holds the velocity before the response: still +10, also where the
            // particle then bounces at -5.
            expect_near(e.velocity, {0, 0, 10}, 1e-6f);
            EXPECT_EQ(e.other.get(), &wall);
            EXPECT_EQ(e.collider.game_object(), &wall);
        }
        if (c.live_after) {
            EXPECT_NEAR(ps.particles()[0].velocity.z, c.z_velocity_after, 1e-5f);
            // The survivors end on the side they came from and do not get through the wall.
            EXPECT_LT(ps.particles()[0].position.z, 2.55f);
        }
    }
}

TEST_F(ParticleTest, RecordsAreGroupedByObjectAndTheSafeSizeCoversTheLargestGroup) {
    // Four particles fanned out in X by their start positions: 3 hit "Left", 1 hits "Right".
    GameObject& g = world_->scene().create("Shooters");
    auto& ps = g.add_component<ParticleSystem>();
    ps.set_rate(0.0f);
    ps.set_play_on_start(false);
    ps.set_spread_angle(0.0f);
    ps.set_start_speed(10.0f);
    ps.set_collision_module(true);
    auto& listener = g.add_component<Listener>();
    listener.ps = &ps;
    GameObject& left = box("Left", {-2, 0, 2}, {3.9f, 2, 1}, false);
    box("Right", {2, 0, 2}, {0.5f, 2, 1}, false);
    world_->step();
    for (float x : {-3.0f, 2.0f, -2.0f, -1.0f}) {
        g.transform().set_position({x, 0, 0});
        ps.emit(1);
    }
    world_->run(10);
    EXPECT_EQ(listener.collisions, (std::vector<std::string>{"Left:3", "Right:1"}));
    EXPECT_EQ(ps.safe_collision_event_size(), 0);  // the last step had none
    std::vector<ParticleCollisionEvent> out;
    EXPECT_EQ(ps.get_collision_events(left, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(ParticleSceneFile, LoadsRunsAndDumpsTheSameEveryTime) {
    const char* text = R"({
      "format": "korvex-scene", "version": 1,
      "objects": [
        {"name": "Bolt", "components": [
          {"class": "ParticleSystem", "fields": {
            "rate": 25, "startSpeed": 8, "spreadAngle": 10, "startLifetime": 1, "seed": 42,
            "triggers": true, "triggerLayers": [3], "collisions": true, "collisionResponse": "Bounce", "dampen": 0.25}}]},
        {"name": "Target", "layer": 3, "transform": {"position": [0, 0, 3]},
         "components": [{"class": "SphereCollider", "fields": {"radius": 1, "trigger": true}}]},
        {"name": "Wall", "transform": {"position": [0, 0, 6]},
         "components": [{"class": "BoxCollider", "fields": {"size": [10, 10, 1]}}]}
      ]})";
    // Loads into a new world each time, so two equal dumps mean that loading and 40 steps of 0.02
    // s depend on nothing outside the text.
    const auto run = [&] {
        World world(host_registry(), one_step_per_frame());
        const LoadResult loaded = load_scene_text(text, "bolt.json", world);
        EXPECT_TRUE(loaded.errors.empty()) << (loaded.errors.empty() ? "" : loaded.errors[0].message);
        world.run(40);
        return world_json(world);
    };
    const nlohmann::ordered_json a = run();
    // Compared as text, and ordered_json keeps keys in the order they were added, so a change in
    // order alone would fail too.
    EXPECT_EQ(a.dump(), run().dump());
    const auto& state = a["objects"][0]["components"][0]["state"];
    EXPECT_EQ(state["playing"], true);
    // 25 per second is half a particle per step, so 40 steps give 20.
    EXPECT_EQ(state["particleCount"], 20);  // one per second's 25 for 0.8 s of a 1 s lifetime
    // The count covers all 20 live particles, while the lists hold 16 of them.
    EXPECT_EQ(state["positions"].size(), 16u);
    EXPECT_EQ(state["velocities"].size(), 16u);
    EXPECT_EQ(state["lifetimes"].size(), 16u);
    for (const char* key : {"time", "triggerEnter", "triggerExit", "triggerInside", "collisionCount"})
        EXPECT_TRUE(state.contains(key)) << key;
    // The enum is dumped by name, as the scene file writes it.
    EXPECT_EQ(a["objects"][0]["components"][0]["fields"]["collisionResponse"], "Bounce");
}

TEST(ParticleSceneFile, BadValuesAreLoadErrorsAtTheirPath) {
    struct Case {
        const char* fields;
        const char* path;
        const char* message;
    } cases[] = {
        {R"({"rate": -1})", "/objects/0/components/0/fields/rate", "must be 0 or more"},
        {R"({"startLifetime": 0})", "/objects/0/components/0/fields/startLifetime", "expected a lifetime above 0"},
        {R"({"maxParticles": 100001})", "/objects/0/components/0/fields/maxParticles", "must be 1 to 100000"},
        {R"({"spreadAngle": 190})", "/objects/0/components/0/fields/spreadAngle", "must be 0 to 180"},
        {R"({"duration": 0})", "/objects/0/components/0/fields/duration", "must be 0.001 or more"},
        // A cycle this short was lost in the step's rounding allowance and hung the frame.
        {R"({"duration": 1e-6})", "/objects/0/components/0/fields/duration", "must be 0.001 or more, got 1e-06"},
        {R"({"direction": [0, 0, 0]})", "/objects/0/components/0/fields/direction", "not zero"},
        {R"({"burstTimes": [0, 1], "burstCounts": [5]})", "/objects/0/components/0/fields/burstCounts",
         "one count per entry of burstTimes"},
        {R"({"triggerLayers": [32]})", "/objects/0/components/0/fields/triggerLayers/0", "must be 0 to 31"},
        {R"({"collisionResponse": "Explode"})", "/objects/0/components/0/fields/collisionResponse", "Explode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string text =
            std::string(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "components": [)") +
            R"({"class": "ParticleSystem", "fields": )" + c.fields + "}]}]}";
        World world(host_registry());
        const LoadResult loaded = load_scene_text(text, "bad.json", world);
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_EQ(loaded.errors[0].path, c.path);
        EXPECT_NE(loaded.errors[0].message.find(c.message), std::string::npos) << loaded.errors[0].message;
    }
}

}  // namespace
}  // namespace korvex::test
