// Vector3OperatorAdvanced: the thirteen operations in single precision, and which hook computes and
// which finishes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/actions/wait.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "korvex/spatial/vector3_operator_advanced.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

using Op = Vector3OperatorAdvanced::Vector3Operation;
using Hook = Vector3OperatorAdvanced::UpdateHookSelector;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSentinel = -123.0f;
constexpr Vector3 kSentinelVector{-123.0f, -123.0f, -123.0f};

/// Exactly equal, or both NaN.
bool same(float p, float q) { return (std::isnan(p) && std::isnan(q)) || (p == q && std::signbit(p) == std::signbit(q)); }
bool same(Vector3 p, Vector3 q) { return same(p.x, q.x) && same(p.y, q.y) && same(p.z, q.z); }
std::string text(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

TEST(Vector3Operation, EachOperationWritesItsOneResultExactly) {
    struct Case {
        const char* name;
        Op op;
        Vector3 a, b;
        bool vector_result;
        Vector3 v;  ///< expected vector result
        float f;    ///< expected float result
    };
    const Case cases[] = {
        {"dot", Op::DotProduct, {1, 2, 3}, {4, -5, 6}, false, {}, 12},
        // (x + y) + z: 1 + 1e8 rounds to 1e8 first, so the sum is 0, not 1.
        {"dot order", Op::DotProduct, {1, 1e8f, -1e8f}, {1, 1, 1}, false, {}, 0},
        {"cross", Op::CrossProduct, {1, 0, 0}, {0, 1, 0}, true, {0, 0, 1}, 0},
        {"cross", Op::CrossProduct, {1, 2, 3}, {4, 5, 6}, true, {-3, 6, -3}, 0},
        {"distance", Op::Distance, {1, 2, 3}, {4, 6, 3}, false, {}, 5},
        {"angle right", Op::Angle, {1, 0, 0}, {0, 1, 0}, false, {}, 90},
        {"angle opposite", Op::Angle, {1, 0, 0}, {-2, 0, 0}, false, {}, 180},
        {"angle zero", Op::Angle, {0, 0, 0}, {5, 6, 7}, false, {}, 0},
        {"angle NaN", Op::Angle, {kNaN, 0, 0}, {1, 0, 0}, false, {}, kNaN},
        {"project zero", Op::Project, {3, 4, 5}, {0, 0, 0}, true, {0, 0, 0}, 0},
        {"project", Op::Project, {3, 4, 5}, {0, 0, 2}, true, {0, 0, 5}, 0},
        {"reflect", Op::Reflect, {1, -1, 0}, {0, 1, 0}, true, {1, 1, 0}, 0},
        {"reflect not normalised", Op::Reflect, {1, -1, 0}, {0, 2, 0}, true, {1, 7, 0}, 0},
        {"add", Op::Add, {1, 2, 3}, {0.5f, -2, kInf}, true, {1.5f, 0, kInf}, 0},
        {"subtract", Op::Subtract, {1, 2, 3}, {0.5f, -2, 3}, true, {0.5f, 4, 0}, 0},
        {"multiply", Op::Multiply, {1, 2, 3}, {4, -5, 0}, true, {4, -10, 0}, 0},
        {"divide by zero", Op::Divide, {1, 0, -1}, {0, 0, 0}, true, {kInf, kNaN, -kInf}, 0},
        {"min NaN", Op::Min, {1, kNaN, 2}, {0, 5, 2}, true, {0, 5, 2}, 0},
        {"min", Op::Min, {-1, 7, 2}, {0, 5, kNaN}, true, {-1, 5, kNaN}, 0},
        {"max", Op::Max, {-1, 7, kNaN}, {0, 5, 3}, true, {0, 7, 3}, 0},
        {"sqr magnitude", Op::SqrMagnitude, {3, 4, 0}, {0, 0, 0}, false, {}, 25},
        {"sqr magnitude same", Op::SqrMagnitude, {3, 4, 0}, {3, 4, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3OperatorAdvanced action;
        action.on_reset();
        action.operation = c.op;
        action.vector1 = VectorParam(c.a);
        action.vector2 = VectorParam(c.b);
        action.storeVector3Result = VectorParam(kSentinelVector);
        action.storeFloatResult = FloatParam(kSentinel);
        action.DoVector3Operator();
        if (c.vector_result) {
            EXPECT_TRUE(same(action.storeVector3Result.value(), c.v)) << text(action.storeVector3Result.value());
            EXPECT_EQ(action.storeFloatResult.value(), kSentinel);
        } else {
            EXPECT_TRUE(same(action.storeFloatResult.value(), c.f)) << action.storeFloatResult.value();
            EXPECT_EQ(action.storeVector3Result.value(), kSentinelVector);
        }
    }
}

TEST(Vector3Operation, AnOperationOutsideTheListWritesNothing) {
    Vector3OperatorAdvanced action;
    action.on_reset();
    action.operation = static_cast<Op>(13);
    action.storeVector3Result = VectorParam(kSentinelVector);
    action.storeFloatResult = FloatParam(kSentinel);
    action.DoVector3Operator();
    EXPECT_EQ(action.storeVector3Result.value(), kSentinelVector);
    EXPECT_EQ(action.storeFloatResult.value(), kSentinel);
}

TEST(Vector3Operation, ProjectCountsOnlyLengthsBelowTheSmallestKeptFloatAsZero) {
    EXPECT_EQ(Vector3OperatorAdvanced::float_epsilon(), std::numeric_limits<float>::denorm_min());
    // |b|² = 1e-8 lies far below the float type's epsilon (1.2e-7) and still projects.
    const Vector3 p = Vector3OperatorAdvanced::project({3, 4, 5}, {1e-4f, 0, 0});
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_EQ(p.y, 0.0f);
    // |b|² = 1e-60 underflows to 0.
    EXPECT_EQ(Vector3OperatorAdvanced::project({3, 4, 5}, {1e-30f, 0, 0}), Vector3::zero());
}

/// One machine whose state "Run" holds one or more operators; operator i has vector1 = v_i,
/// vector2 = (1, 0, 0) and its result written back to v_i: v_i.x counts its computations. With
/// `after_wait`, "Run" is entered from a per-frame hook (a zero-length Wait in a state before it).
class OperatorHooks : public BehaviourWorld {
protected:
    OperatorHooks() : BehaviourWorld(spatial_registry()) {}

    struct Operator {
        Hook hook;
        bool every_frame;
    };
    struct Setup {
        std::vector<Operator> operators;
        float fixed_delta_time = 0.02f;
        bool after_wait = false;
    };

    void build(const Setup& s) {
        WorldSettings settings;
        settings.fixed_delta_time = s.fixed_delta_time;
        make_world(settings);
        auto& m = world_->scene().create("Obj").add_component<StateMachine>();
        m.set_name("M");
        State& run = m.add_state("Run");
        if (s.after_wait) {
            State& wait = m.add_state("Wait");
            m.set_start_state(wait);
            m.add_action<Wait>(wait).time = FloatParam(1e-9f);
            m.add_transition(wait, "FINISHED", run);
        }
        operators_.clear();
        for (std::size_t i = 0; i < s.operators.size(); ++i) {
            Variable& v = m.add_variable(Variable("v" + std::to_string(i), Kind::Vector));
            auto& op = m.add_action<Vector3OperatorAdvanced>(run);
            op.vector1.bind(&v);
            op.vector2 = VectorParam(Vector3{1, 0, 0});
            op.storeVector3Result.bind(&v);
            op.updateType = s.operators[i].hook;
            op.everyFrame = s.operators[i].every_frame;
            operators_.push_back(&op);
        }
        machine_ = &m;
    }
    std::vector<float> computations() const {
        std::vector<float> counts;
        for (std::size_t i = 0; i < operators_.size(); ++i)
            counts.push_back(machine_->find_variable("v" + std::to_string(i))->get<Vector3>().x);
        return counts;
    }
    std::vector<bool> finished() const {
        std::vector<bool> done;
        for (const auto* op : operators_) done.push_back(op->finished());
        return done;
    }

    StateMachine* machine_ = nullptr;
    std::vector<Vector3OperatorAdvanced*> operators_;
};

TEST_F(OperatorHooks, TheChosenHookComputesAndTheFirstHookCalledFinishes) {
    struct Case {
        const char* name;
        Setup setup;
        std::vector<float> computations;  ///< per operator, after three frames of 1/60 s
        std::vector<bool> finished;
    };
    const Operator per_frame{Hook::PerFrame, false};
    const Operator late_every{Hook::LatePerFrame, true};
    const Operator fixed_every{Hook::FixedStep, true};
    const Case cases[] = {
        {"per-frame once", {{per_frame}}, {1}, {true}},
        {"per-frame every frame", {{{Hook::PerFrame, true}}}, {3}, {false}},
        // The per-frame hook runs before the late one and finishes the action first.
        {"late once", {{{Hook::LatePerFrame, false}}}, {0}, {true}},
        {"late once, entered in the per-frame pass", {{{Hook::LatePerFrame, false}}, 0.02f, true}, {1}, {true}},
        {"late every frame", {{late_every}}, {3}, {false}},
        // Frame 0 has no fixed step at 0.02 s, so its per-frame hook finishes the action.
        {"fixed once", {{{Hook::FixedStep, false}}}, {0}, {true}},
        {"fixed once, a fixed step in frame 0", {{{Hook::FixedStep, false}}, 0.01f}, {1}, {true}},
        {"fixed every frame", {{fixed_every}}, {2}, {false}},  // fixed steps in frames 1 and 2
        // The late and fixed-step hooks one operator asked for reach every action of the state.
        {"a sibling's late hook finishes a per-frame operator entered in the per-frame pass",
         {{late_every, per_frame}, 0.02f, true},
         {3, 0},
         {false, true}},
        {"the same, the per-frame operator first", {{per_frame, late_every}, 0.02f, true}, {0, 3}, {true, false}},
        {"a start state's per-frame hook comes before the late one", {{late_every, per_frame}}, {3, 1}, {false, true}},
        {"a sibling's fixed step comes before the next per-frame hook",
         {{fixed_every, per_frame}, 0.02f, true},
         {2, 0},
         {false, true}},
        {"no fixed step in frame 0: the per-frame hook computes", {{fixed_every, per_frame}}, {2, 1}, {false, true}},
        {"a fixed step in frame 0 finishes a late operator",
         {{{Hook::LatePerFrame, false}, {Hook::FixedStep, false}}, 0.01f},
         {0, 1},
         {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.setup);
        for (int i = 0; i < 3; ++i) world_->step();
        EXPECT_EQ(computations(), c.computations);
        EXPECT_EQ(finished(), c.finished);
    }
}

}  // namespace
}  // namespace korvex::test
