// The math actions: operators and their zero-divisor rule, clamps, lerp, vectors, and the seeded
// random actions.

#include <cmath>
#include <limits>
#include <set>

#include "host/runtime_support.h"
#include "korvex/host/actions/math/float_clamp.h"
#include "korvex/host/actions/math/float_lerp.h"
#include "korvex/host/actions/math/float_operator.h"
#include "korvex/host/actions/math/get_distance.h"
#include "korvex/host/actions/math/int_operator.h"
#include "korvex/host/actions/math/random_event.h"
#include "korvex/host/actions/math/random_int.h"
#include "korvex/host/actions/math/vector_normalize.h"
#include "korvex/host/runtime/scene_random.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/register_host.h"

namespace korvex::test {
namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(IntOperatorTest, EveryOperationWithItsEdges) {
    using Op = Operation;
    struct Case {
        Op op;
        int a, b;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {Op::add, kMax, 1, kMin},
        {Op::subtract, kMin, 1, kMax},
        {Op::multiply, 65536, 65536, 0},
        {Op::divide, 7, -2, -3},
        {Op::divide, 1, 0, std::nullopt},
        {Op::divide, kMin, -1, kMin},
        {Op::modulo, -7, 3, -1},
        {Op::modulo, 7, 0, std::nullopt},
        {Op::modulo, kMin, -1, 0},
        {Op::min, -3, 2, -3},
        {Op::max, -3, 2, 2},
        {Op::power, 2, 10, 1024},
        {Op::power, 3, 0, 1},
        {Op::power, 2, 32, 0},
        {Op::power, 2, -1, 0},
        {Op::power, -1, -3, -1},
        {Op::power, 0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*operation_type().name_of(static_cast<int>(c.op))) + " " + std::to_string(c.a) + " " +
                     std::to_string(c.b));
        EXPECT_EQ(IntOperator::apply(c.op, c.a, c.b), c.expected);
    }
}

TEST(FloatOperatorTest, EveryOperationWithItsEdges) {
    using Op = Operation;
    struct Case {
        Op op;
        float a, b;
        std::optional<float> expected;  // NaN: a NaN result
    };
    const std::vector<Case> cases = {
        {Op::add, 0.5f, 0.25f, 0.75f},
        {Op::divide, 1.0f, 4.0f, 0.25f},
        {Op::divide, 1.0f, 0.0f, std::nullopt},
        {Op::divide, 1.0f, -0.0f, std::nullopt},
        {Op::modulo, -7.0f, 3.0f, -1.0f},
        {Op::modulo, 1.0f, 0.0f, std::nullopt},
        {Op::min, kNaN, 1.0f, kNaN},
        {Op::max, 1.0f, kNaN, kNaN},
        {Op::power, 2.0f, -1.0f, 0.5f},
        {Op::power, 0.0f, -1.0f, std::nullopt},
        {Op::multiply, kInf, 0.0f, kNaN},
        {Op::subtract, 1.0f, 3.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*operation_type().name_of(static_cast<int>(c.op))) + " " + std::to_string(c.a) + " " +
                     std::to_string(c.b));
        const auto r = FloatOperator::apply(c.op, c.a, c.b);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (!r) continue;
        if (std::isnan(*c.expected)) EXPECT_TRUE(std::isnan(*r));
        else EXPECT_FLOAT_EQ(*r, *c.expected);
    }
}

class MathActionsTest : public RuntimeTest {
public:
    MathActionsTest() : RuntimeTest(WorldSettings{.delta_time = 0.1f}) {}
};

TEST_F(MathActionsTest, AZeroDivisorLeavesTheResultAndSendsItsEvent) {
    StateMachine& m = machine();
    Variable& i = m.add_variable(Variable("i", Kind::Int));
    Variable& f = m.add_variable(Variable("f", Kind::Float));
    i.set_value(5);
    f.set_value(2.5f);
    State& run = m.add_state("Run");
    m.add_transition(run, "ZERO", m.add_state("Zero"));
    auto& io = m.add_action<IntOperator>(run);
    io.integer1 = 3, io.integer2 = 0, io.operation = Operation::divide;
    io.storeResult.bind(&i);
    auto& fo = m.add_action<FloatOperator>(run);
    fo.float1 = 3.0f, fo.float2 = 0.0f, fo.operation = Operation::modulo;
    fo.storeResult.bind(&f);
    fo.divideByZeroEvent = EventParam("ZERO");
    world_->step();
    EXPECT_EQ(i.get<int>(), 5);
    EXPECT_EQ(f.get<float>(), 2.5f);
    EXPECT_EQ(state_of(m), "Zero");
    EXPECT_TRUE(log_->contains(LogLevel::Warning, "division by zero"));
}

