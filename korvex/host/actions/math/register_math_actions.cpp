#include "korvex/host/actions/math/register_math_actions.h"

#include "korvex/host/actions/math/float_clamp.h"
#include "korvex/host/actions/math/float_lerp.h"
#include "korvex/host/actions/math/float_operator.h"
#include "korvex/host/actions/math/get_distance.h"
#include "korvex/host/actions/math/int_clamp.h"
#include "korvex/host/actions/math/int_operator.h"
#include "korvex/host/actions/math/random_event.h"
#include "korvex/host/actions/math/random_float.h"
#include "korvex/host/actions/math/random_int.h"
#include "korvex/host/actions/math/vector_length.h"
#include "korvex/host/actions/math/vector_normalize.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_math_actions(Registry& registry) {
    registry.add_action<IntOperator>("Math",
                                     "Adds, subtracts, multiplies, divides, takes the min, max, modulo or power of two "
                                     "ints; a zero divisor sends an event.");
    registry.add_action<FloatOperator>("Math",
                                       "Adds, subtracts, multiplies, divides, takes the min, max, modulo or power of two "
                                       "floats; a zero divisor sends an event.");
    registry.add_action<IntClamp>("Math", "Clamps an int variable into a range.");
    registry.add_action<FloatClamp>("Math", "Clamps a float variable into a range.");
    registry.add_action<FloatLerp>("Math", "Interpolates between two floats by an amount.");
    registry.add_action<VectorLength>("Math", "Stores the length of a vector.");
    registry.add_action<VectorNormalize>("Math", "Scales a vector to length 1.");
    registry.add_action<GetDistance>("Math", "Stores the world distance between two objects.");
    registry.add_action<RandomInt>("Math", "Stores a random int in a range, from the scene's seeded generator.");
    registry.add_action<RandomFloat>("Math", "Stores a random float in a range, from the scene's seeded generator.");
    registry.add_action<RandomEvent>("Math",
                                     "Sends one event of a list, chosen by weight from the scene's seeded generator.");
}

}  // namespace korvex
