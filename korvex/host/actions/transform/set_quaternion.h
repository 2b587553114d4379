#pragma once
// Sets an object's rotation in world or local space from a quaternion (x, y, z, w), normalised
// first. A quaternion of length zero or with a part that is not a number is refused with an error
// line and leaves the rotation as it was.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class SetQuaternion final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "SetQuaternion";

    FloatParam x{0.0f};
    FloatParam y{0.0f};
    FloatParam z{0.0f};
    FloatParam w{1.0f};
    Space space = Space::world;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
