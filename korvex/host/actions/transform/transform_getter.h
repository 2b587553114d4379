#pragma once
// Base of GetPosition, GetRotation and GetScale: one of an object's vectors, in world or local
// space, into a vector variable and three float variables, each written when it is set.

#include "korvex/host/actions/transform/transform_action.h"
#include "korvex/host/scene/transform.h"

namespace korvex {

class TransformGetter : public TransformAction {
public:
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;

protected:
    /// The help texts of a getter's declarations.
    struct Help {
        std::string_view space;
        std::string_view vector;
        std::string_view x = "float variable that receives x";
        std::string_view y = "float variable that receives y";
        std::string_view z = "float variable that receives z";
    };
    /// Declares gameObject, space, the vector output (named `vector_name`), the floats and the repeat.
    void describe_getter(Fields& f, Space& space, std::string_view vector_name, VectorParam& vector, const Help& help) {
        describe_object(f, "the object to read");
        f.add("space", space, space_type(), {.help = help.space});
        f.add(vector_name, vector, {.help = help.vector});
        f.add("storeX", storeX, {.help = help.x});
        f.add("storeY", storeY, {.help = help.y});
        f.add("storeZ", storeZ, {.help = help.z});
        describe_repeat(f);
    }
    /// Writes `v` into the vector output and each float that is set.
    void store_all(Vector3 v, VectorParam& vector) { store(v, vector, storeX, storeY, storeZ); }
};

}  // namespace korvex
