#pragma once
// Sets the velocity of an object's RigidBody in world units per second, along the world's axes or
// the object's own; an axis left unset keeps its current value. A velocity with a part that is
// not a number is refused with an error line.

#include "korvex/host/actions/physics/body_action.h"

namespace korvex {

class SetVelocity final : public BodyAction {
public:
    static constexpr std::string_view kClassName = "SetVelocity";

    VectorParam vector;
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::world;

    void describe(Fields& f) override;

private:
    void apply(RigidBody& body) override;
};

}  // namespace korvex
