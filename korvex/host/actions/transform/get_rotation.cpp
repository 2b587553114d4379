#include "korvex/host/actions/transform/get_rotation.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void GetRotation::describe(Fields& f) {
    describe_object(f, "the object to read");
    f.add("space", space, space_type(), {.help = "world, or self (the local rotation under the parent)"});
    f.add("storeEulerAngles", storeEulerAngles, {.help = "vector variable that receives the angles in degrees"});
    f.add("storeX", storeX, {.help = "float variable that receives the angle about x"});
    f.add("storeY", storeY, {.help = "float variable that receives the angle about y"});
    f.add("storeZ", storeZ, {.help = "float variable that receives the angle about z"});
    describe_repeat(f);
}

void GetRotation::apply(Transform& t, float) {
    const Quaternion q = space == Space::world ? t.rotation() : t.local_rotation();
    store(q.euler_angles(), storeEulerAngles, storeX, storeY, storeZ);
}

}  // namespace korvex
