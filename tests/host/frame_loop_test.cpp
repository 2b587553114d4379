// The frame passes when hooks change what the passes walk: the scene's objects and components,
// and an action finishing between two passes.

#include <algorithm>
#include <functional>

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

/// Unloads the scene from its start hook.
class StartUnloader final : public Component {
public:
    static constexpr std::string_view kClassName = "TestStartUnloader";
    void on_start() override { world().scene().unload_all(); }
};

class FrameLoopTest : public RuntimeTest {
protected:
    int count(const std::string& line) const {
        return static_cast<int>(std::count(journal_.begin(), journal_.end(), line));
    }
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
    world_.step();
    EXPECT_EQ(state_of(m), "A");
    world_.step();
    EXPECT_EQ(state_of(m), "B");
    const auto taken = std::find(trace_.lines.begin(), trace_.lines.end(), "Obj.M A -FINISHED-> B");
    ASSERT_NE(taken, trace_.lines.end());
    EXPECT_EQ(trace_.frames[static_cast<std::size_t>(taken - trace_.lines.begin())], 1u);
    EXPECT_EQ(count("waiter:update"), 2);  // frames 0 and 1: the routine resumes after the per-frame pass
}

TEST_F(FrameLoopTest, ComponentsAddedDuringAFrameStartInTheNextAndJoinItsPasses) {
    int updates = 0;
    GameObject& target = world_.scene().create("Target");
    StateMachine& m = machine();
    probe(m, m.add_state("A"), "adder").update = [&](Probe&) {
        if (world_.frame() == 0) target.add_component<Counter>().updates = &updates;
    };
    world_.step();
    EXPECT_EQ(updates, 0);
    world_.step();
    EXPECT_EQ(updates, 1);
}

TEST_F(FrameLoopTest, AHookThatUnloadsTheSceneLeavesTheRestOfThePassToTheSurvivors) {
    world_.scene().create("First").add_component<Unloader>();
    GameObject& kept = world_.scene().create("Kept");
    kept.set_keep_alive(true);
    StateMachine& m = machine(kept);
    probe(m, m.add_state("A"), "kept");
    int gone_updates = 0;
    world_.scene().create("Gone").add_component<Counter>().updates = &gone_updates;

    world_.step();  // the unloader's hook destroys itself and "Gone" in the middle of the pass
    EXPECT_EQ(count("kept:update"), 1);
    EXPECT_EQ(gone_updates, 0);
    EXPECT_EQ(world_.scene().object_count(), 1u);
    world_.step();
    EXPECT_EQ(count("kept:update"), 2);
    EXPECT_EQ(log_->lines.size(), 0u);
}

TEST_F(FrameLoopTest, AStartHookThatUnloadsTheSceneLeavesTheSurvivorsStarted) {
    world_.scene().create("First").add_component<StartUnloader>();
    int gone_updates = 0;
    world_.scene().create("Gone").add_component<Counter>().updates = &gone_updates;
    GameObject& kept = world_.scene().create("Kept");
    kept.set_keep_alive(true);
    int kept_updates = 0;
    kept.add_component<Counter>().updates = &kept_updates;

    world_.step();
    EXPECT_EQ(world_.scene().object_count(), 1u);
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
        world_.remove_poller(&once);
        world_.add_poller(&later);
    };
    world_.add_poller(&once);
    world_.add_poller(&steady);

    world_.step();
    EXPECT_EQ(once.polls, 1);
    EXPECT_EQ(later.polls, 0);
    EXPECT_EQ(steady.polls, 1);  // removing a poller mid-pass skips none of the others
    world_.step();
    EXPECT_EQ(once.polls, 1);
    EXPECT_EQ(later.polls, 1);
    EXPECT_EQ(steady.polls, 2);
}

TEST_F(FrameLoopTest, PassesSkipComponentsThatTakeNoPartButReachMachinesWhoseLaterStatesAsked) {
    auto& quiet = world_.scene().create("Quiet").add_component<UpdateOnly>();
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    m.add_transition(a, "FINISHED", b);
    probe(m, a, "first", [](Probe& p) { p.done(); });
    probe(m, b, "late").wants_late = true;  // asked in preprocess, in a state not yet entered

    world_.run(3);
    EXPECT_EQ(quiet.updates, 3);
    EXPECT_EQ(quiet.lates + quiet.fixeds + quiet.guis, 0);
    EXPECT_EQ(count("late:late"), 3);
}

}  // namespace
}  // namespace korvex::test
