// Time-sliced routines: their waits, failures, and who owns them.

#include <limits>
#include <stdexcept>

#include "host/runtime_support.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;

// A request that the test completes by hand, which lets it choose the frame in which the waiting
// routine may go on.
struct Flag final : Request {
    bool done = false;
    bool is_done() const override { return done; }
};

class RoutineTest : public RuntimeTest {
protected:
    // With 0.1 seconds per frame, waits given in seconds translate directly into frame numbers.
    RoutineTest() : RuntimeTest(WorldSettings{.delta_time = 0.1f}) {}

    std::string at(const char* what) const { return std::string(what) + "@" + std::to_string(world_->frame()); }
};

// Goes through each kind of wait in turn and logs the frame in which it resumes. The coroutine
// holds the log and the flag by reference, so both must outlive it; the function is taken by value
// and lives in the coroutine's own frame.
Routine waits(std::vector<std::string>& log, const Flag& flag, std::function<std::string(const char*)> at) {
    log.push_back(at("start"));
    co_await next_frame();
    log.push_back(at("frame"));
    co_await seconds(0.3f);
    log.push_back(at("seconds"));
    co_await wait_for(flag);
    log.push_back(at("request"));
}

TEST_F(RoutineTest, WaitsForTheNextFrameSecondsOfFrameTimeAndARequest) {
    StateMachine& m = machine();
    std::vector<std::string> log;
    Flag flag;
    auto at_frame = [this](const char* what) { return at(what); };
    probe(m, m.add_state("A"), "starter", [&](Probe& p) { p.routine(waits(log, flag, at_frame)); });

    world_->run(7);  // frames 0..6
    EXPECT_THAT(log, ElementsAre("start@0", "frame@1", "seconds@4"));
    flag.done = true;
    world_->step();
    EXPECT_THAT(log, ElementsAre("start@0", "frame@1", "seconds@4", "request@7"));
    EXPECT_EQ(world_->routines().size(), 0u);
}

Routine waits_seconds(std::vector<std::string>& log, float s, std::function<std::string(const char*)> at) {
    co_await seconds(s);
    log.push_back(at("woke"));
}

TEST_F(RoutineTest, ANaNOrNegativeWaitEndsInTheNextRoutinePassAndAnInfiniteOneNever) {
    StateMachine& m = machine();
    std::vector<std::string> nan_log, negative_log, infinite_log;
    auto at_frame = [this](const char* what) { return at(what); };
    probe(m, m.add_state("A"), "starter", [&](Probe& p) {
        p.routine(waits_seconds(nan_log, std::numeric_limits<float>::quiet_NaN(), at_frame));
        p.routine(waits_seconds(negative_log, -1.0f, at_frame));
        p.routine(waits_seconds(infinite_log, std::numeric_limits<float>::infinity(), at_frame));
    });
    world_->run(5);
    EXPECT_THAT(nan_log, ElementsAre("woke@0"));  // this frame's pass, after the enter hook
    EXPECT_THAT(negative_log, ElementsAre("woke@0"));
    EXPECT_TRUE(infinite_log.empty());
}

// Counts before it suspends, so the counter includes the step taken when the routine starts.
Routine forever(int& steps) {
    for (;;) {
        ++steps;
        co_await next_frame();
    }
}

// Throws only after a suspension, so the exception arises while the routine is being resumed, not
// inside the hook that started it.
Routine fails_later() {
    co_await next_frame();
    throw std::runtime_error("lost connection");
}

// Starts an endless routine from its start hook. The routine counts into this component's own
// field, so it must not run on after the component is gone.
class Ticker final : public Component {
public:
    static constexpr std::string_view kClassName = "Ticker";
    int steps = 0;
    void on_start() override { start_routine(forever(steps)); }
};

TEST_F(RoutineTest, ComponentRoutinesEndWhenTheObjectIsDeactivated) {
    GameObject& parent = world_->scene().create("Parent");
    GameObject& child = world_->scene().create("Child", &parent.transform());
    Ticker& ticker = child.add_component<Ticker>();
    world_->run(3);
    EXPECT_EQ(ticker.steps, 3);  // the first step at once in frame 0, then frames 1 and 2

    parent.set_active(false);  // deactivating an ancestor ends them too
    EXPECT_EQ(world_->routines().size(), 0u);
    parent.set_active(true);
    world_->run(2);
    EXPECT_EQ(ticker.steps, 3);  // ended, not paused
}

TEST_F(RoutineTest, ActionRoutinesBelongToTheMachinesComponentAndFailuresAreReported) {
    GameObject& g = world_->scene().create("Obj");
    StateMachine& m = machine(g);
    State& a = m.add_state("A");
    int steps = 0;
    probe(m, a, "starter", [&](Probe& p) {
        p.routine(forever(steps));
        p.routine(fails_later());
        p.done();
    });
    world_->run(2);
    EXPECT_TRUE(log_->contains(LogLevel::Exception, "unhandled exception in routine of [Obj.M] A / Probe: lost connection"));
    EXPECT_EQ(world_->routines().size(), 1u);  // the failed one ended, the other goes on
    EXPECT_EQ(steps, 2);

    g.set_active(false);
    EXPECT_EQ(world_->routines().size(), 0u);
}

}  // namespace
}  // namespace korvex::test
