#pragma once
// A rigid body: the object moves under gravity, forces and contacts, and its transform is written
// after each fixed step. Its shape is made of the colliders on the same object (none: it moves but
// touches nothing); its centre of mass is the object's origin, or the centre of its one collider.
// A kinematic body moves only with its transform and pushes dynamic bodies.

#include <vector>

#include "korvex/host/math/vector3.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/services/physics_world.h"

namespace korvex {

class RigidBody final : public Component {
public:
    static constexpr std::string_view kClassName = "RigidBody";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void describe_state(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    /// World units per second. Written after every fixed step; setting it wakes the body.
    Vector3 velocity() const { return velocity_; }
    void set_velocity(Vector3 velocity);
    /// Radians per second about each world axis.
    Vector3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(Vector3 angular_velocity);
    /// At rest and no longer simulated until something touches or moves it.
    bool sleeping() const { return sleeping_; }

    /// Applies a force in world space at the centre of mass; Force and Acceleration act over the
    /// next fixed step, Impulse and VelocityChange at once. Ignored while the body is kinematic or
    /// not in the physics scene (disabled, or its object inactive).
    void add_force(Vector3 force, ForceMode mode = ForceMode::Force);

    float mass() const { return mass_; }
    /// Kilograms, above 0.
    void set_mass(float mass);
    float drag() const { return drag_; }
    void set_drag(float drag);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float drag);
    bool use_gravity() const { return gravity_; }
    void set_use_gravity(bool gravity);
    bool kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);

    bool in_physics() const { return in_physics_; }
    BodyDesc desc() const;

    void on_enabled() override;
    void on_disabled() override;

private:
    friend class PhysicsScene;
    void body_changed();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    bool gravity_ = true;
    bool kinematic_ = false;
    Vector3 velocity_;
    Vector3 angular_velocity_;
    bool sleeping_ = false;
    bool in_physics_ = false;
    PhysicsId id_ = 0;
};

}  // namespace korvex
