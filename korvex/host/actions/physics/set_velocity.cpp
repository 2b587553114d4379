#include "korvex/host/actions/physics/set_velocity.h"

#include <cmath>

namespace korvex {

void SetVelocity::describe(Fields& f) {
    describe_object(f);
    f.add("vector", vector, {.help = "the velocity; none: keep the current one"});
    f.add("x", x, {.help = "x over the vector; none: keep"});
    f.add("y", y, {.help = "y over the vector; none: keep"});
    f.add("z", z, {.help = "z over the vector; none: keep"});
    f.add("space", space, space_type(), {.help = "world, or self (along the object's own axes)"});
    describe_every_frame(f);
}

void SetVelocity::apply(RigidBody& body) {
    const Quaternion rotation = body.game_object().transform().rotation();
    // The axes that are kept are read in the space the new ones are given in.
    Vector3 v = space == Space::self ? rotation.inverse() * body.velocity() : body.velocity();
    if (!vector.is_none()) v = vector.value();
    if (!x.is_none()) v.x = x.value();
    if (!y.is_none()) v.y = y.value();
    if (!z.is_none()) v.z = z.value();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        log_error("the velocity is not a number: unchanged");
        return;
    }
    body.set_velocity(space == Space::self ? rotation * v : v);
}

}  // namespace korvex
