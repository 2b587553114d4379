// The state-machine runtime's rules: events inside hooks, FINISHED, global transitions, events
// between machines, shared event data, hook opt-ins, the loop guard and failures in hooks.

#include <algorithm>
#include <stdexcept>

#include "host/runtime_support.h"
#include "korvex/host/actions/send_event.h"
#include "korvex/host/actions/set_int_value.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;

using StateMachineTest = RuntimeTest;

TEST_F(StateMachineTest, EventInsideAHookTakesEffectWhenItReturnsAndTheFirstMatchWins) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    State& c = m.add_state("C");
    probe(m, a, "p0", [](Probe& p) {
        p.send("NOPE");  // no transition: ignored, so the next one can still win
        p.send("GO");
        p.send("ALSO");  // a match, but GO came first
        p.note("still in " + p.machine().active_state()->name());
    }).exit = [](Probe& p) { p.send("ALSO"); };  // a transition is under way: changes nothing
    probe(m, a, "p1");                           // after the sender: never entered, never exited
    probe(m, b, "p2");
    m.add_transition(a, "GO", b);
    m.add_transition(a, "ALSO", c);

    world_->step();

    EXPECT_EQ(state_of(m), "B");
    EXPECT_THAT(journal_, ElementsAre("p0:preprocess", "p1:preprocess", "p2:preprocess", "p0:enter", "p0:still in A",
                                      "p0:exit", "p2:enter", "p2:update"));
    EXPECT_THAT(trace_.lines, ElementsAre("Obj.M enter A", "Obj.M event NOPE ignored", "Obj.M event GO taken",
                                          "Obj.M event ALSO superseded", "Obj.M event ALSO superseded", "Obj.M A -GO-> B",
                                          "Obj.M enter B"));

    // Outside any hook an event is handled at once; one without a transition changes nothing.
    m.send_event("UNKNOWN");
    EXPECT_EQ(state_of(m), "B");
    EXPECT_EQ(trace_.lines.back(), "Obj.M event UNKNOWN ignored");
}

TEST_F(StateMachineTest, FinishedWhenEveryActionIsDoneIncludingAStateWithoutActions) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& empty = m.add_state("Empty");
    State& c = m.add_state("C");
    probe(m, a, "quick", [](Probe& p) { p.done(); });
    int updates = 0;
    probe(m, a, "slow").update = [&](Probe& p) {
        if (++updates == 2) p.done();
    };
    probe(m, c, "last", [](Probe& p) { p.done(); });
    m.add_transition(a, "FINISHED", empty);
    m.add_transition(empty, "FINISHED", c);  // an empty state is finished as soon as it is entered

    world_->step();
    EXPECT_EQ(state_of(m), "A");  // one action still running
    world_->step();
    EXPECT_EQ(state_of(m), "C");
    // C has no FINISHED transition: the event is ignored, once, not again every frame.
    world_->run(3);
    EXPECT_EQ(std::count(trace_.lines.begin(), trace_.lines.end(), "Obj.M event FINISHED ignored"), 1);
    EXPECT_THAT(std::vector<std::string>(trace_.lines.begin() + 1, trace_.lines.end()),
                ElementsAre("Obj.M event FINISHED taken", "Obj.M A -FINISHED-> Empty", "Obj.M enter Empty",
                            "Obj.M event FINISHED taken", "Obj.M Empty -FINISHED-> C", "Obj.M enter C",
                            "Obj.M event FINISHED ignored"));
    EXPECT_EQ(trace_.frames[1], 1u);
}

TEST_F(StateMachineTest, GlobalTransitionsApplyWhereTheStateHasNoOwn) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    State& alarm = m.add_state("Alarm");
    m.add_transition(a, "ALARM", b);
    m.add_global_transition("ALARM", alarm);
    world_->step();

    m.send_event("ALARM");
    EXPECT_EQ(state_of(m), "B");  // A's own transition is preferred
    m.send_event("ALARM");
    EXPECT_EQ(state_of(m), "Alarm");  // B has none: the global one
    m.send_event("ALARM");
    EXPECT_EQ(state_of(m), "Alarm");  // a global transition may re-enter its state
    EXPECT_EQ(std::count(trace_.lines.begin(), trace_.lines.end(), "Obj.M enter Alarm"), 2);
}

