// The frame passes when hooks change what the passes walk: the scene's objects and components,
// and an action finishing between two passes.

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "host/runtime_support.h"

namespace korvex::test {
namespace {

/// Counts its per-frame hooks into a counter that outlives it.
class Counter final : public Component {
public:
    static constexpr std::string_view kClassName = "TestCounter";
    int* updates = nullptr;
    void on_update() override { ++*updates; }
};

/// Unloads the scene from its per-frame hook, destroying itself on the way.
class Unloader final : public Component {
public:
    static constexpr std::string_view kClassName = "TestUnloader";
    void on_update() override { world().scene().unload_all(); }
};

/// Takes part in the per-frame pass only.
class UpdateOnly final : public Component {
public:
    static constexpr std::string_view kClassName = "TestUpdateOnly";
    int updates = 0, lates = 0, fixeds = 0, guis = 0;
    unsigned passes() const override { return kUpdatePass; }
    void on_update() override { ++updates; }
    void on_late_update() override { ++lates; }
    void on_fixed_update() override { ++fixeds; }
    void on_gui() override { ++guis; }
};

/// Counts its fixed-step hooks.
class FixedCounter final : public Component {
public:
    static constexpr std::string_view kClassName = "TestFixedCounter";
    int fixeds = 0;
    void on_fixed_update() override { ++fixeds; }
};

/// Unloads the scene from its start hook.
class StartUnloader final : public Component {
public:
    static constexpr std::string_view kClassName = "TestStartUnloader";
    void on_start() override { world().scene().unload_all(); }
};

class FrameLoopTest : public RuntimeTest {
protected:
    int count(const std::string& line) const { return static_cast<int>(std::count(journal_.begin(), journal_.end(), line)); }
};

TEST_F(FrameLoopTest, AnActionFinishedByItsRoutineLeavesTheStateInThatFrame) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    m.add_transition(a, "FINISHED", b);
    probe(m, a, "waiter", [](Probe& p) {
        p.routine([](Probe& self) -> Routine {
            co_await next_frame();
            self.done();  // from the routine pass, outside any hook of the machine
        }(p));
    });
    world_->step();
    EXPECT_EQ(state_of(m), "A");
    world_->step();
    EXPECT_EQ(state_of(m), "B");
    const auto taken = std::find(trace_.lines.begin(), trace_.lines.end(), "Obj.M A -FINISHED-> B");
    ASSERT_NE(taken, trace_.lines.end());
    EXPECT_EQ(trace_.frames[static_cast<std::size_t>(taken - trace_.lines.begin())], 1u);
    EXPECT_EQ(count("waiter:update"), 2);  // frames 0 and 1: the routine resumes after the per-frame pass
}

TEST_F(FrameLoopTest, ComponentsAddedDuringAFrameStartInTheNextAndJoinItsPasses) {
    int updates = 0;
    GameObject& target = world_->scene().create("Target");
    StateMachine& m = machine();
    probe(m, m.add_state("A"), "adder").update = [&](Probe&) {
        if (world_->frame() == 0) target.add_component<Counter>().updates = &updates;
    };
    world_->step();
    EXPECT_EQ(updates, 0);
    world_->step();
    EXPECT_EQ(updates, 1);
}

TEST_F(FrameLoopTest, AHookThatUnloadsTheSceneLeavesTheRestOfThePassToTheSurvivors) {
    world_->scene().create("First").add_component<Unloader>();
    GameObject& kept = world_->scene().create("Kept");
    kept.set_keep_alive(true);
    StateMachine& m = machine(kept);
    probe(m, m.add_state("A"), "kept");
    int gone_updates = 0;
    world_->scene().create("Gone").add_component<Counter>().updates = &gone_updates;

    world_->step();  // the unloader's hook destroys itself and "Gone" in the middle of the pass
    EXPECT_EQ(count("kept:update"), 1);
    EXPECT_EQ(gone_updates, 0);
    EXPECT_EQ(world_->scene().object_count(), 1u);
    world_->step();
    EXPECT_EQ(count("kept:update"), 2);
    EXPECT_EQ(log_->lines.size(), 0u);
}

TEST_F(FrameLoopTest, AStartHookThatUnloadsTheSceneLeavesTheSurvivorsStarted) {
    world_->scene().create("First").add_component<StartUnloader>();
    int gone_updates = 0;
    world_->scene().create("Gone").add_component<Counter>().updates = &gone_updates;
    GameObject& kept = world_->scene().create("Kept");
    kept.set_keep_alive(true);
    int kept_updates = 0;
    kept.add_component<Counter>().updates = &kept_updates;

    world_->step();
    EXPECT_EQ(world_->scene().object_count(), 1u);
    EXPECT_EQ(gone_updates, 0);
    EXPECT_EQ(kept_updates, 1);
    EXPECT_EQ(log_->lines.size(), 0u);
}

TEST_F(FrameLoopTest, APollerThatRemovesItselfOrAddsAnotherTakesEffectFromTheNextPoll) {
    struct Poller final : FramePoller {
        std::function<void()> on_poll;
        int polls = 0;
        void poll() override {
            ++polls;
            if (on_poll) on_poll();
        }
    } once, later, steady;
    once.on_poll = [&] {
        world_->remove_poller(&once);
        world_->add_poller(&later);
    };
    world_->add_poller(&once);
    world_->add_poller(&steady);

    world_->step();
    EXPECT_EQ(once.polls, 1);
    EXPECT_EQ(later.polls, 0);
    EXPECT_EQ(steady.polls, 1);  // removing a poller mid-pass skips none of the others
    world_->step();
    EXPECT_EQ(once.polls, 1);
    EXPECT_EQ(later.polls, 1);
    EXPECT_EQ(steady.polls, 2);
}

TEST_F(FrameLoopTest, AFixedStepperThatRemovesItselfOrAddsAnotherFollowsThePollersRule) {
    WorldSettings s = world_->settings();
    s.fixed_delta_time = s.delta_time;  // one fixed step per frame
    world_->set_settings(s);
    struct Stepper final : FixedStepper {
        std::function<void()> on_step;
        int steps = 0;
        void fixed_step(float) override {
            ++steps;
            if (on_step) on_step();
        }
    } once, later, steady;
    once.on_step = [&] {
        world_->remove_fixed_stepper(&once);
        world_->add_fixed_stepper(&later);
    };
    world_->add_fixed_stepper(&once);
    world_->add_fixed_stepper(&steady);

    world_->step();
    EXPECT_EQ(once.steps, 1);
    EXPECT_EQ(later.steps, 0);
    EXPECT_EQ(steady.steps, 1);  // the one after a stepper that removed itself still steps
    world_->step();
    EXPECT_EQ(once.steps, 1);
    EXPECT_EQ(later.steps, 1);
    EXPECT_EQ(steady.steps, 2);
    world_->remove_fixed_stepper(&later);
    world_->remove_fixed_stepper(&steady);
}

TEST_F(FrameLoopTest, PassesSkipComponentsThatTakeNoPartButReachMachinesWhoseLaterStatesAsked) {
    auto& quiet = world_->scene().create("Quiet").add_component<UpdateOnly>();
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    m.add_transition(a, "FINISHED", b);
    probe(m, a, "first", [](Probe& p) { p.done(); });
    probe(m, b, "late").wants_late = true;  // asked in preprocess, in a state not yet entered

    world_->run(3);
    EXPECT_EQ(quiet.updates, 3);
    EXPECT_EQ(quiet.lates + quiet.fixeds + quiet.guis, 0);
    EXPECT_EQ(count("late:late"), 3);
}

// The longest frame over the shortest fixed step: 100,000 steps are due, the cap runs, the rest
// is dropped at once rather than counted off one by one.
TEST_F(FrameLoopTest, ALongFrameRunsTheCapOfFixedStepsAndDropsTheRest) {
    world_->set_settings({.delta_time = WorldSettings::kMaxTimeStep,
                          .fixed_delta_time = WorldSettings::kMinTimeStep,
                          .max_fixed_steps_per_frame = WorldSettings::kMaxFixedStepsPerFrame});
    auto& counter = world_->scene().create("Fixed").add_component<FixedCounter>();
    world_->run(2);
    EXPECT_EQ(counter.fixeds, 2000);
    // Nothing of the dropped time comes back in a later frame.
    world_->set_settings({.delta_time = 0.02f, .fixed_delta_time = 0.02f, .max_fixed_steps_per_frame = 8});
    world_->step();
    EXPECT_EQ(counter.fixeds, 2001);
}

TEST_F(FrameLoopTest, SettingsOutOfRangeAreRefused) {
    struct Case {
        WorldSettings settings;
        const char* message;
    };
    const Case cases[] = {
        {{.delta_time = 3e38f}, "world settings: delta_time must be from 0.0001 to 10 seconds, got 3e+38"},
        {{.delta_time = 0.0f}, "world settings: delta_time must be from 0.0001 to 10 seconds, got 0"},
        {{.fixed_delta_time = 1e-45f}, "world settings: fixed_delta_time must be from 0.0001 to 10 seconds, got 1.4013e-45"},
        {{.fixed_delta_time = std::numeric_limits<float>::quiet_NaN()},
         "world settings: fixed_delta_time must be from 0.0001 to 10 seconds, got nan"},
        {{.max_fixed_steps_per_frame = 0}, "world settings: max_fixed_steps_per_frame must be from 1 to 1000, got 0"},
        {{.screen_height = 20000}, "world settings: screen_height must be from 1 to 16384 pixels, got 20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            world_->set_settings(c.settings);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_THROW(World(registry_, c.settings), std::invalid_argument);
    }
    EXPECT_EQ(world_->settings().delta_time, WorldSettings{}.delta_time) << "a refused setting changes nothing";
}

}  // namespace
}  // namespace korvex::test
