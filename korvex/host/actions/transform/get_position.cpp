#include "korvex/host/actions/transform/get_position.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void GetPosition::describe(Fields& f) {
    describe_object(f, "the object to read");
    f.add("space", space, space_type(), {.help = "world, or self (the local position under the parent)"});
    f.add("storeVector", storeVector, {.help = "vector variable that receives the position"});
    f.add("storeX", storeX, {.help = "float variable that receives x"});
    f.add("storeY", storeY, {.help = "float variable that receives y"});
    f.add("storeZ", storeZ, {.help = "float variable that receives z"});
    describe_repeat(f);
}

void GetPosition::apply(Transform& t, float) {
    store(space == Space::world ? t.position() : t.local_position(), storeVector, storeX, storeY, storeZ);
}

}  // namespace korvex
