// The host's general actions, run inside real machines.

#include <cmath>
#include <limits>

#include "host/runtime_support.h"
#include "korvex/host/actions/add_to_float.h"
#include "korvex/host/actions/add_to_int.h"
#include "korvex/host/actions/compare_bool.h"
#include "korvex/host/actions/compare_float.h"
#include "korvex/host/actions/compare_int.h"
#include "korvex/host/actions/compare_text.h"
#include "korvex/host/actions/send_event.h"
#include "korvex/host/actions/set_bool_value.h"
#include "korvex/host/actions/set_color_value.h"
#include "korvex/host/actions/set_float_value.h"
#include "korvex/host/actions/set_text_value.h"
#include "korvex/host/actions/set_vector_value.h"
#include "korvex/host/actions/wait.h"
#include "korvex/host/actions/write_log.h"

namespace korvex::test {
namespace {

// Places the general actions in states of real machines and judges them by the variables they
// write, the state the machine ends in and the log. A world step drives everything: in its first
// frame a state runs both the enter and the per-frame hook, so an every-frame action acts twice
// there and once in each later frame. Order within a state matters, since an action sees what
// those added before it wrote in the same frame. Tests that loop over variants build a world for
// each, so no machine or variable carries over.
class HostActionsTest : public RuntimeTest {
protected:
    // Fixes the frame length at 0.1 s. The delay, wait and per-second expectations are worked out
    // from it, so another value would change their sums and frame counts.
    HostActionsTest() : RuntimeTest(WorldSettings{.delta_time = 0.1f}) {}
};

TEST_F(HostActionsTest, SetValueOnceFinishesAndEveryFrameFollowsTheSource) {
    for (bool every_frame : {false, true}) {
        SCOPED_TRACE(every_frame ? "every frame" : "once");
        World world(registry_, world_->settings());
        auto& m = world.scene().create("Obj").add_component<StateMachine>();
        State& set = m.add_state("Set");
        m.add_transition(set, "FINISHED", m.add_state("Done"));
        auto pair = [&](const char* name, Kind kind) {
            return std::pair{&m.add_variable(Variable(std::string(name) + "Source", kind)),
                             &m.add_variable(Variable(std::string(name) + "Target", kind))};
        };
        auto [fs, ft] = pair("float", Kind::Float);
        auto [bs, bt] = pair("bool", Kind::Bool);
        auto [ts, tt] = pair("text", Kind::Text);
        auto [vs, vt] = pair("vector", Kind::Vector);
        auto [cs, ct] = pair("color", Kind::Color);
        auto bind = [&](auto& action, Variable* source, Variable* target, auto& variable, auto& value) {
            variable.bind(target);
            value.bind(source);
            action.everyFrame = every_frame;
        };
        auto& sf = m.add_action<SetFloatValue>(set);
        bind(sf, fs, ft, sf.floatVariable, sf.floatValue);
        auto& sb = m.add_action<SetBoolValue>(set);
        bind(sb, bs, bt, sb.boolVariable, sb.boolValue);
        auto& st = m.add_action<SetTextValue>(set);
        bind(st, ts, tt, st.textVariable, st.textValue);
        auto& sv = m.add_action<SetVectorValue>(set);
        bind(sv, vs, vt, sv.vectorVariable, sv.vectorValue);
        auto& sc = m.add_action<SetColorValue>(set);
        bind(sc, cs, ct, sc.colorVariable, sc.colorValue);

        auto assign = [&](float f, bool b, const char16_t* t, Vector3 v, Color c) {
            fs->set_value(f);
            bs->set_value(b);
            ts->set_value(Text(t));
            vs->set_value(v);
            cs->set_value(c);
        };
        auto expect_targets = [&](float f, bool b, const char16_t* t, Vector3 v, Color c) {
            EXPECT_EQ(ft->get<float>(), f);
            EXPECT_EQ(bt->get<bool>(), b);
            EXPECT_EQ(tt->get<Text>(), Text(t));
            EXPECT_EQ(vt->get<Vector3>(), v);
            EXPECT_EQ(ct->get<Color>(), c);
        };
        assign(1.5f, true, u"one", {1, 2, 3}, {0.5f, 0, 0, 1});
        world.step();
        expect_targets(1.5f, true, u"one", {1, 2, 3}, {0.5f, 0, 0, 1});
        EXPECT_EQ(state_of(m), every_frame ? "Set" : "Done");

        assign(-2.0f, false, u"", {0, 0, 1}, {0, 1, 0, 0.5f});
        world.step();
        if (every_frame) expect_targets(-2.0f, false, u"", {0, 0, 1}, {0, 1, 0, 0.5f});
        else expect_targets(1.5f, true, u"one", {1, 2, 3}, {0.5f, 0, 0, 1});
    }
}

TEST_F(HostActionsTest, AddToIntAndAddToFloat) {
    StateMachine& m = machine();
    Variable& i = m.add_variable(Variable("i", Kind::Int));
    Variable& once = m.add_variable(Variable("once", Kind::Int));
    Variable& f = m.add_variable(Variable("f", Kind::Float));
    i.set_value(std::numeric_limits<int>::max());
    State& s = m.add_state("Run");
    auto& add_i = m.add_action<AddToInt>(s);
    add_i.intVariable.bind(&i);
    add_i.amount = IntParam(1);
    add_i.everyFrame = true;
    auto& add_once = m.add_action<AddToInt>(s);
    add_once.intVariable.bind(&once);
    add_once.amount = IntParam(-3);
    auto& add_f = m.add_action<AddToFloat>(s);
    add_f.floatVariable.bind(&f);
    add_f.amount = FloatParam(2.0f);
    add_f.everyFrame = true;
    add_f.perSecond = true;

    world_->run(2);  // three calls each: enter and per-frame in frame 0, per-frame in frame 1
    EXPECT_EQ(i.get<int>(), std::numeric_limits<int>::min() + 2);  // wraps instead of overflowing
    EXPECT_EQ(once.get<int>(), -3);
    EXPECT_FLOAT_EQ(f.get<float>(), 0.6f);  // 2 per second at 0.1 s a frame
}

// One row of the comparison table. The std::function hides which action class a row adds, so int,
// float, text and bool comparisons fit in one array.
struct CompareCase {
    const char* name;
    std::function<void(StateMachine&, State&)> add;
    const char* expected;  // the state the machine ends in
};

TEST_F(HostActionsTest, CompareActionsSendTheEventOfTheResult) {
    // NaN is neither equal to, less than nor greater than any number, so no compare event goes out
    // and the finished action takes the machine to "FINISHED".
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto ints = [](int a, int b) {
        // Captures by value, because the closure runs after the enclosing call has returned and
        // its parameters are gone.
        return [=](StateMachine& m, State& s) {
            auto& c = m.add_action<CompareInt>(s);
            c.intValue1 = a, c.intValue2 = b;
            c.equalEvent = EventParam("EQ"), c.lessEvent = EventParam("LT"), c.greaterEvent = EventParam("GT");
        };
    };
    // The difference is measured against the tolerance before the order counts. 1.0 and 1.05
    // differ by about 0.05, which is equal under 0.1 but less under 0.0, while 2.0 and 1.0 differ
    // by 1.0, more than 0.5, and so give greater.
    auto floats = [](float a, float b, float tolerance) {
        return [=](StateMachine& m, State& s) {
            auto& c = m.add_action<CompareFloat>(s);
            c.floatValue1 = a, c.floatValue2 = b, c.tolerance = tolerance;
            c.equalEvent = EventParam("EQ"), c.lessEvent = EventParam("LT"), c.greaterEvent = EventParam("GT");
        };
    };
    auto texts = [](Text a, Text b) {
        return [=](StateMachine& m, State& s) {
            auto& c = m.add_action<CompareText>(s);
            c.textValue1 = a, c.textValue2 = b;
            c.equalEvent = EventParam("EQ"), c.notEqualEvent = EventParam("NE");
        };
    };
    auto bools = [](bool v) {
        return [=](StateMachine& m, State& s) {
            auto& c = m.add_action<CompareBool>(s);
            c.boolValue = v;
            c.trueEvent = EventParam("T"), c.falseEvent = EventParam("F");
        };
    };
    const CompareCase cases[] = {
        {"int equal", ints(4, 4), "EQ"},
        {"int less", ints(-1, 4), "LT"},
        {"int greater", ints(5, 4), "GT"},
        {"float within tolerance", floats(1.0f, 1.05f, 0.1f), "EQ"},
        {"float less", floats(1.0f, 1.05f, 0.0f), "LT"},
        {"float greater", floats(2.0f, 1.0f, 0.5f), "GT"},
        {"negative tolerance counts as 0", floats(3.0f, 3.0f, -1.0f), "EQ"},
        {"NaN sends nothing", floats(nan, 1.0f, 0.0f), "FINISHED"},
        {"text equal", texts(Text(u"abc"), Text(u"abc")), "EQ"},
        {"text differs", texts(Text(u"abc"), Text(u"abd")), "NE"},
        {"none is not empty", texts(Text(), Text::empty_text()), "NE"},
        {"none equals none", texts(Text(), Text()), "EQ"},
        {"bool true", bools(true), "T"},
        {"bool false", bools(false), "F"},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world(registry_);
        auto& m = world.scene().create("Obj").add_component<StateMachine>();
        State& start = m.add_state("Start");
        // Every event leads to a state of the same name, so the final state tells which event was
        // sent, and a wrong one shows up by name.
        for (const char* e : {"EQ", "LT", "GT", "NE", "T", "F", "FINISHED"}) m.add_transition(start, e, m.add_state(e));
        c.add(m, start);
        world.step();
        EXPECT_EQ(state_of(m), c.expected);
    }
}

TEST_F(HostActionsTest, CompareEveryFrameSendsWhenTheConditionTurnsTrue) {
    StateMachine& m = machine();
    Variable& x = m.add_variable(Variable("x", Kind::Int));
    State& s = m.add_state("Count");
    m.add_transition(s, "GT", m.add_state("Above"));
    auto& add = m.add_action<AddToInt>(s);
    add.intVariable.bind(&x);
    add.amount = IntParam(1);
    add.everyFrame = true;
    auto& cmp = m.add_action<CompareInt>(s);
    cmp.intValue1.bind(&x);
    cmp.intValue2 = IntParam(3);
    cmp.greaterEvent = EventParam("GT");
    cmp.everyFrame = true;

    world_->step();  // x: 1 then 2
    world_->step();  // 3
    EXPECT_EQ(state_of(m), "Count");
    world_->step();  // 4 > 3
    EXPECT_EQ(state_of(m), "Above");
    EXPECT_EQ(x.get<int>(), 4);
}

TEST_F(HostActionsTest, SendEventAtOnceOrAfterADelayOfFrameTime) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    m.add_transition(a, "GO", m.add_state("B"));
    m.add_transition(a, "FINISHED", m.add_state("Finished"));
    auto& send = m.add_action<SendEvent>(a);
    send.sendEvent = EventParam("GO");
    send.delay = FloatParam(0.25f);

