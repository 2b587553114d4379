#include "korvex/host/actions/physics/register_physics_actions.h"

#include "korvex/host/actions/physics/add_force.h"
#include "korvex/host/actions/physics/get_last_contact.h"
#include "korvex/host/actions/physics/get_velocity.h"
#include "korvex/host/actions/physics/overlap_box.h"
#include "korvex/host/actions/physics/set_kinematic.h"
#include "korvex/host/actions/physics/set_velocity.h"
#include "korvex/host/actions/physics/sphere_cast.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_physics_actions(Registry& registry) {
    registry.add_action<AddForce>("Physics",
                                  "Adds a force, acceleration, impulse or change of velocity to an object's RigidBody.");
    registry.add_action<SetVelocity>("Physics", "Sets the velocity of an object's RigidBody, once or every fixed step.");
    registry.add_action<GetVelocity>("Physics", "Reads the velocity of an object's RigidBody, once or every fixed step.");
    registry.add_action<SetKinematic>("Physics", "Makes an object's RigidBody kinematic or dynamic.");
    registry.add_action<SphereCast>("Physics",
                                    "Moves a sphere along a direction and stores every object it meets, nearest first.");
    registry.add_action<GetLastContact>(
        "Physics", "Reads the other object, point and normal of the last contact event the machine received.");
    registry.add_action<OverlapBox>("Physics", "Stores every object whose colliders overlap a turned box, by path.");
}

}  // namespace korvex
