#pragma once
// Reads an object's position in world or local space into a vector and floats.

#include "korvex/host/actions/transform/transform_getter.h"

namespace korvex {

class GetPosition final : public TransformGetter {
public:
    static constexpr std::string_view kClassName = "GetPosition";

    Space space = Space::world;
    VectorParam storeVector;

    void describe(Fields& f) override {
        describe_getter(f, space, "storeVector", storeVector,
                        {.space = "world, or self (the local position under the parent)",
                         .vector = "vector variable that receives the position"});
    }

private:
    void apply(Transform& t, float) override {
        store_all(space == Space::world ? t.position() : t.local_position(), storeVector);
    }
};

}  // namespace korvex
