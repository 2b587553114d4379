#pragma once
// Reads an object's rotation in world or local space as Euler angles in degrees, each in [0, 360).

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetRotation final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetRotation";

    Space space = Space::world;
    VectorParam storeEulerAngles;
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
