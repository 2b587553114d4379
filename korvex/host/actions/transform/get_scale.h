#pragma once
// Reads an object's scale, local or as seen in world space (the product of the scales down from
// the root, ignoring shear).

#include "korvex/host/actions/transform/transform_getter.h"

namespace korvex {

class GetScale final : public TransformGetter {
public:
    static constexpr std::string_view kClassName = "GetScale";

    Space space = Space::self;
    VectorParam storeVector;

    void describe(Fields& f) override {
        describe_getter(
            f, space, "storeVector", storeVector,
            {.space = "self (the local scale, the default), or world", .vector = "vector variable that receives the scale"});
    }

private:
    void apply(Transform& t, float) override {
        store_all(space == Space::self ? t.local_scale() : t.lossy_scale(), storeVector);
    }
};

}  // namespace korvex
