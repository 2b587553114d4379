#include "korvex/host/actions/transform/rotate.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void Rotate::describe(Fields& f) {
    describe_amount(f, "the object to turn", "eulerAngles", eulerAngles,
                    {.vector = "angles in degrees to turn by; none: zero",
                     .x = "degrees about x, over eulerAngles",
                     .y = "degrees about y, over eulerAngles",
                     .z = "degrees about z, over eulerAngles",
                     .space = "self (about the object's own axes, the default) or world",
                     .per_second = "the angles are per second: multiplied by the hook's time step"});
}

void Rotate::apply(Transform& t, float step) {
    const Quaternion turn = Quaternion::euler(amount(eulerAngles, step));
    // About its own axes the turn comes first (right of the rotation); about the world's, last.
    if (space == Space::self) t.set_local_rotation((t.local_rotation() * turn).normalized());
    else t.set_rotation((turn * t.rotation()).normalized());
}

}  // namespace korvex
