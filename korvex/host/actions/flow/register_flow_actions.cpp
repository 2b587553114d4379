#include "korvex/host/actions/flow/register_flow_actions.h"

#include "korvex/host/actions/flow/count_frames.h"
#include "korvex/host/actions/flow/flip_bool.h"
#include "korvex/host/actions/flow/float_switch.h"
#include "korvex/host/actions/flow/int_switch.h"
#include "korvex/host/actions/flow/random_wait.h"
#include "korvex/host/actions/flow/wait_frames.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_flow_actions(Registry& registry) {
    registry.add_action<WaitFrames>("Time", "Waits a number of frames, then sends an event and finishes.");
    registry.add_action<RandomWait>(
        "Time", "Waits a random number of seconds (from the scene's seeded generator), then sends an event.");
    registry.add_action<CountFrames>("Time", "Counts the frames since its state was entered into an int variable.");
    registry.add_action<IntSwitch>("Logic", "Sends the event of the first range that holds an int.");
    registry.add_action<FloatSwitch>("Logic", "Sends the event of the first range that holds a float.");
    registry.add_action<FlipBool>("Variables", "Turns a bool variable to its opposite, once or every frame.");
}

}  // namespace korvex
