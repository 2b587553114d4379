#pragma once
// What actions ask of the physics scene: the nearest hit of a ray and the colliders in a sphere,
// on the layers of a 32-bit mask (bit n selects layer n). Both see the scene as it is at the call:
// objects moved since the last fixed step are moved in the physics world first.
//
//     RaycastHit hit = physics.raycast(camera.screen_point_to_ray(mouse), 100.0f, mask);
//     if (hit.has_collider()) picked = hit.game_object();

#include <cstdint>
#include <vector>

#include "korvex/host/math/ray.h"
#include "korvex/host/services/collider_ref.h"
#include "korvex/host/services/raycast_hit.h"

namespace korvex {

class PhysicsQueries {
public:
    /// The nearest hit within max_distance (+infinity allowed) on the layers of `layer_mask`; the
    /// zeroed record (no collider) on a miss. The direction is normalised first. A NaN or infinite
    /// origin or direction, a zero direction, or a NaN, zero or negative distance is a miss.
    virtual RaycastHit raycast(const Ray& ray, float max_distance, std::int32_t layer_mask) = 0;
    /// Replaces `out` with the colliders that overlap the sphere (touching counts), each once, in
    /// the order they joined the physics scene (for a loaded scene: file order). A NaN or negative
    /// radius, or a NaN or infinite centre, finds nothing; an infinite radius finds every collider
    /// on the layers.
    virtual void overlap_sphere(Vector3 centre, float radius, std::int32_t layer_mask,
                                std::vector<ColliderRef>& out) = 0;

protected:
    ~PhysicsQueries() = default;
};

}  // namespace korvex