// A component that broadcasts and notes what the machines did before the call returned.
class Broadcaster final : public Component {
public:
    static constexpr std::string_view kClassName = "Broadcaster";
    std::vector<StateMachine*> watched;
    std::vector<std::string> seen;
    void on_update() override {
        world().event_data() = {1, 2, 3};
        world().broadcast("PING");
        for (StateMachine* m : watched) seen.push_back(m->active_state()->name());
    }
};

TEST_F(StateMachineTest, BroadcastAndSendToAnObjectsMachine) {
    auto build = [&](GameObject& g, std::string name) -> StateMachine& {
        StateMachine& m = machine(g, std::move(name));
        State& idle = m.add_state("Idle");
        State& hit = m.add_state("Hit");
        m.add_transition(idle, "PING", hit);
        m.add_transition(hit, "BACK", idle);
        probe(m, hit, m.label(), [](Probe& p) {
            const Vector3 d = p.machine().event_data();
            p.note("data " + std::to_string(static_cast<int>(d.x + d.y + d.z)));
        });
        return m;
    };
    GameObject& x = world_->scene().create("X");
    StateMachine& xm = build(x, "M");
    StateMachine& xn = build(x, "N");
    StateMachine& ym = build(world_->scene().create("Y"), "M");
    GameObject& z = world_->scene().create("Z");
    StateMachine& zm = build(z, "M");
    z.set_active(false);
    GameObject& plain = world_->scene().create("Plain");
    world_->step();

    // To one object: the named machine, or the first one.
    world_->event_data() = {0, 0, 4};
    EXPECT_TRUE(world_->send_event_to(x, "PING", "N"));
    EXPECT_EQ(state_of(xm), "Idle");
    EXPECT_EQ(state_of(xn), "Hit");
    EXPECT_EQ(xn.event_data(), Vector3(0, 0, 4));
    world_->event_data() = {9, 9, 9};
    EXPECT_EQ(xn.event_data(), Vector3(0, 0, 4));   // copied when handled, not a live view
    EXPECT_TRUE(world_->send_event_to(x, "BACK"));  // the first machine: M, which has no BACK in Idle
    EXPECT_EQ(state_of(xn), "Hit");
    EXPECT_FALSE(world_->send_event_to(z, "PING"));  // inactive
    EXPECT_FALSE(world_->send_event_to(plain, "PING"));
    EXPECT_FALSE(world_->send_event_to(x, "PING", "Missing"));

    // A broadcast from a component is handled by each running machine before the call returns.
    auto& caster = world_->scene().create("Caster").add_component<Broadcaster>();
    caster.watched = {&xm, &ym};
    journal_.clear();
    world_->step();
    EXPECT_THAT(caster.seen, ElementsAre("Hit", "Hit"));
    EXPECT_EQ(state_of(xn), "Hit");         // already there: PING ignored
    EXPECT_EQ(zm.active_state(), nullptr);  // never started
    // The shared event data reaches the entered state's actions; machines whose per-frame pass came
    // before the broadcaster's hook enter Hit after it and get no per-frame hook in this frame.
    EXPECT_THAT(journal_, ElementsAre("X.N:update", "X.M:enter", "X.M:data 6", "Y.M:enter", "Y.M:data 6"));
}

