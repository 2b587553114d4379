/*
 * Registers the three collider shapes and the rigid body with the caller's registry, each by its
 * C++ type, with "Physics" and a sentence that describes it, and keeps no state of its own between
 * calls.
 */
#include "korvex/host/physics/register_physics.h"

#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_physics(Registry& registry) {
    registry.add_component<BoxCollider>("Physics", "A box collider: edge lengths along the object's axes.");
    registry.add_component<SphereCollider>("Physics", "A sphere collider.");
    registry.add_component<CapsuleCollider>("Physics", "A capsule collider along one of the object's axes.");
    registry.add_component<RigidBody>(
        "Physics", "A rigid body: moves under gravity, forces and contacts, and writes its transform each fixed step.");
}

}  // namespace korvex