TEST_F(MathActionsTest, ClampLerpNormaliseAndDistance) {
    StateMachine& m = machine();
    auto var = [&](const char* name, Kind kind) -> Variable& { return m.add_variable(Variable(name, kind)); };
    Variable &clamped = var("clamped", Kind::Float), &nan_clamped = var("nanClamped", Kind::Float);
    Variable &lerped = var("lerped", Kind::Float), &unit = var("unit", Kind::Vector), &zero = var("zero", Kind::Vector);
    Variable& distance = var("distance", Kind::Float);
    clamped.set_value(5.0f);
    nan_clamped.set_value(kNaN);
    unit.set_value(Vector3{0, 3, 4});
    zero.set_value(Vector3{0, 0, 0});
    GameObject& other = world_->scene().create("Other");
    other.transform().set_position({3, 4, 0});
    State& s = m.add_state("Run");
    auto& c = m.add_action<FloatClamp>(s);
    c.floatVariable.bind(&clamped), c.minValue = 2.0f, c.maxValue = -1.0f;  // swapped bounds
    auto& cn = m.add_action<FloatClamp>(s);
    cn.floatVariable.bind(&nan_clamped);
    auto& l = m.add_action<FloatLerp>(s);
    l.fromValue = 0.1f, l.toValue = 0.7f, l.amount = 3.0f;  // clamped to 1: exactly toValue
    l.storeResult.bind(&lerped);
    m.add_action<VectorNormalize>(s).vectorVariable.bind(&unit);
    m.add_action<VectorNormalize>(s).vectorVariable.bind(&zero);
    auto& d = m.add_action<GetDistance>(s);
    d.target = ObjectRef(&other);
    d.storeDistance.bind(&distance);
    world_->step();
    EXPECT_EQ(clamped.get<float>(), 2.0f);
    EXPECT_TRUE(std::isnan(nan_clamped.get<float>()));
    EXPECT_EQ(lerped.get<float>(), 0.7f);
    EXPECT_FLOAT_EQ(unit.get<Vector3>().z, 0.8f);
    EXPECT_EQ(zero.get<Vector3>(), Vector3::zero());
    EXPECT_FLOAT_EQ(distance.get<float>(), 5.0f);
}

TEST(SceneRandomTest, RangesHoldTheirBoundsWhicheverWayRound) {
    SceneRandom r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(3, -2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const float f = r.range(1.0f, 1.0000001f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LT(f, 1.0000001f);
    }
    EXPECT_EQ(seen.size(), 6u);  // both ends are reached
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
    const int full = r.range(kMin, kMax);  // the whole int range does not overflow
    (void)full;
}

TEST(SceneRandomTest, TheSameSeedGivesTheSameNumbers) {
    SceneRandom a(42), b(42), c(43);
    std::vector<std::uint32_t> sa, sb, sc;
    for (int i = 0; i < 16; ++i) sa.push_back(a.next()), sb.push_back(b.next()), sc.push_back(c.next());
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.reseed(42);
    EXPECT_EQ(a.next(), sa[0]);
    EXPECT_EQ(a.draws(), 1u);
}

// A scene whose machine draws ten ints and sends one of three events; run in two worlds.
std::string random_scene(const std::string& seed) {
    return R"({"format": "korvex-scene", "version": 1, "settings": {)" + seed + R"(},
      "objects": [{"name": "Dice", "machines": [{"name": "Roll",
        "variables": [{"name": "n", "type": "int"}, {"name": "sum", "type": "int"}, {"name": "rolls", "type": "int"}],
        "events": ["A", "B", "C"],
        "states": [
          {"name": "Roll", "actions": [
            {"class": "RandomInt", "params": {"minValue": 1, "maxValue": 1000000, "storeResult": {"var": "n"}}},
            {"class": "AddToInt", "params": {"intVariable": {"var": "sum"}, "amount": {"var": "n"}}},
            {"class": "AddToInt", "params": {"intVariable": {"var": "rolls"}, "amount": 1}},
            {"class": "RandomEvent", "params": {"events": ["A", "B", "C"], "weights": [1, 0, 2]}}],
           "transitions": [{"event": "A", "to": "Again"}, {"event": "B", "to": "Never"}, {"event": "C", "to": "Again"}]},
          {"name": "Again", "actions": [{"class": "Wait", "params": {"time": 0}}],
           "transitions": [{"event": "FINISHED", "to": "Roll"}]},
          {"name": "Never"}]}]}]})";
}

TEST(RandomActionsTest, RunsWithTheSameSeedDrawTheSameAndTheWeightsHold) {
    auto run = [](const std::string& seed) {
        Registry registry;
        register_host(registry);
        World world(registry);
        const LoadResult loaded = load_scene_text(random_scene(seed), "dice.json", world);
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.errors.front().to_string());
        world.run(20);
        auto* m = world.scene().find("Dice")->get_component<StateMachine>();
        EXPECT_NE(m->active_state()->name(), "Never");  // weight 0 is never chosen
        return m->find_variable("sum")->get<int>();
    };
    const int first = run("");
    EXPECT_EQ(run(""), first);
    EXPECT_EQ(run(R"("seed": 1)"), first);  // 1 is the default
    EXPECT_NE(run(R"("seed": 2)"), first);
}

TEST(RandomActionsTest, TheDumpShowsTheSeedAndTheDrawsOnceAnActionDrew) {
    Registry registry;
    register_host(registry);
    World quiet(registry);
    EXPECT_FALSE(world_json(quiet).contains("random"));
    World world(registry);
    ASSERT_TRUE(load_scene_text(random_scene(R"("seed": 9)"), "dice.json", world).ok());
    world.run(1);
    const auto dump = world_json(world);
    ASSERT_TRUE(dump.contains("random"));
    EXPECT_EQ(dump["random"]["seed"], 9);
    EXPECT_GE(dump["random"]["draws"].get<int>(), 2);  // the int and the event of the first roll
}

TEST(RandomActionsTest, ANegativeSeedIsALoadError) {
    Registry registry;
    register_host(registry);
    World world(registry);
    const LoadResult loaded = load_scene_text(random_scene(R"("seed": -1)"), "dice.json", world);
    ASSERT_FALSE(loaded.ok());
    EXPECT_THAT(loaded.errors.front().to_string(),
                testing::HasSubstr("/settings/seed: expected a seed from 0 to 2147483647"));
}

}  // namespace
}  // namespace korvex::test
