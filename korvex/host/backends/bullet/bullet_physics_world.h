#pragma once
// The physics world on Bullet: a discrete dynamics world with a dynamic AABB-tree broadphase and
// the sequential-impulse solver, stepped once per fixed step (no sub-steps, no interpolation).
// Layer n is collision group bit n; every layer collides with every other. Static colliders are
// plain collision objects, bodies are rigid bodies (a compound shape when they have several
// colliders); a trigger takes no part in contacts. Only this folder includes Bullet's headers.

#include <memory>

#include "korvex/host/services/physics_world.h"

class btDiscreteDynamicsWorld;

namespace korvex {

class BulletPhysicsWorld final : public PhysicsWorld {
public:
    BulletPhysicsWorld();
    ~BulletPhysicsWorld() override;

    PhysicsId create(const PhysicsObjectDesc& desc) override;
    void destroy(PhysicsId id) override;
    void set_pose(PhysicsId id, const Pose& pose) override;
    Pose pose(PhysicsId id) const override;
    void set_layer(PhysicsId id, int layer) override;
    void set_body(PhysicsId id, const BodyDesc& body) override;
    BodyState body_state(PhysicsId id) const override;
    void set_velocity(PhysicsId id, Vector3 velocity) override;
    void set_angular_velocity(PhysicsId id, Vector3 angular_velocity) override;
    void add_force(PhysicsId id, Vector3 force, ForceMode mode) override;
    void set_gravity(Vector3 gravity) override;
    void step(float dt) override;
    void set_max_pairs(std::size_t pairs) override;
    std::size_t take_refused_pairs() override;
    void contacts(std::vector<PhysicsContact>& out) const override;
    PhysicsRayHit raycast(Vector3 origin, Vector3 direction, float max_distance, const QueryFilter& filter) const override;
    void overlap_sphere(Vector3 centre, float radius, const QueryFilter& filter, std::vector<Collider*>& out) const override;
    void overlap_bounds(Vector3 lo, Vector3 hi, const QueryFilter& filter, std::vector<Collider*>& out) const override;

    /// The Bullet world itself, for hosts that need more than this interface (and for measuring
    /// against plain Bullet calls).
    btDiscreteDynamicsWorld& bullet();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::unique_ptr<PhysicsWorld> make_bullet_physics_world();

}  // namespace korvex
