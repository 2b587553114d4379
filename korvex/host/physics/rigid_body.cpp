/*
 * Holds a rigid body's settings and last known motion, and passes changes on to the world's
 * PhysicsScene. Mass, drag, gravity and kinematic changes are stored first and reported through
 * body_changed() while the component is in physics. Velocities and forces instead go directly to
 * the physics world, which needs a non-zero id_. Enabling and disabling switch in_physics_ and
 * tell the scene that the object's components changed.
 */
#include "korvex/host/physics/rigid_body.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene_host.h"

namespace korvex {

void RigidBody::describe(Fields& fields) {
    fields.add("mass", mass_, {.help = "kilograms, above 0"});
    fields.add("drag", drag_, {.help = "per second: each fixed step divides the velocity by (1 + drag * dt)"});
    fields.add("angularDrag", angular_drag_, {.help = "the same for the angular velocity"});
    fields.add("gravity", gravity_, {.help = "gravity acts on the body"});
    fields.add("kinematic", kinematic_, {.help = "moved only by its transform; pushes dynamic bodies"});
    fields.add("velocity", velocity_, {.help = "world units per second; written after every fixed step"});
    fields.add("angularVelocity", angular_velocity_, {.help = "radians per second about each world axis"});
}

void RigidBody::describe_state(Fields& fields) {
    fields.add("sleeping", sleeping_, {.help = "at rest and not simulated until touched or moved"});
}

void RigidBody::check_fields(std::vector<FieldProblem>& problems) const {
    // The negated comparison also catches NaN, for which every ordering test is false; infinity
    // passes it and needs the isfinite() test. Nothing is corrected here, only reported.
    if (!(mass_ > 0.0f) || !std::isfinite(mass_))
        problems.push_back({"mass", "expected a mass above 0, got " + std::to_string(mass_)});
    if (!(drag_ >= 0.0f) || !std::isfinite(drag_))
        problems.push_back({"drag", "expected a drag of 0 or more, got " + std::to_string(drag_)});
    if (!(angular_drag_ >= 0.0f) || !std::isfinite(angular_drag_))
        problems.push_back({"angularDrag", "expected a drag of 0 or more, got " + std::to_string(angular_drag_)});
}

BodyDesc RigidBody::desc() const {
    BodyDesc d;
    d.mass = mass_;
    d.kinematic = kinematic_;
    d.gravity = gravity_;
    d.drag = drag_;
    d.angular_drag = angular_drag_;
    d.velocity = velocity_;
    d.angular_velocity = angular_velocity_;
    return d;
}

void RigidBody::set_velocity(Vector3 velocity) {
    velocity_ = velocity;
    // With id_ 0 there is no body to tell; the stored value is then handed over through desc().
    if (id_) host().services().get<PhysicsScene>().physics_world().set_velocity(id_, velocity);
}

void RigidBody::set_angular_velocity(Vector3 angular_velocity) {
    angular_velocity_ = angular_velocity;
    if (id_) host().services().get<PhysicsScene>().physics_world().set_angular_velocity(id_, angular_velocity);
}

void RigidBody::add_force(Vector3 force, ForceMode mode) {
    if (!id_ || kinematic_) return;
    PhysicsWorld& physics = host().services().get<PhysicsScene>().physics_world();
    physics.add_force(id_, force, mode);
    // These two modes change the velocity at once, so it is read back for velocity() to be right
    // before the next step. The other modes leave velocity_ as it was.
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        const BodyState s = physics.body_state(id_);
        velocity_ = s.velocity;
        sleeping_ = false;
    }
}

void RigidBody::set_mass(float mass) {
    // Tested before the assignment, so a throw leaves the old mass in place and reports no change.
    if (!(mass > 0.0f) || !std::isfinite(mass))
        throw std::invalid_argument("a rigid body's mass must be above 0, got " + std::to_string(mass));
    mass_ = mass;
    body_changed();
}

void RigidBody::set_drag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag))
        throw std::invalid_argument("a rigid body's drag must be 0 or more, got " + std::to_string(drag));
    drag_ = drag;
    body_changed();
}

void RigidBody::set_angular_drag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag))
        throw std::invalid_argument("a rigid body's angular drag must be 0 or more, got " + std::to_string(drag));
    angular_drag_ = drag;
    body_changed();
}

void RigidBody::set_use_gravity(bool gravity) {
    gravity_ = gravity;
    body_changed();
}

void RigidBody::set_kinematic(bool kinematic) {
    kinematic_ = kinematic;
    body_changed();
}

void RigidBody::body_changed() {
    // Outside physics a setter changes just the field.
    if (in_physics_) host().services().get<PhysicsScene>().body_changed(*this);
}

void RigidBody::on_enabled() {
    // Set before the call, so that in_physics() is already true while the scene handles the
    // change.
    in_physics_ = true;
    host().services().get<PhysicsScene>().component_changed(game_object());
}

void RigidBody::on_disabled() {
    // A repeated call, or one without an earlier on_enabled(), ends here.
    if (!in_physics_) return;
    in_physics_ = false;
    // The lookup may give null, in which case there is no scene to leave.
    if (auto* physics = host().services().find<PhysicsScene>()) physics->component_left(game_object());
}

}  // namespace korvex
