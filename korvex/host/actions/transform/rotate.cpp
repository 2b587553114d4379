#include "korvex/host/actions/transform/rotate.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void Rotate::describe(Fields& f) {
    describe_object(f, "the object to turn");
    f.add("eulerAngles", eulerAngles, {.help = "angles in degrees to turn by; none: zero"});
    f.add("x", x, {.help = "degrees about x, over eulerAngles"});
    f.add("y", y, {.help = "degrees about y, over eulerAngles"});
    f.add("z", z, {.help = "degrees about z, over eulerAngles"});
    f.add("space", space, space_type(), {.help = "self (about the object's own axes, the default) or world"});
    f.add("perSecond", perSecond, {.help = "the angles are per second: multiplied by the hook's time step"});
    describe_repeat(f);
}

void Rotate::apply(Transform& t, float step) {
    Vector3 angles = compose(Vector3::zero(), eulerAngles, x, y, z);
    if (perSecond) angles = angles * step;
    const Quaternion turn = Quaternion::euler(angles);
    // About its own axes the turn comes first (right of the rotation); about the world's, last.
    if (space == Space::self) t.set_local_rotation((t.local_rotation() * turn).normalized());
    else t.set_rotation((turn * t.rotation()).normalized());
}

}  // namespace korvex
