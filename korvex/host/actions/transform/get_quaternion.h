#pragma once
// Reads an object's rotation in world or local space as a unit quaternion (x, y, z, w).

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetQuaternion final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetQuaternion";

    Space space = Space::world;
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;
    FloatParam storeW;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
