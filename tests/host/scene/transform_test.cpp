#include <gtest/gtest.h>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/world.h"
#include "host/expect_near.h"

namespace korvex {
namespace {

using test::expect_near;

class TransformTest : public test::BehaviourWorld {
protected:
    TransformTest() : BehaviourWorld(test::host_registry()) {}
};

TEST_F(TransformTest, LocalToWorldThroughAParentChain) {
    Transform& root = world_->scene().create("Root").transform();
    Transform& arm = world_->scene().create("Arm", &root).transform();
    Transform& hand = world_->scene().create("Hand", &arm).transform();
    root.set_local_position({10, 0, 0});
    root.set_local_rotation(Quaternion::angle_axis(90, Vector3::up()));
    root.set_local_scale({2, 2, 2});
    arm.set_local_position({0, 0, 1});  // in front of root: 2 units right after scale and turn
    hand.set_local_position({0, 1, 0});

    expect_near(arm.position(), {12, 0, 0});
    expect_near(hand.position(), {12, 2, 0});
    expect_near(hand.local_to_world().multiply_point({0, 0, 1}), {14, 2, 0});
    expect_near(hand.forward(), Vector3::right());
    expect_near(hand.lossy_scale(), {2, 2, 2});
    expect_near(hand.inverse_transform_point({14, 2, 0}), {0, 0, 1});
    EXPECT_EQ(root.find("Arm/Hand"), &hand);
    EXPECT_EQ(hand.root(), &root);
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    Transform& parent = world_->scene().create("Parent").transform();
    parent.set_local_position({5, 0, 0});
    parent.set_local_rotation(Quaternion::angle_axis(90, Vector3::up()));
    Transform& child = world_->scene().create("Child").transform();
    child.set_local_position({1, 2, 3});

    ASSERT_TRUE(child.set_parent(&parent, true));
    expect_near(child.position(), {1, 2, 3});
    expect_near(child.forward(), Vector3::forward());

    ASSERT_TRUE(child.set_parent(nullptr, true));
    ASSERT_TRUE(child.set_parent(&parent, false));
    expect_near(child.local_position(), {1, 2, 3});
    expect_near(child.position(), {8, 2, -1});

    EXPECT_FALSE(parent.set_parent(&child));  // a cycle is refused
    EXPECT_EQ(parent.parent(), nullptr);
}

}  // namespace
}  // namespace korvex
