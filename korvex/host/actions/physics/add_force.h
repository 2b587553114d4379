#pragma once
// Pushes an object's RigidBody: a force or an acceleration over the next fixed step, or an impulse
// or a change of velocity at once, along the world's axes or the object's own. Ignored while the
// body is kinematic. A force with a part that is not a number is refused with an error line.

#include "korvex/host/actions/physics/body_action.h"

namespace korvex {

class AddForce final : public BodyAction {
public:
    static constexpr std::string_view kClassName = "AddForce";

    enum class Mode { force, impulse, acceleration, velocityChange };
    /// Members "force", "impulse", "acceleration", "velocityChange".
    static const EnumType& mode_type();

    VectorParam vector;
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::world;
    Mode forceMode = Mode::force;

    void describe(Fields& f) override;

private:
    void apply(RigidBody& body) override;
};

}  // namespace korvex