// The actions of one per-frame pass each run as the machine's running action, inside its hook (an
// event to itself waits for the pass to end, even one that comes back from a machine handling
// another at once), and a failure or a nested machine's hooks in between change none of that.
TEST_F(StateMachineTest, EachActionOfAPassRunsAsItselfInsideTheMachinesHook) {
    StateMachine& a = machine("A");
    State& run = a.add_state("Run");
    State& next = a.add_state("Next");
    a.add_transition(run, "BACK", next);
    StateMachine& b = machine("B");
    State& idle = b.add_state("Idle");
    State& hit = b.add_state("Hit");
    b.add_transition(idle, "PING", hit);
    probe(b, hit, "b", [&](Probe& p) {
        p.note(std::string(world_->running_component() == &b ? "as B" : "not as B") +
               (b.running_action() == &p ? ", itself" : ", not itself"));
        a.send_event("BACK");  // A is inside its hook: taken once its pass is over
        p.note("A in " + state_of(a));
    });

    auto as_itself = [&](Probe& p) {
        p.note(std::string(world_->running_component() == &a ? "as A" : "not as A") +
               (a.running_action() == &p ? ", itself" : ", not itself"));
    };
    probe(a, run, "a0").update = as_itself;
    probe(a, run, "a1").update = [](Probe&) { throw std::runtime_error("no"); };
    probe(a, run, "a2").update = [&](Probe& p) {
        if (world_->frame() == 1) b.send_event("PING");  // B is outside its hooks: handled at once
        as_itself(p);
    };
    probe(a, run, "a3");  // after the event of a2's hook: not called

    world_->step();
    journal_.clear();
    world_->step();

    EXPECT_THAT(journal_,
                ElementsAre("a0:update", "a0:as A, itself", "a1:update", "a2:update", "b:enter", "b:as B, itself",
                            "b:A in Run", "a2:as A, itself", "a0:exit", "a1:exit", "a2:exit", "a3:exit", "b:update"));
    EXPECT_EQ(state_of(a), "Next");
    EXPECT_EQ(state_of(b), "Hit");
    EXPECT_EQ(a.running_action(), nullptr);
    EXPECT_EQ(world_->running_component(), nullptr);
    EXPECT_TRUE(log_->contains(LogLevel::Exception,
                               "unhandled exception in per-frame hook of [A.M] state \"Run\", action 1 Probe: no"));
}

TEST_F(StateMachineTest, PreprocessOptsIntoFixedStepAndLateHooks) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    probe(m, a, "fixed").wants_fixed = true;
    probe(m, a, "late").wants_late = true;
    probe(m, a, "plain");
    probe(m, a, "doneLate", [](Probe& p) { p.done(); }).wants_late = true;  // finished: no more hooks
    probe(m, b, "other");
    // A machine none of whose actions asked gets neither hook.
    StateMachine& quiet = machine("Quiet");
    probe(quiet, quiet.add_state("Q"), "quiet");

    // 1/60 s frames and 0.02 s fixed steps: no fixed step in frame 0, one in each of frames 1 and 2.
    world_->run(3);
    auto count = [&](const std::string& line) { return std::count(journal_.begin(), journal_.end(), line); };
    // The requests are for the whole machine: every unfinished action of the active state gets both.
    for (const char* tag : {"fixed", "late", "plain"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(count(std::string(tag) + ":fixed"), 2);
        EXPECT_EQ(count(std::string(tag) + ":late"), 3);
        EXPECT_EQ(count(std::string(tag) + ":update"), 3);
    }
    EXPECT_EQ(count("doneLate:late") + count("doneLate:fixed") + count("quiet:late") + count("quiet:fixed"), 0);
    EXPECT_EQ(count("quiet:update"), 3);
    // Preprocess runs once for every action of every state, before the first enter.
    EXPECT_THAT(std::vector<std::string>(journal_.begin(), journal_.begin() + 6),
                ElementsAre("fixed:preprocess", "late:preprocess", "plain:preprocess", "doneLate:preprocess",
                            "other:preprocess", "fixed:enter"));
}

TEST_F(StateMachineTest, LoopGuardStopsAStateThatReentersItselfEndlessly) {
    struct Case {
        const char* name;
        bool with_action;  // an action re-sends AGAIN on every entry; otherwise an empty state
        const char* event;
    };
    for (const Case& c : {Case{"event loop", true, "AGAIN"}, Case{"FINISHED loop", false, "FINISHED"}}) {
        SCOPED_TRACE(c.name);
        World world(registry_);
        auto log = std::make_shared<CaptureSink>();
        world.log().add_sink(log);
        auto& m = world.scene().create("Looper").add_component<StateMachine>();
        m.set_name("M");
        State& a = m.add_state("A");
        if (c.with_action) probe(m, a, "again", [](Probe& p) { p.send("AGAIN"); });
        m.add_transition(a, c.event, a);

        world.step();
        EXPECT_TRUE(log->contains(LogLevel::Error, "[Looper.M] more than 1000 transitions"));
        EXPECT_TRUE(log->contains(LogLevel::Error, "stopped at state \"A\""));
        world.step();  // the frame loop goes on
        EXPECT_EQ(world.frame(), 2u);
        EXPECT_EQ(state_of(m), "A");
    }
}

