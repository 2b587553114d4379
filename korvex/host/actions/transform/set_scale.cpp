#include "korvex/host/actions/transform/set_scale.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void SetScale::describe(Fields& f) {
    describe_object(f, "the object to scale");
    f.add("vector", vector, {.help = "the scale; none: keep the current one"});
    f.add("x", x, {.help = "x over the vector; none: keep"});
    f.add("y", y, {.help = "y over the vector; none: keep"});
    f.add("z", z, {.help = "z over the vector; none: keep"});
    f.add("space", space, space_type(),
          {.help = "self (the local scale, the default), or world (the product of the scales down from the root)"});
    describe_repeat(f);
}

void SetScale::apply(Transform& t, float) {
    if (space == Space::self) {
        t.set_local_scale(compose(t.local_scale(), vector, x, y, z));
        return;
    }
    const Vector3 wanted = compose(t.lossy_scale(), vector, x, y, z);
    const Vector3 parent = t.parent() ? t.parent()->lossy_scale() : Vector3::one();
    if (parent.x == 0.0f || parent.y == 0.0f || parent.z == 0.0f) {
        log_error("the parent is scaled to zero on an axis: world scale unchanged");
        return;
    }
    t.set_local_scale({wanted.x / parent.x, wanted.y / parent.y, wanted.z / parent.z});
}

}  // namespace korvex
