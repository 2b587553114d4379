#include "korvex/host/actions/transform/get_scale.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void GetScale::describe(Fields& f) {
    describe_object(f, "the object to read");
    f.add("space", space, space_type(), {.help = "self (the local scale, the default), or world"});
    f.add("storeVector", storeVector, {.help = "vector variable that receives the scale"});
    f.add("storeX", storeX, {.help = "float variable that receives x"});
    f.add("storeY", storeY, {.help = "float variable that receives y"});
    f.add("storeZ", storeZ, {.help = "float variable that receives z"});
    describe_repeat(f);
}

void GetScale::apply(Transform& t, float) {
    store(space == Space::self ? t.local_scale() : t.lossy_scale(), storeVector, storeX, storeY, storeZ);
}

}  // namespace korvex
