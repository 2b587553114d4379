// The transform actions, run inside real machines over frames.

#include <cmath>
#include <limits>

#include "host/expect_near.h"
#include "host/runtime_support.h"
#include "korvex/host/actions/transform/get_child.h"
#include "korvex/host/actions/transform/get_child_count.h"
#include "korvex/host/actions/transform/get_parent.h"
#include "korvex/host/actions/transform/get_position.h"
#include "korvex/host/actions/transform/get_quaternion.h"
#include "korvex/host/actions/transform/get_rotation.h"
#include "korvex/host/actions/transform/get_scale.h"
#include "korvex/host/actions/transform/look_at.h"
#include "korvex/host/actions/transform/move_towards.h"
#include "korvex/host/actions/transform/rotate.h"
#include "korvex/host/actions/transform/set_parent.h"
#include "korvex/host/actions/transform/set_position.h"
#include "korvex/host/actions/transform/set_quaternion.h"
#include "korvex/host/actions/transform/set_rotation.h"
#include "korvex/host/actions/transform/set_scale.h"
#include "korvex/host/actions/transform/translate.h"

namespace korvex::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_vec(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// 0.1 s frames and two fixed steps in each.
class TransformActionsTest : public RuntimeTest {
public:
    using RuntimeTest::log_;
    using RuntimeTest::world_;

    TransformActionsTest() : RuntimeTest(WorldSettings{.delta_time = 0.1f, .fixed_delta_time = 0.05f}) {}

    // An object "Mover" under "Base" at (10, 0, 0), and a machine on the mover whose state "Run"
    // goes to "Done" on FINISHED and to "Event" on EV.
    void SetUp() override {
        base_ = &world_->scene().create("Base");
        base_->transform().set_position({10, 0, 0});
        mover_ = &world_->scene().create("Mover", &base_->transform());
        m_ = &machine(*mover_);
        run_ = &m_->add_state("Run");
        m_->add_transition(*run_, "FINISHED", m_->add_state("Done"));
        m_->add_transition(*run_, "EV", m_->add_state("Event"));
    }
    template <class A>
    A& add() {
        return m_->add_action<A>(*run_);
    }
    Transform& mover() { return mover_->transform(); }
    void TestBody() override {}

    GameObject* base_ = nullptr;
    GameObject* mover_ = nullptr;
    StateMachine* m_ = nullptr;
    State* run_ = nullptr;
};

struct Case {
    const char* name;
    std::function<void(TransformActionsTest&)> add;
    int frames;
    std::function<void(TransformActionsTest&)> check;
    const char* state;  // the state the machine ends in
};

TEST_F(TransformActionsTest, PlaceMoveAndTurnOverFrames) {
    using Space = TransformAction::Space;
    using Hook = TransformAction::Hook;
    const std::vector<Case> cases = {
        {"set world position under a moved parent",
         [](auto& t) {
             t.template add<SetPosition>().vector = Vector3{1, 2, 3};
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().position(), {1, 2, 3});
             expect_vec(t.mover().local_position(), {-9, 2, 3});
         },
         "Done"},
        {"set one local axis keeps the others",
         [](auto& t) {
             t.mover().set_local_position({1, 2, 3});
             auto& a = t.template add<SetPosition>();
             a.y = 7.0f;
             a.space = Space::self;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().local_position(), {1, 7, 3});
         },
         "Done"},
        {"translate per second every frame, from the frame of entry, not on entry as well",
         [](auto& t) {
             auto& a = t.template add<Translate>();
             a.x = 1.0f, a.space = Space::world, a.perSecond = true, a.everyFrame = true;
         },
         2,
         [](auto& t) {
             expect_vec(t.mover().local_position(), {0.2f, 0, 0});
         },
         "Run"},
        {"translate per second in the fixed step covers the same ground",
         [](auto& t) {
             auto& a = t.template add<Translate>();
             a.x = 1.0f, a.space = Space::world, a.perSecond = true, a.everyFrame = true, a.hook = Hook::fixedStep;
         },
         4,
         [](auto& t) {
             expect_vec(t.mover().local_position(), {0.4f, 0, 0});
         },
         "Run"},
        {"translate along its own axes follows its rotation",
         [](auto& t) {
             t.mover().set_local_euler_angles({0, 90, 0});
             t.template add<Translate>().z = 2.0f;
         },
         1, [](auto& t) { expect_vec(t.mover().local_position(), t.mover().forward() * 2.0f); }, "Done"},
        {"rotate about its own axes after a tilt, and about the world's",
         [](auto& t) {
             t.mover().set_local_euler_angles({90, 0, 0});
             t.template add<Rotate>().y = 90.0f;
             auto& w = t.template add<Rotate>();
             w.y = -90.0f, w.space = Space::world;
         },
         1,
         [](auto& t) {
             // Self: the turn about the tilted y; the world turn then undoes nothing of it.
             const Quaternion self = Quaternion::euler({90, 0, 0}) * Quaternion::euler({0, 90, 0});
             const Quaternion both = Quaternion::euler({0, -90, 0}) * self;
             expect_vec(t.mover().forward(), both * Vector3::forward());
             expect_vec(t.mover().up(), both * Vector3::up());
         },
         "Done"},
        {"set rotation from one angle keeps the others",
         [](auto& t) {
             t.mover().set_local_euler_angles({0, 30, 0});
             auto& a = t.template add<SetRotation>();
             a.x = 45.0f;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().local_euler_angles(), {45, 30, 0}, 1e-3f);
         },
         "Done"},
        {"set quaternion normalises",
         [](auto& t) {
             auto& a = t.template add<SetQuaternion>();
             a.x = 0.0f, a.y = 2.0f, a.z = 0.0f, a.w = 2.0f;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().forward(), {1, 0, 0});
         },
         "Done"},
        {"a zero or NaN quaternion is refused",
         [](auto& t) {
             t.mover().set_local_euler_angles({0, 30, 0});
             auto& zero = t.template add<SetQuaternion>();
             zero.w = 0.0f;
             auto& nan = t.template add<SetQuaternion>();
             nan.x = kNaN;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().local_euler_angles(), {0, 30, 0}, 1e-3f);
             EXPECT_TRUE(t.log_->contains(LogLevel::Error, "has no direction: rotation unchanged"));
         },
         "Done"},
        {"world scale under a scaled parent, refused under a flat one",
         [](auto& t) {
             t.base_->transform().set_local_scale({2, 4, 1});
             auto& a = t.template add<SetScale>();
             a.vector = Vector3{1, 1, 1}, a.space = Space::world;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().local_scale(), {0.5f, 0.25f, 1});
             expect_vec(t.mover().lossy_scale(), {1, 1, 1});
         },
         "Done"},
        {"world scale under a parent scaled to zero is refused",
         [](auto& t) {
             t.base_->transform().set_local_scale({0, 1, 1});
             auto& a = t.template add<SetScale>();
             a.vector = Vector3{3, 3, 3}, a.space = Space::world;
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().local_scale(), {1, 1, 1});
             EXPECT_TRUE(t.log_->contains(LogLevel::Error, "scaled to zero"));
         },
         "Done"},
        {"look at an object",
         [](auto& t) {
             GameObject& target = t.world_->scene().create("Target");
             target.transform().set_position({10, 5, 5});
             t.template add<LookAt>().target = ObjectRef(&target);
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().forward(), Vector3{0, 5, 5}.normalized());
             EXPECT_NEAR(t.mover().right().y, 0.0f, 1e-5f);  // no roll: right stays level
         },
         "Done"},
        {"look straight up, along the up vector, and at its own position",
         [](auto& t) {
             t.template add<LookAt>().targetPosition = Vector3{10, 3, 0};
             auto& again = t.template add<LookAt>();
             again.targetPosition = Vector3{10, 0, 0};  // where it stands: no direction
         },
         1,
         [](auto& t) {
             expect_vec(t.mover().forward(), {0, 1, 0});
         },
         "Done"},
        {"move towards a position arrives exactly and sends its event",
         [](auto& t) {
             auto& a = t.template add<MoveTowards>();
             a.targetPosition = Vector3{10.25f, 0, 0}, a.speed = 1.0f, a.arriveEvent = EventParam("EV");
         },
         3,
         [](auto& t) {
             expect_vec(t.mover().position(), {10.25f, 0, 0}, 0.0f);
         },
         "Event"},
        {"move towards stops short before arrival",
         [](auto& t) {
             auto& a = t.template add<MoveTowards>();
             a.targetPosition = Vector3{10.25f, 0, 0}, a.speed = 1.0f, a.arriveEvent = EventParam("EV");
         },
         2,
         [](auto& t) {
             expect_vec(t.mover().position(), {10.2f, 0, 0});
         },
         "Run"},
        {"move towards a NaN position stands still",
         [](auto& t) {
             auto& a = t.template add<MoveTowards>();
             a.targetPosition = Vector3{kNaN, 0, 0}, a.arriveEvent = EventParam("EV");
         },
         3,
         [](auto& t) {
             expect_vec(t.mover().position(), {10, 0, 0}, 0.0f);
         },
         "Run"},
        {"move towards a target destroyed on the way stops with an error",
         [](auto& t) {
             GameObject& target = t.world_->scene().create("Target");
             target.transform().set_position({20, 0, 0});
             auto& a = t.template add<MoveTowards>();
             a.target = ObjectRef(&target), a.arriveEvent = EventParam("EV");
             t.world_->step();
             t.world_->scene().destroy(target);  // gone at the end of the next frame
         },
         2,
         [](auto& t) {
             expect_vec(t.mover().position(), {10.2f, 0, 0});
             EXPECT_TRUE(t.log_->contains(LogLevel::Error, "target is not set or was destroyed: stopped"));
         },
         "Done"},
        {"a destroyed object repeats no error line",
         [](auto& t) {
             GameObject& other = t.world_->scene().create("Other");
             auto& a = t.template add<Translate>();
             a.gameObject.mode = OwnerParam::Mode::Specified;
             a.gameObject.object = ObjectRef(&other);
             a.x = 1.0f, a.everyFrame = true;
             t.world_->scene().destroy(other);
         },
         3,
         [](auto& t) {
             int errors = 0;
             for (const auto& l : t.log_->lines) errors += l.level == LogLevel::Error;
             EXPECT_EQ(errors, 1);
         },
         "Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformActionsTest t;
        t.SetUp();
        c.add(t);
        t.world_->run(c.frames);
        c.check(t);
        EXPECT_EQ(state_of(*t.m_), c.state);
    }
}

