#pragma once
// Turns an object so that its forward axis (+z) points at a target object or a world position,
// with its up axis towards `up` as far as it can. A target at the object's own position, or a
// direction that is not a number, leaves the rotation as it was.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class LookAt final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "LookAt";

    GameObjectParam target;
    VectorParam targetPosition;
    VectorParam up{Vector3::up()};

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
