#pragma once
// What actions ask of the physics scene: the nearest hit of a ray, the colliders a swept sphere
// meets, and the colliders in a sphere or a turned box, on the layers of a 32-bit mask (bit n
// selects layer n). Both see the scene as it is at the call:
// objects moved since the last fixed step are moved in the physics world first.
//
//     RaycastHit hit = physics.raycast(camera.screen_point_to_ray(mouse), 100.0f, mask);
//     if (hit.has_collider()) picked = hit.game_object();

#include <cstdint>
#include <vector>

#include "korvex/host/math/quaternion.h"
#include "korvex/host/math/ray.h"
#include "korvex/host/services/collider_ref.h"
#include "korvex/host/services/physics_world.h"
#include "korvex/host/services/raycast_hit.h"

namespace korvex {

/// A collider with its shape as it stands in the world, for callers that test many points or
/// segments against a few colliders themselves (particle systems).
struct ColliderShape {
    ColliderRef collider;
    /// World units (the object's scale applied); `centre` is in the rotated frame of `pose`.
    ShapeDesc shape;
    /// The collider's object: world position and rotation.
    Pose pose;
    bool trigger = false;
};

class PhysicsQueries {
public:
    /// The nearest hit within max_distance (+infinity allowed) on the layers of `layer_mask`; the
    /// zeroed record (no collider) on a miss. The direction is normalised first. A NaN or infinite
    /// origin or direction, a zero direction, or a NaN, zero or negative distance is a miss.
    virtual RaycastHit raycast(const Ray& ray, float max_distance, std::int32_t layer_mask) = 0;
    /// Replaces `out` with a hit for each collider that a sphere of `radius` meets as its centre moves
    /// from the ray's origin along its direction for up to `max_distance`, nearest first (equal
    /// distances in the order the colliders joined the physics scene). A collider the sphere
    /// overlaps where it starts is met at distance 0 (point: the origin; normal: against the
    /// direction). `point` is where the sphere touches the collider, `normal` the collider's outward
    /// normal there. The direction is normalised first; a zero direction or a distance of 0 finds
    /// what the sphere overlaps where it starts. Anything not finite, or a negative radius or
    /// distance, finds nothing. Triggers as for raycast.
    virtual void sphere_cast(const Ray& ray, float radius, float max_distance, std::int32_t layer_mask,
                             std::vector<RaycastHit>& out) = 0;
    /// Replaces `out` with the colliders that overlap (or touch) the box of `half_extents` about
    /// `centre`, turned by `rotation`, each once, in the order they joined the physics scene.
    /// Anything not finite, or a negative half extent, finds nothing. Triggers as for raycast.
    virtual void overlap_box(Vector3 centre, Vector3 half_extents, Quaternion rotation, std::int32_t layer_mask,
                             std::vector<ColliderRef>& out) = 0;
    /// Replaces `out` with the colliders that overlap the sphere (touching counts), each once, in
    /// the order they joined the physics scene (for a loaded scene: file order). A NaN or negative
    /// radius, or a NaN or infinite centre, finds nothing; an infinite radius finds every collider
    /// on the layers.
    virtual void overlap_sphere(Vector3 centre, float radius, std::int32_t layer_mask, std::vector<ColliderRef>& out) = 0;
    /// Replaces `out` with the colliders on the layers whose bounds overlap the axis-aligned box
    /// from `lo` to `hi` (triggers too, whatever queries_hit_triggers says), each once, with their
    /// world shapes, in the order they joined the physics scene. Bounds are loose (they may
    /// include colliders a little apart), so callers test the shapes themselves. A box that is not
    /// finite, or with lo above hi on an axis, finds nothing. Allocates nothing once `out` has
    /// room.
    virtual void colliders_in_bounds(Vector3 lo, Vector3 hi, std::int32_t layer_mask, std::vector<ColliderShape>& out) = 0;

protected:
    ~PhysicsQueries() = default;
};

}  // namespace korvex
