#include "korvex/host/actions/transform/set_rotation.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void SetRotation::describe(Fields& f) {
    describe_object(f, "the object to turn");
    f.add("eulerAngles", eulerAngles, {.help = "angles in degrees; none: keep the current ones"});
    f.add("x", x, {.help = "angle about x in degrees, over eulerAngles; none: keep"});
    f.add("y", y, {.help = "angle about y in degrees, over eulerAngles; none: keep"});
    f.add("z", z, {.help = "angle about z in degrees, over eulerAngles; none: keep"});
    f.add("space", space, space_type(), {.help = "world, or self (the local rotation under the parent)"});
    describe_repeat(f);
}

void SetRotation::apply(Transform& t, float) {
    const bool all = !eulerAngles.is_none() || (!x.is_none() && !y.is_none() && !z.is_none());
    // Reading the angles back only when some are kept: the read folds them into [0, 360).
    const Quaternion current = space == Space::world ? t.rotation() : t.local_rotation();
    const Vector3 base = all ? Vector3::zero() : current.euler_angles();
    const Quaternion q = Quaternion::euler(compose(base, eulerAngles, x, y, z));
    if (space == Space::world) t.set_rotation(q);
    else t.set_local_rotation(q);
}

}  // namespace korvex
