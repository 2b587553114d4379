#include "korvex/host/actions/transform/translate.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void Translate::describe(Fields& f) {
    describe_amount(f, "the object to move", "vector", vector,
                    {.vector = "the amount to move by; none: zero",
                     .x = "amount along x, over the vector",
                     .y = "amount along y, over the vector",
                     .z = "amount along z, over the vector",
                     .space = "self (along the object's own axes, the default) or world",
                     .per_second = "the amount is per second: multiplied by the hook's time step"});
}

void Translate::apply(Transform& t, float step) {
    Vector3 move = amount(vector, step);
    if (space == Space::self) move = t.rotation() * move;
    t.set_position(t.position() + move);
}

}  // namespace korvex