/// A state whose enter hook sends `event`: to every machine, or to `to`'s machine.
void send_on_enter(StateMachine& m, State& s, const char* event, GameObject* to = nullptr) {
    auto& send = m.add_action<SendEvent>(s);
    send.sendEvent = EventParam(event);
    send.target = to ? SendEvent::Target::gameObject : SendEvent::Target::broadcast;
    if (to) send.gameObject = GameObjectParam(ObjectRef(to));
}

std::size_t error_lines_with(const CaptureSink& log, std::string_view fragment) {
    return static_cast<std::size_t>(std::count_if(log.lines.begin(), log.lines.end(), [&](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find(fragment) != std::string::npos;
    }));
}

TEST_F(StateMachineTest, ARebroadcastStormEndsTheFrameWithOneGuardLinePerMachine) {
    // Each machine's state re-broadcasts GO on entry and re-enters itself on GO: every delivery
    // makes more. The budget of each machine holds across the deliveries, so the frame ends.
    world_->set_trace(nullptr);
    std::vector<StateMachine*> machines;
    for (const char* name : {"A", "B", "C"}) {
        StateMachine& m = machine(name);
        State& s = m.add_state("S");
        send_on_enter(m, s, "GO");
        m.add_transition(s, "GO", s);
        machines.push_back(&m);
    }
    world_->step();
    for (const char* label : {"[A.M]", "[B.M]", "[C.M]"})
        EXPECT_EQ(error_lines_with(*log_, std::string(label) +
                                              " more than 1000 transitions without a frame in between, the last on "
                                              "event \"GO\"; stopped at state \"S\" for this frame"),
                  1u)
            << label;
    // A broadcast from outside in the next frame finds fresh budgets, and the storm stops again.
    world_->step();
    world_->broadcast("GO");
    EXPECT_EQ(error_lines_with(*log_, "[A.M] more than 1000"), 2u);
    EXPECT_EQ(world_->frame(), 2u);
}

TEST_F(StateMachineTest, EventsSentDuringADeliveryAreQueuedInTheOrderSent) {
    // The last machine fires first, once every machine has started; each one that takes GO
    // broadcasts it again on entering Fire. The first broadcast reaches every machine before the
    // ones it causes are delivered, so each machine finishes Fire before the next one enters it.
    for (const char* name : {"M0", "M1", "M2"}) {
        StateMachine& m = machine(name);
        State& idle = m.add_state("Idle");
        State& fire = m.add_state("Fire");
        State& done = m.add_state("Done");
        if (std::string_view(name) == "M2") m.set_start_state(fire);
        send_on_enter(m, fire, "GO");
        m.add_transition(idle, "GO", fire);
        m.add_transition(fire, "FINISHED", done);
    }
    world_->step();
    std::vector<std::string> entries;
    for (const std::string& line : trace_.lines)
        if (line.find(" enter ") != std::string::npos) entries.push_back(line);
    EXPECT_THAT(entries, ElementsAre("M0.M enter Idle", "M1.M enter Idle", "M2.M enter Fire", "M0.M enter Fire",
                                     "M0.M enter Done", "M1.M enter Fire", "M1.M enter Done", "M2.M enter Done"));
}

TEST_F(StateMachineTest, AChainOfTwentyThousandMachinesRunsWithoutRecursion) {
    // Each machine's Fire state sends GO to the machine before it; the last one fires first. Handled
    // at once, one inside the other, the chain overflowed the stack.
    world_->set_trace(nullptr);
    constexpr int kMachines = 20'000;
    std::vector<GameObject*> objects;
    std::vector<StateMachine*> machines;
    for (int i = 0; i < kMachines; ++i) {
        GameObject& g = world_->scene().create("M" + std::to_string(i));
        StateMachine& m = machine(g);
        State& idle = m.add_state("Idle");
        State& fire = m.add_state("Fire");
        State& done = m.add_state("Done");
        if (i == kMachines - 1) m.set_start_state(fire);
        if (i > 0) send_on_enter(m, fire, "GO", objects.back());
        m.add_transition(idle, "GO", fire);
        m.add_transition(fire, "FINISHED", done);
        objects.push_back(&g);
        machines.push_back(&m);
    }
    world_->step();
    EXPECT_TRUE(std::all_of(machines.begin(), machines.end(), [](const StateMachine* m) { return state_of(*m) == "Done"; }));
}

