#pragma once
// Reads an object's scale, local or as seen in world space (the product of the scales down from
// the root, ignoring shear).

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetScale final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetScale";

    Space space = Space::self;
    VectorParam storeVector;
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
