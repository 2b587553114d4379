#include "class_state.h"

#include "korvex/effects/fire_bolt_collision.h"

namespace korvex::cli {

ClassState capture_class_state() { return ClassState{FireBoltCollision::wandHit}; }

void restore_class_state(const ClassState& state) { FireBoltCollision::wandHit = state.wand_hit; }

}  // namespace korvex::cli
