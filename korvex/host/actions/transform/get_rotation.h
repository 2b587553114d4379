#pragma once
// Reads an object's rotation in world or local space as Euler angles in degrees, each in [0, 360).

#include "korvex/host/actions/transform/transform_getter.h"

namespace korvex {

class GetRotation final : public TransformGetter {
public:
    static constexpr std::string_view kClassName = "GetRotation";

    Space space = Space::world;
    VectorParam storeEulerAngles;

    void describe(Fields& f) override {
        describe_getter(f, space, "storeEulerAngles", storeEulerAngles,
                        {.space = "world, or self (the local rotation under the parent)",
                         .vector = "vector variable that receives the angles in degrees",
                         .x = "float variable that receives the angle about x",
                         .y = "float variable that receives the angle about y",
                         .z = "float variable that receives the angle about z"});
    }

private:
    void apply(Transform& t, float) override {
        store_all((space == Space::world ? t.rotation() : t.local_rotation()).euler_angles(), storeEulerAngles);
    }
};

}  // namespace korvex
