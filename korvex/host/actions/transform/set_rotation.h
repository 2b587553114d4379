#pragma once
// Sets an object's rotation in world or local space from Euler angles in degrees (applied Z, then
// X, then Y); an angle left unset keeps its current value as the current angles read it.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class SetRotation final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "SetRotation";

    VectorParam eulerAngles;
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::world;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
