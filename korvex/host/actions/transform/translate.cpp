#include "korvex/host/actions/transform/translate.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void Translate::describe(Fields& f) {
    describe_object(f, "the object to move");
    f.add("vector", vector, {.help = "the amount to move by; none: zero"});
    f.add("x", x, {.help = "amount along x, over the vector"});
    f.add("y", y, {.help = "amount along y, over the vector"});
    f.add("z", z, {.help = "amount along z, over the vector"});
    f.add("space", space, space_type(), {.help = "self (along the object's own axes, the default) or world"});
    f.add("perSecond", perSecond, {.help = "the amount is per second: multiplied by the hook's time step"});
    describe_repeat(f);
}

void Translate::apply(Transform& t, float step) {
    Vector3 amount = compose(Vector3::zero(), vector, x, y, z);
    if (perSecond) amount = amount * step;
    if (space == Space::self) amount = t.rotation() * amount;
    t.set_position(t.position() + amount);
}

}  // namespace korvex
