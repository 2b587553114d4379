#include "korvex/host/actions/physics/add_force.h"

#include <cmath>

namespace korvex {

const EnumType& AddForce::mode_type() {
    static const EnumType type{"ForceMode", {{"force", 0}, {"impulse", 1}, {"acceleration", 2}, {"velocityChange", 3}}};
    return type;
}

void AddForce::describe(Fields& f) {
    describe_object(f);
    f.add("vector", vector, {.help = "the force; none: zero"});
    f.add("x", x, {.help = "x over the vector"});
    f.add("y", y, {.help = "y over the vector"});
    f.add("z", z, {.help = "z over the vector"});
    f.add("space", space, space_type(), {.help = "world, or self (along the object's own axes)"});
    f.add("forceMode", forceMode, mode_type(),
          {.help = "force (newtons) or acceleration over the next fixed step; impulse (newton-seconds) or "
                   "velocityChange at once"});
    describe_every_frame(f);
}

void AddForce::apply(RigidBody& body) {
    Vector3 v = vector.is_none() ? Vector3::zero() : vector.value();
    if (!x.is_none()) v.x = x.value();
    if (!y.is_none()) v.y = y.value();
    if (!z.is_none()) v.z = z.value();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        log_error("the force is not a number: not applied");
        return;
    }
    if (space == Space::self) v = body.game_object().transform().rotation() * v;
    static constexpr ForceMode kModes[] = {ForceMode::Force, ForceMode::Impulse, ForceMode::Acceleration,
                                           ForceMode::VelocityChange};
    body.add_force(v, kModes[static_cast<int>(forceMode)]);
}

}  // namespace korvex
