#include "class_state.h"

#include "korvex/effects/fire_bolt_collision.h"

namespace korvex::cli {

void reset_class_state() { FireBoltCollision::wandHit = false; }

}  // namespace korvex::cli
