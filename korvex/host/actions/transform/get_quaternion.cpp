#include "korvex/host/actions/transform/get_quaternion.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void GetQuaternion::describe(Fields& f) {
    describe_object(f, "the object to read");
    f.add("space", space, space_type(), {.help = "world, or self (the local rotation under the parent)"});
    f.add("storeX", storeX, {.help = "float variable that receives x"});
    f.add("storeY", storeY, {.help = "float variable that receives y"});
    f.add("storeZ", storeZ, {.help = "float variable that receives z"});
    f.add("storeW", storeW, {.help = "float variable that receives w"});
    describe_repeat(f);
}

void GetQuaternion::apply(Transform& t, float) {
    const Quaternion q = space == Space::world ? t.rotation() : t.local_rotation();
    if (!storeX.is_none()) storeX.set(q.x);
    if (!storeY.is_none()) storeY.set(q.y);
    if (!storeZ.is_none()) storeZ.set(q.z);
    if (!storeW.is_none()) storeW.set(q.w);
}

}  // namespace korvex
