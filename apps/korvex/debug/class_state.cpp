#include "class_state.h"

#include "korvex/effects/fire_bolt_collision.h"

namespace korvex::cli {

ClassState capture_class_state() {
    return ClassState{FireBoltCollision::wandHit, encryption_settings, Cryptography::settings_copy_state()};
}

void restore_class_state(const ClassState& state) {
    FireBoltCollision::wandHit = state.wand_hit;
    encryption_settings = state.encryption;
    Cryptography::restore_settings_copy(state.settings_copy);
}

}  // namespace korvex::cli
