#pragma once
// The physics world a host plugs in: rigid bodies and static shapes on collision layers, a fixed
// step, and the two queries. It speaks plain records only; the scene's colliders and bodies reach
// it through the physics scene (physics/physics_scene.h), which keeps both in step. The default is
// Bullet (backends/bullet/). Single-threaded, called on the main thread only; the same calls in the
// same order give the same results.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "korvex/host/math/quaternion.h"
#include "korvex/host/math/vector3.h"

namespace korvex {

class Collider;

/// Identifies an object of a physics world; 0 is none.
using PhysicsId = std::uint32_t;

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

/// One collider's shape, in world units (the object's scale already applied).
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    /// Offset from the object's origin, in the object's rotated frame.
    Vector3 centre;
    /// Box: half the size along each local axis.
    Vector3 half_extents{0.5f, 0.5f, 0.5f};
    /// Sphere and capsule radius.
    float radius = 0.5f;
    /// Capsule: the whole length along its axis, caps included (at least 2 * radius).
    float height = 2.0f;
    /// Capsule: its local axis, 0 = X, 1 = Y, 2 = Z.
    int axis = 1;
    /// Handed back by the queries; not dereferenced by the physics world.
    Collider* collider = nullptr;
};

/// Position and rotation in world space.
struct Pose {
    Vector3 position;
    Quaternion rotation;
};

enum class ForceMode : std::uint8_t {
    /// A continuous force in newtons, applied over the next fixed step.
    Force,
    /// An instant change of momentum in newton-seconds.
    Impulse,
    /// Like Force, but mass-independent (world units per second squared).
    Acceleration,
    /// Like Impulse, but mass-independent (world units per second).
    VelocityChange,
};

/// Dynamics of a rigid body.
struct BodyDesc {
    /// Kilograms, above 0 (unused while kinematic).
    float mass = 1.0f;
    /// Moved only by its transform; pushes dynamic bodies but is not pushed.
    bool kinematic = false;
    bool gravity = true;
    /// Per second: each fixed step divides the velocity by (1 + drag * dt).
    float drag = 0.0f;
    float angular_drag = 0.05f;
    Vector3 velocity;
    /// Radians per second about each world axis.
    Vector3 angular_velocity;
};

struct PhysicsObjectDesc {
    Pose pose;
    /// Collision layer 0..31.
    int layer = 0;
    /// Triggers are reported by queries (when asked) but take no part in contacts.
    bool trigger = false;
    /// May be empty for a body (it then moves but touches nothing).
    std::span<const ShapeDesc> shapes;
    /// nullptr: a static object, moved only by set_pose.
    const BodyDesc* body = nullptr;
};

struct BodyState {
    Vector3 velocity;
    Vector3 angular_velocity;
    bool sleeping = false;
};

/// The nearest hit of a ray; collider is nullptr on a miss.
struct PhysicsRayHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

/// Two objects whose shapes are in contact after a step: the deepest of their contact points.
struct PhysicsContact {
    PhysicsId a = 0;
    PhysicsId b = 0;
    /// Midway between the two surfaces, in world space.
    Vector3 point;
    /// Unit normal pointing from b towards a.
    Vector3 normal;
    /// The signed distance between the surfaces at that point: 0 or less when they touch or
    /// overlap, a little above 0 for shapes that are about to touch or just parted.
    float distance = 0.0f;
};

/// Which objects a query sees.
struct QueryFilter {
    /// Bit n selects layer n.
    std::uint32_t layer_mask = ~std::uint32_t{0};
    bool hit_triggers = true;
};

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;

    /// Adds an object; its shapes are copied. Values must be finite and sizes non-negative
    /// (std::invalid_argument otherwise).
    virtual PhysicsId create(const PhysicsObjectDesc& desc) = 0;
    /// Removes an object; an unknown id is ignored.
    virtual void destroy(PhysicsId id) = 0;

    /// Places an object at once (a dynamic body is woken up and keeps its velocity; a kinematic one
    /// moves there in the next step, at the velocity that takes it there).
    virtual void set_pose(PhysicsId id, const Pose& pose) = 0;
    virtual Pose pose(PhysicsId id) const = 0;
    virtual void set_layer(PhysicsId id, int layer) = 0;

    // Bodies; calls on a static object are ignored, and a static object reads as at rest.
    virtual void set_body(PhysicsId id, const BodyDesc& body) = 0;
    virtual BodyState body_state(PhysicsId id) const = 0;
    virtual void set_velocity(PhysicsId id, Vector3 velocity) = 0;
    virtual void set_angular_velocity(PhysicsId id, Vector3 angular_velocity) = 0;
    virtual void add_force(PhysicsId id, Vector3 force, ForceMode mode) = 0;

    /// Gravity in world units per second squared; (0, -9.81, 0) by default.
    virtual void set_gravity(Vector3 gravity) = 0;
    /// Advances by one fixed step of `dt` seconds.
    virtual void step(float dt) = 0;
    /// Touching pairs of objects the world keeps at most (each holds its contacts); pairs past it
    /// are not simulated until others part. By default unbounded.
    virtual void set_max_pairs(std::size_t pairs) { (void)pairs; }
    /// Pairs refused by that bound since the last call; 0 for a world without one.
    virtual std::size_t take_refused_pairs() { return 0; }
    /// Appends the pairs of objects in contact after the last step (a trigger's pairs too: it takes
    /// no part in the response, but its contacts are found). A pair may come more than once, once
    /// per pair of their shapes in contact. The order is the world's own, the same for the same
    /// calls in the same order. A world that finds no contacts appends nothing.
    virtual void contacts(std::vector<PhysicsContact>& out) const { (void)out; }

    /// The nearest hit along origin + t * direction for 0 <= t <= max_distance. `direction` must be
    /// unit length and everything finite except max_distance, which may be +infinity; anything else
    /// is a miss. A ray that starts inside a shape does not hit that shape.
    virtual PhysicsRayHit raycast(Vector3 origin, Vector3 direction, float max_distance,
                                  const QueryFilter& filter) const = 0;
    /// Appends the colliders of every shape that overlaps the sphere (touching counts), each once,
    /// in no particular order. A radius that is negative or not finite finds nothing.
    virtual void overlap_sphere(Vector3 centre, float radius, const QueryFilter& filter,
                                std::vector<Collider*>& out) const = 0;
    /// Appends the colliders of every shape whose broadphase bounds overlap the axis-aligned box
    /// from `lo` to `hi`, each once, in no particular order. Allocates nothing once `out` has room.
    virtual void overlap_bounds(Vector3 lo, Vector3 hi, const QueryFilter& filter, std::vector<Collider*>& out) const = 0;
};

}  // namespace korvex
