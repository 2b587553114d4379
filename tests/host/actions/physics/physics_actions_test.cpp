// The rigid-body actions, run inside real machines over frames and fixed steps.

#include <limits>

#include "host/runtime_support.h"
#include "korvex/host/actions/physics/add_force.h"
#include "korvex/host/actions/physics/get_velocity.h"
#include "korvex/host/actions/physics/set_kinematic.h"
#include "korvex/host/actions/physics/set_velocity.h"
#include "korvex/host/physics/rigid_body.h"

namespace korvex::test {
namespace {

// One fixed step per frame, no gravity: velocities change only by the actions.
class PhysicsActionsTest : public RuntimeTest {
public:
    using RuntimeTest::log_;
    using RuntimeTest::world_;
    void TestBody() override {}

    PhysicsActionsTest() : RuntimeTest(WorldSettings{.delta_time = 0.02f, .fixed_delta_time = 0.02f}) {
        ball_ = &world_->scene().create("Ball");
        body_ = &ball_->add_component<RigidBody>();
        body_->set_use_gravity(false);
        m_ = &machine(*ball_);
        run_ = &m_->add_state("Run");
    }
    GameObject* ball_;
    RigidBody* body_;
    StateMachine* m_;
    State* run_;
};

TEST_F(PhysicsActionsTest, ImpulsesForcesAndVelocitiesReachTheBody) {
    using Mode = AddForce::Mode;
    struct Case {
        const char* name;
        std::function<void(PhysicsActionsTest&)> add;
        int frames;
        Vector3 velocity;
    };
    const std::vector<Case> cases = {
        {"an impulse at once",
         [](auto& t) {
             auto& a = t.m_->template add_action<AddForce>(*t.run_);
             a.z = 2.0f, a.forceMode = Mode::impulse;
         },
         1,
         {0, 0, 2}},
        {"a force every fixed step accelerates",
         [](auto& t) {
             auto& a = t.m_->template add_action<AddForce>(*t.run_);
             a.x = 50.0f, a.everyFrame = true;  // 50 N on 1 kg for 0.02 s a step: 1 m/s a step
         },
         // Added in the fixed-step hooks of frames 0 to 2, each acts in the next physics step.
         3,
         {2, 0, 0}},
        {"a force along its own axes follows its rotation",
         [](auto& t) {
             t.ball_->transform().set_local_euler_angles({0, 90, 0});
             auto& a = t.m_->template add_action<AddForce>(*t.run_);
             a.z = 1.0f, a.space = BodyAction::Space::self, a.forceMode = Mode::velocityChange;
         },
         1,
         {1, 0, 0}},
        {"a NaN force is refused",
         [](auto& t) {
             auto& a = t.m_->template add_action<AddForce>(*t.run_);
             a.y = std::numeric_limits<float>::quiet_NaN(), a.forceMode = Mode::impulse;
         },
         1,
         {0, 0, 0}},
        {"set one axis keeps the others",
         [](auto& t) {
             t.body_->set_velocity({1, 2, 3});
             t.m_->template add_action<SetVelocity>(*t.run_).y = -5.0f;
         },
         1,
         {1, -5, 3}},
        {"a kinematic body takes no force",
         [](auto& t) {
             t.m_->template add_action<SetKinematic>(*t.run_);
             auto& a = t.m_->template add_action<AddForce>(*t.run_);
             a.x = 3.0f, a.forceMode = Mode::impulse;
         },
         1,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsActionsTest t;
        c.add(t);
        t.world_->run(c.frames);
        const Vector3 v = t.body_->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
    }
}

TEST_F(PhysicsActionsTest, GetVelocityInItsOwnAxesAndAMissingBodyWarns) {
    Variable& own = m_->add_variable(Variable("own", Kind::Vector));
    ball_->transform().set_local_euler_angles({0, 90, 0});
    body_->set_velocity({1, 0, 0});
    auto& g = m_->add_action<GetVelocity>(*run_);
    g.space = BodyAction::Space::self;
    g.storeVector.bind(&own);
    GameObject& bare = world_->scene().create("Bare");
    auto& k = m_->add_action<SetKinematic>(*run_);
    k.gameObject.mode = OwnerParam::Mode::Specified;
    k.gameObject.object = ObjectRef(&bare);
    world_->step();
    EXPECT_NEAR(own.get<Vector3>().z, 1.0f, 1e-5f);
    EXPECT_TRUE(log_->contains(LogLevel::Warning, "Missing component: RigidBody on: Bare"));
}

}  // namespace
}  // namespace korvex::test
