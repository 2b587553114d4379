#pragma once
// Keeps a scene's colliders and rigid bodies in step with a physics world, and answers the
// physics queries. One per world, in its service table.
//
// Both ways: before each fixed step and each query, objects whose placement or layer changed are
// moved in the physics world (a dynamic body is teleported, a kinematic one is driven there);
// after each step, every awake dynamic body writes its position and rotation to its transform and
// its velocities to its RigidBody. A placement that is not finite is not passed on: the physics
// world keeps the last finite one.
//
// After each step it compares the pairs of objects in contact with those of the step before and
// sends the contact events (runtime/contact_events.h) to every running machine on both objects:
// "COLLISION ENTER" / "COLLISION EXIT" for solid colliders, "TRIGGER ENTER" / "TRIGGER EXIT" when
// either collider is a trigger. docs/core-actions.md gives the rules.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "korvex/host/math/ray.h"
#include "korvex/host/runtime/contact_events.h"
#include "korvex/host/services/frame_hooks.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/services/physics_world.h"

namespace korvex {

class Collider;
class GameObject;
class RigidBody;
class Scene;

class PhysicsScene final : public PhysicsQueries, public PhysicsStepper {
public:
    /// Registers itself as the world's physics stepper through `hooks`.
    PhysicsScene(Scene& scene, PhysicsWorld& physics, FrameHooks& hooks);
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;
    ~PhysicsScene() override;

    RaycastHit raycast(const Ray& ray, float max_distance, std::int32_t layer_mask) override;
    void sphere_cast(const Ray& ray, float radius, float max_distance, std::int32_t layer_mask,
                     std::vector<RaycastHit>& out) override;
    void overlap_box(Vector3 centre, Vector3 half_extents, Quaternion rotation, std::int32_t layer_mask,
                     std::vector<ColliderRef>& out) override;
    void overlap_sphere(Vector3 centre, float radius, std::int32_t layer_mask, std::vector<ColliderRef>& out) override;
    void colliders_in_bounds(Vector3 lo, Vector3 hi, std::int32_t layer_mask, std::vector<ColliderShape>& out) override;

    /// Whether queries report triggers; on by default.
    bool queries_hit_triggers() const { return hit_triggers_; }
    void set_queries_hit_triggers(bool hit) { hit_triggers_ = hit; }

    /// One fixed step: moves what changed, steps the physics world, writes the bodies back, then
    /// sends the contact events of the step.
    void step(float dt) override;
    /// Moves what changed in the scene since the last call into the physics world.
    void sync();

    PhysicsWorld& physics_world() { return physics_; }

    // Called by the components when they join or leave the physics scene or change shape.
    void collider_joined(Collider& collider);
    void component_changed(GameObject& object);
    void component_left(GameObject& object);
    void body_changed(RigidBody& body);

private:
    /// Sets the physics world's bound on touching pairs from the memory budget when it changed.
    void bound_pairs();
    /// The budget limit the physics world's bound on pairs was set from.
    std::uint64_t pair_budget_limit_ = 0;
    /// The last step refused pairs: the error line is written once per stretch of such steps.
    bool refusing_pairs_ = false;
    /// One object of the physics world: a body with its colliders, or one static collider.
    struct Entry {
        PhysicsId id = 0;  // 0: removed
        GameObject* object = nullptr;
        RigidBody* body = nullptr;
        Pose pose;
        Vector3 scale;
        int layer = 0;
        bool trigger = false;
        /// The object has a rigid body (this entry may be one of the triggers that follow it).
        bool moving = false;
        /// The lowest serial of its object's colliders: contact pairs are ordered by it.
        std::uint64_t order = ~std::uint64_t{0};
    };
    /// Two objects in contact, `a` the one whose colliders joined the physics scene first.
    struct Touch {
        ObjectRef a, b;
        GameObject* object_a = nullptr;  // only read while a and b are present
        GameObject* object_b = nullptr;
        std::uint64_t order_a = 0, order_b = 0;
        bool trigger = false;
        /// The deepest point of the step, its normal pointing from b towards a, and the distance.
        Vector3 point, normal;
        float distance = 0.0f;
        bool matched = false;
    };
    /// Lists this step's pairs in contact, compares them with the last step's and sends the events.
    void report_contacts();
    void rebuild(GameObject& object);
    void remove_entries(GameObject& object);
    void add_entry(GameObject& object, RigidBody* body, const std::vector<Collider*>& colliders, bool trigger, bool moving,
                   std::uint64_t order);
    void compact();
    void write_back();

    Scene& scene_;
    PhysicsWorld& physics_;
    FrameHooks& hooks_;
    std::vector<Entry> entries_;  // in the order they were made, so that the world sees one order
    std::unordered_map<const GameObject*, std::vector<std::uint32_t>> by_object_;  // lookups only
    std::unordered_map<PhysicsId, std::uint32_t> by_id_;                           // lookups only
    std::size_t removed_ = 0;
    std::uint64_t synced_version_ = ~std::uint64_t{0};
    std::uint64_t next_serial_ = 1;
    bool hit_triggers_ = true;
    std::vector<Collider*> found_;      // scratch for overlap queries
    std::vector<ColliderShape> near_;   // scratch for the shape queries: what the bounds found
    std::vector<Collider*> colliders_;  // scratch for rebuilds
    std::vector<ShapeDesc> shapes_;
    /// The pairs in contact after the last step, in order.
    std::vector<Touch> touching_;
    // Scratch for report_contacts, kept for its room.
    std::vector<PhysicsContact> contacts_;
    std::vector<Touch> candidates_;
    struct Delivery {
        ObjectRef target;
        Contact contact;
    };
    std::vector<Delivery> deliveries_;
};

}  // namespace korvex
