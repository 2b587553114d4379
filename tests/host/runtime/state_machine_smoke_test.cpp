/*
 * Runs a small state machine end to end: an action in the first state writes an int variable, and
 * FINISHED then leads to the second state.
 */
#include <gtest/gtest.h>

#include "korvex/host/actions/set_int_value.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

TEST(StateMachineSmoke, SetsVariableAndFollowsFinished) {
    Registry registry;
    register_host(registry);
    World world(registry);
    GameObject& g = world.scene().create("Player");
    auto& m = g.add_component<StateMachine>();
    m.set_name("Main");
    Variable& score = m.add_variable(Variable("score", Kind::Int));
    State& a = m.add_state("A");
    State& b = m.add_state("B");
    auto& set = m.add_action<SetIntValue>(a);
    set.intVariable.bind(&score);
    set.intValue = IntParam(7);
    m.add_transition(a, "FINISHED", b);
    // One step covers it all: A is entered, its only action writes 7 and is done, and FINISHED
    // moves on to B.
    world.step();
    EXPECT_EQ(score.get<int>(), 7);
    ASSERT_NE(m.active_state(), nullptr);
    EXPECT_EQ(m.active_state()->name(), "B");
}

}  // namespace
}  // namespace korvex
