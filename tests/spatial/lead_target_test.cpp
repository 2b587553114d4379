// LeadTarget: the three refinement steps in single precision, a real rigid body's velocity, and the
// cases the computation cannot do (no target, no origin, no rigid body).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvex/host/physics/rigid_body.h"
#include "korvex/spatial/lead_target.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

TEST(LeadTargetIntercept, ThreeRefinementStepsApproachTheInterceptPoint) {
    struct Case {
        const char* name;
        Vector3 origin, target, velocity;
        float speed, multiplier;
        Vector3 expected;
        float tolerance;  ///< 0: exact
    };
    const Case cases[] = {
        // t0 = 1, t1 = 1.118, t2 = 1.146; the exact interception point (10, 5.77, 0) is only approached.
        {"moving", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 10, 1, {10, 5.728f, 0}, 1e-3f},
        {"moving, reset multiplier",
         {0, 0, 0},
         {10, 0, 0},
         {0, 5, 0},
         10,
         LeadTarget::kDefaultMagicNumber,
         {10, 6.900f, 0},
         1e-3f},
        {"at rest, reset speed", {0, 0, 0}, {30, 0, 40}, {0, 0, 0}, 500, 1.15f, {30, 0, 40}, 0},
        {"at rest, slow and scaled", {1, 2, 3}, {-7, 0.5f, 12}, {0, 0, 0}, 0.25f, 40, {-7, 0.5f, 12}, 0},
        // t0 = 1.414, t1 = 1.581, t2 = 1.620.
        {"origin off the target's path", {0, 0, -10}, {10, 0, 0}, {0, 5, 0}, 10, 1, {10, 8.101f, 0}, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 p = LeadTarget::intercept(c.origin, c.target, c.velocity, c.speed, c.multiplier);
        if (c.tolerance == 0) {
            EXPECT_EQ(p, c.expected);
        } else {
            EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
            EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
            EXPECT_NEAR(p.z, c.expected.z, c.tolerance);
        }
    }
    // A speed of 0 divides by zero: infinite flight times give non-finite components.
    const Vector3 p = LeadTarget::intercept({0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 0, 1);
    EXPECT_FALSE(std::isfinite(p.y));
}

class LeadTargetScene : public SpatialWorld {
protected:
    /// Origin "Gun" at (0, 0, 0); target "Ship" at (10, 0, 0), with a rigid body moving at
    /// (0, 5, 0) unless `body` is off; s = 10, m = 1, computed once.
    LeadTarget& build(bool body = true) {
        make_world();
        GameObject& ship = box("Ship", {10, 0, 0});
        if (body) {
            auto& rb = ship.add_component<RigidBody>();
            rb.set_use_gravity(false);
            rb.set_velocity({0, 5, 0});
        }
        StateMachine& m = machine("Gun");
        variable(m, "aim", Vector3{-1, -1, -1});
        State& s = m.add_state("Aim");
        auto& lead = m.add_action<LeadTarget>(s);
        lead.theOrigin.set_owner();
        lead.theTarget = GameObjectParam(ObjectRef(&ship));
        lead.interceptPosition.bind(m.find_variable("aim"));
        lead.weaponSpeed = FloatParam(10.0f);
        lead.magicNumber = FloatParam(1.0f);
        lead.repeatInterval = IntParam(0);
        machine_ = &m;
        ship_ = &ship;
        return lead;
    }
    Vector3 aim() const { return machine_->find_variable("aim")->get<Vector3>(); }

    StateMachine* machine_ = nullptr;
    GameObject* ship_ = nullptr;
};

TEST_F(LeadTargetScene, LeadsARigidBodyByItsVelocity) {
    LeadTarget& lead = build();
    world().step();
    EXPECT_NEAR(aim().y, 5.728f, 1e-3f);
    EXPECT_EQ(aim().x, 10.0f);
    EXPECT_TRUE(lead.finished());
    EXPECT_EQ(logged(LogLevel::Warning).size(), 0u);
}

TEST_F(LeadTargetScene, WhatCannotBeLedIsSkippedOrLedAtRest) {
    struct Case {
        const char* name;
        bool body;
        enum { Keep, NoTarget, DestroyedTarget, NoOrigin } change;
        Vector3 expected;
        const char* warning;  ///< nullptr: none
    };
    const Case cases[] = {
        {"no target: silent", true, Case::NoTarget, {-1, -1, -1}, nullptr},
        {"destroyed target: silent", true, Case::DestroyedTarget, {-1, -1, -1}, nullptr},
        {"no origin", true, Case::NoOrigin, {-1, -1, -1}, "theOrigin resolves to no object"},
        {"no rigid body: at rest", false, Case::Keep, {10, 0, 0}, "target \"Ship\" has no RigidBody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeadTarget& lead = build(c.body);
        if (c.change == Case::NoTarget) lead.theTarget.set_none();
        if (c.change == Case::NoOrigin) {
            lead.theOrigin.mode = OwnerParam::Mode::Specified;
            lead.theOrigin.object = GameObjectParam(ObjectRef());
        }
        if (c.change == Case::DestroyedTarget) {
            // The machine starts only once the destroy has been carried out, at the end of a frame.
            machine_->game_object().set_active(false);
            world().scene().destroy(*ship_);
            world().step();
            machine_->game_object().set_active(true);
        }
        world().step();
        EXPECT_EQ(aim(), c.expected);
        if (c.warning) EXPECT_TRUE(logged(LogLevel::Warning, c.warning));
        else EXPECT_EQ(logged(LogLevel::Warning).size(), 0u);
    }
}

}  // namespace
}  // namespace korvex::test