    world_->run(3);  // frames at 0, 0.1 and 0.2 s
    EXPECT_EQ(state_of(m), "A");
    EXPECT_FALSE(send.finished());
    world_->step();               // 0.3 s
    EXPECT_EQ(state_of(m), "B");  // its own event, not FINISHED
    EXPECT_EQ(trace_.frames.back(), 3u);

    StateMachine& now = machine("Now");
    State& s = now.add_state("A");
    now.add_transition(s, "GO", now.add_state("B"));
    now.add_action<SendEvent>(s).sendEvent = EventParam("GO");
    world_->step();
    EXPECT_EQ(state_of(now), "B");
}

TEST_F(HostActionsTest, SendEventToAnObjectOrToEveryMachine) {
    auto receiver = [&](const char* name) -> StateMachine& {
        StateMachine& m = machine(name);
        State& idle = m.add_state("Idle");
        m.add_transition(idle, "GO", m.add_state("Got"));
        return m;
    };
    StateMachine& target = receiver("Target");
    StateMachine& bystander = receiver("Bystander");
    StateMachine& sender = receiver("Sender");
    State& idle = *sender.find_state("Idle");
    auto& to_object = sender.add_action<SendEvent>(idle);
    to_object.sendEvent = EventParam("GO");
    to_object.target = SendEvent::Target::gameObject;
    to_object.gameObject = GameObjectParam(ObjectRef(&target.game_object()));
    to_object.eventData = VectorParam(Vector3(1, 2, 3));
    auto& unset = sender.add_action<SendEvent>(idle);
    unset.sendEvent = EventParam("GO");
    unset.target = SendEvent::Target::gameObject;
    world_->step();

    EXPECT_EQ(state_of(target), "Got");
    EXPECT_EQ(target.event_data(), Vector3(1, 2, 3));
    EXPECT_EQ(state_of(bystander), "Idle");
    EXPECT_EQ(state_of(sender), "Idle");
    EXPECT_TRUE(
        log_->contains(LogLevel::Error, "[Sender.M] Idle / SendEvent: game object is not set: event \"GO\" not sent"));

    StateMachine& caster = receiver("Caster");
    auto& all = caster.add_action<SendEvent>(*caster.find_state("Idle"));
    all.sendEvent = EventParam("GO");
    all.target = SendEvent::Target::broadcast;
    world_->step();
    for (StateMachine* m : {&bystander, &sender, &caster}) EXPECT_EQ(state_of(*m), "Got") << m->label();
}

TEST_F(HostActionsTest, WaitFinishesAfterItsTime) {
    StateMachine& m = machine();
    State& a = m.add_state("A");
    m.add_transition(a, "DONE", m.add_state("B"));
    auto& wait = m.add_action<Wait>(a);
    wait.time = FloatParam(0.3f);
    wait.finishEvent = EventParam("DONE");
    State& c = m.add_state("C");
    m.add_transition(*m.find_state("B"), "FINISHED", c);
    m.add_action<Wait>(*m.find_state("B")).time = FloatParam(0.0f);  // no event: FINISHED, at once

    world_->run(3);
    EXPECT_EQ(state_of(m), "A");
    world_->step();
    EXPECT_EQ(state_of(m), "C");
    EXPECT_EQ(trace_.frames.back(), 3u);
}

TEST_F(HostActionsTest, WriteLogGoesThroughTheActionLog) {
    StateMachine& m = machine("Player", "Main");
    State& s = m.add_state("Intro");
    auto& info = m.add_action<WriteLog>(s);
    info.text = TextParam(Text(u"hello"));
    auto& warn = m.add_action<WriteLog>(s);
    warn.text = TextParam(Text(u"careful"));
    warn.level = WriteLog::Level::warning;
    world_->step();

    EXPECT_TRUE(log_->contains(LogLevel::Info, "[Player.Main] Intro / WriteLog: hello"));
    EXPECT_TRUE(log_->contains(LogLevel::Warning, "[Player.Main] Intro / WriteLog: careful"));
    ASSERT_EQ(world_->action_log().entries().size(), 2u);
    const ActionLogEntry& e = world_->action_log().entries().back();
    EXPECT_EQ(e.level, LogLevel::Warning);
    EXPECT_EQ(e.object, "Player");
    EXPECT_EQ(e.machine, "Main");
    EXPECT_EQ(e.state, "Intro");
    EXPECT_EQ(e.action, "WriteLog");
    EXPECT_EQ(e.action_index, 1u);
    EXPECT_EQ(e.text, "careful");
}

}  // namespace
}  // namespace korvex::test