TEST_F(TransformActionsTest, ReadBackWhatWasSet) {
    Variable& position = m_->add_variable(Variable("position", Kind::Vector));
    Variable& angles = m_->add_variable(Variable("angles", Kind::Vector));
    Variable& qw = m_->add_variable(Variable("qw", Kind::Float));
    Variable& scale = m_->add_variable(Variable("scale", Kind::Vector));
    Variable& count = m_->add_variable(Variable("count", Kind::Int));
    base_->transform().set_local_scale({2, 2, 2});
    mover().set_local_position({1, 0, 0});
    mover().set_local_euler_angles({0, 90, 0});
    auto& p = add<GetPosition>();
    p.storeVector.bind(&position);
    auto& r = add<GetRotation>();
    r.storeEulerAngles.bind(&angles);
    auto& q = add<GetQuaternion>();
    q.storeW.bind(&qw);
    auto& s = add<GetScale>();
    s.storeVector.bind(&scale);
    s.space = TransformAction::Space::world;
    auto& n = m_->add_action<GetChildCount>(*run_);
    n.gameObject.mode = OwnerParam::Mode::Specified;
    n.gameObject.object = ObjectRef(base_);
    n.storeCount.bind(&count);
    n.everyFrame = true;
    world_->step();
    expect_vec(position.get<Vector3>(), {12, 0, 0});
    expect_vec(angles.get<Vector3>(), {0, 90, 0}, 1e-3f);
    EXPECT_NEAR(qw.get<float>(), std::cos(std::numbers::pi_v<float> / 4), 1e-5f);
    expect_vec(scale.get<Vector3>(), {2, 2, 2});
    EXPECT_EQ(count.get<int>(), 1);
    world_->scene().create("Second", &base_->transform());
    world_->step();
    EXPECT_EQ(count.get<int>(), 2);  // every frame
}

