#pragma once
// Base of Translate and Rotate: an amount given as a vector with x, y and z over it, along the
// world's axes or the object's own, applied per run or, with perSecond, per second of the hook's
// step.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class TransformByAmount : public TransformAction {
public:
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::self;
    bool perSecond = false;

protected:
    /// The help texts of the amount's declarations.
    struct Help {
        std::string_view vector, x, y, z, space, per_second;
    };
    /// Declares gameObject, the amount's vector (named `vector_name`), x, y, z, space, perSecond
    /// and the repeat.
    void describe_amount(Fields& f, std::string_view object_help, std::string_view vector_name, VectorParam& vector,
                         const Help& help) {
        describe_object(f, object_help);
        f.add(vector_name, vector, {.help = help.vector});
        f.add("x", x, {.help = help.x});
        f.add("y", y, {.help = help.y});
        f.add("z", z, {.help = help.z});
        f.add("space", space, space_type(), {.help = help.space});
        f.add("perSecond", perSecond, {.help = help.per_second});
        describe_repeat(f);
    }
    /// One run's amount: the vector (none: zero) with the axes that are set over it, times the
    /// step with perSecond.
    Vector3 amount(const VectorParam& vector, float step) const {
        Vector3 a = compose(Vector3::zero(), vector, x, y, z);
        if (perSecond) a = a * step;
        return a;
    }
};

}  // namespace korvex