TEST_F(StateMachineTest, NamesAreFoundInLargeMachinesAndTheirClones) {
    // Past a few names a machine keeps them in an index; a clone must index its own copies.
    GameObject& g = world_->scene().create("Big");
    StateMachine& m = machine(g);
    for (int i = 0; i < 40; ++i) {
        m.add_variable(Variable("v" + std::to_string(i), Kind::Int));
        m.add_state("S" + std::to_string(i));
    }
    EXPECT_THROW(m.add_variable(Variable("v39", Kind::Int)), std::invalid_argument);
    EXPECT_THROW(m.add_state("S0"), std::invalid_argument);
    world_->step();
    StateMachine& copy = *world_->scene().clone(g).get_component<StateMachine>();
    for (const StateMachine* each : {&m, &copy}) {
        SCOPED_TRACE(each == &m ? "original" : "clone");
        for (const char* name : {"v0", "v15", "v16", "v39"}) {
            const Variable* v = each->find_variable(name);
            ASSERT_NE(v, nullptr) << name;
            EXPECT_EQ(v->name(), name);
            EXPECT_TRUE(std::any_of(each->variables().begin(), each->variables().end(),
                                    [&](const Variable& own) { return &own == v; }))
                << name << " is not the machine's own";
        }
        for (const char* name : {"S0", "S15", "S16", "S39"}) {
            const State* s = each->find_state(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_TRUE(
                std::any_of(each->states().begin(), each->states().end(), [&](const auto& own) { return own.get() == s; }))
                << name << " is not the machine's own";
        }
        EXPECT_EQ(each->find_variable("v40"), nullptr);
        EXPECT_EQ(each->find_state("S40"), nullptr);
    }
}

// A component whose per-frame hook throws.
class Thrower final : public Component {
public:
    static constexpr std::string_view kClassName = "Thrower";
    void on_update() override { throw std::runtime_error("component failure"); }
};

TEST_F(StateMachineTest, ExceptionInAHookIsLoggedWithItsContextAndTheLoopGoesOn) {
    StateMachine& m = machine("Player", "Main");
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    Probe& failing = probe(m, a, "failing", [](Probe&) { throw std::runtime_error("disk full"); });
    int updates = 0;
    failing.update = [&](Probe&) {
        ++updates;
        throw std::out_of_range("bad index");
    };
    probe(m, a, "after", [](Probe& p) { p.done(); });  // later actions still run
    m.add_transition(a, "FINISHED", b);

    StateMachine& other = machine("Counter", "Main");
    Variable& ticks = other.add_variable(Variable("ticks", Kind::Int));
    auto& set = other.add_action<SetIntValue>(other.add_state("Run"));
    set.intVariable.bind(&ticks);
    set.intValue = IntParam(1);
    set.everyFrame = true;
    world_->scene().find("Counter")->add_component<Thrower>();

    world_->run(3);
    EXPECT_TRUE(log_->contains(LogLevel::Exception,
                               "unhandled exception in enter hook of [Player.Main] state \"A\", action 0 Probe: disk full"));
    EXPECT_TRUE(log_->contains(LogLevel::Exception,
                               "unhandled exception in per-frame hook of [Player.Main] state \"A\", action 0 Probe: "
                               "bad index"));
    EXPECT_TRUE(log_->contains(LogLevel::Exception,
                               "unhandled exception in per-frame hook of Thrower on \"Counter\": component failure"));
    EXPECT_EQ(world_->log().count(LogLevel::Exception), 1u + 3u + 3u);
    EXPECT_FALSE(failing.finished());  // so no FINISHED: the state stays
    EXPECT_EQ(state_of(m), "A");
    EXPECT_EQ(updates, 3);  // still called every frame
    EXPECT_THAT(std::vector<std::string>(journal_.begin(), journal_.begin() + 4),
                ElementsAre("failing:preprocess", "after:preprocess", "failing:enter", "after:enter"));
    EXPECT_EQ(ticks.get<int>(), 1);  // other machines and components carry on
    EXPECT_EQ(world_->frame(), 3u);
}

}  // namespace
}  // namespace korvex::test
