#pragma once
// The record of a ray-cast hit: what a ray cast gives, and what each state machine keeps as its
// last hit. A miss is the zeroed record, with no collider.

#include "korvex/host/math/vector3.h"
#include "korvex/host/services/collider_ref.h"

namespace korvex {

struct RaycastHit {
    /// The collider hit; none on a miss (and once the collider's object is destroyed).
    ColliderRef collider;
    /// World position of the hit.
    Vector3 point;
    /// Unit surface normal at the hit, in world space, facing the ray.
    Vector3 normal;
    /// Distance from the ray's origin to the hit, in world units.
    float distance = 0.0f;

    bool has_collider() const { return collider.present(); }
    /// The scene object of the collider hit, or nullptr.
    GameObject* game_object() const { return collider.game_object(); }
};

}  // namespace korvex
