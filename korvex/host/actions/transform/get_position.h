#pragma once
// Reads an object's position in world or local space into a vector and floats.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetPosition final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetPosition";

    Space space = Space::world;
    VectorParam storeVector;
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
