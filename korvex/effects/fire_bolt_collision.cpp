#include "korvex/effects/fire_bolt_collision.h"

namespace korvex {

void FireBoltCollision::describe_state(Fields& fields) {
    fields.add("wandHit", wandHit, {.help = "the class-wide hit flag, shared by every instance"});
}

}  // namespace korvex