TEST_F(TransformActionsTest, HierarchyRefusesALoopAndReportsMissingChildren) {
    // Base > Mover > Leaf; the Mover's machine tries each case in its own world.
    struct HierarchyCase {
        const char* name;
        std::function<void(TransformActionsTest&, GameObject& leaf)> add;
        const char* state;
        const char* parent_of_mover;
    };
    const std::vector<HierarchyCase> cases = {
        {"a descendant as parent is refused",
         [](auto& t, GameObject& leaf) {
             auto& a = t.template add<SetParent>();
             a.parent = ObjectRef(&leaf), a.failedEvent = EventParam("EV");
         },
         "Event", "Base"},
        {"itself as parent is refused",
         [](auto& t, GameObject&) {
             auto& a = t.template add<SetParent>();
             a.parent = ObjectRef(t.mover_), a.failedEvent = EventParam("EV");
         },
         "Event", "Base"},
        {"none moves it to the root keeping the world position", [](auto& t, GameObject&) { t.template add<SetParent>(); },
         "Done", "-"},
        {"a child past the end stores none",
         [](auto& t, GameObject&) {
             auto& a = t.template add<GetChild>();
             a.index = 1, a.outOfRangeEvent = EventParam("EV");
         },
         "Event", "Base"},
        {"a root has no parent",
         [](auto& t, GameObject&) {
             auto& a = t.template add<GetParent>();
             a.gameObject.mode = OwnerParam::Mode::Specified;
             a.gameObject.object = ObjectRef(t.base_);
             a.noParentEvent = EventParam("EV");
         },
         "Event", "Base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformActionsTest t;
        t.SetUp();
        t.mover().set_local_position({1, 0, 0});
        GameObject& leaf = t.world_->scene().create("Leaf", &t.mover());
        c.add(t, leaf);
        t.world_->step();
        EXPECT_EQ(state_of(*t.m_), c.state);
        Transform* parent = t.mover().parent();
        EXPECT_EQ(parent ? parent->game_object().name() : "-", c.parent_of_mover);
        EXPECT_EQ(leaf.transform().parent(), &t.mover());
        expect_vec(t.mover().position(), {11, 0, 0});
    }
}

TEST_F(TransformActionsTest, GetChildStoresTheChildAtTheIndex) {
    Variable& child = m_->add_variable(Variable("child", Kind::GameObject));
    world_->scene().create("First", &mover());
    GameObject& second = world_->scene().create("Second", &mover());
    auto& a = add<GetChild>();
    a.index = 1;
    a.storeChild.bind(&child);
    world_->step();
    EXPECT_EQ(child.get<ObjectRef>().get(), &second);
}

}  // namespace
}  // namespace korvex::test
