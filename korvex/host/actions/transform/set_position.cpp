#include "korvex/host/actions/transform/set_position.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void SetPosition::describe(Fields& f) {
    describe_object(f, "the object to place");
    f.add("vector", vector, {.help = "the position; none: keep the current one"});
    f.add("x", x, {.help = "x over the vector; none: keep"});
    f.add("y", y, {.help = "y over the vector; none: keep"});
    f.add("z", z, {.help = "z over the vector; none: keep"});
    f.add("space", space, space_type(), {.help = "world, or self (the local position under the parent)"});
    describe_repeat(f);
}

void SetPosition::apply(Transform& t, float) {
    if (space == Space::world) t.set_position(compose(t.position(), vector, x, y, z));
    else t.set_local_position(compose(t.local_position(), vector, x, y, z));
}

}  // namespace korvex
