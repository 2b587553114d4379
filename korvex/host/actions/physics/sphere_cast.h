#pragma once
// Moves a sphere from a point along a direction and stores every object whose colliders it meets
// on the way, nearest first (at the same distance, by path), with the distance, the point where
// the sphere touches and the collider's normal there in arrays beside it. An object the sphere
// overlaps where it starts is met at distance 0 (point: the start; normal: against the direction).
// A zero direction or a distance of 0 finds what the sphere overlaps where it starts.

#include <vector>

#include "korvex/host/actions/physics/physics_query_action.h"
#include "korvex/host/services/raycast_hit.h"

namespace korvex {

class SphereCast final : public PhysicsQueryAction {
public:
    static constexpr std::string_view kClassName = "SphereCast";

    /// Along the scene's axes, or fromGameObject's with space self; need not be unit length.
    VectorParam direction{Vector3{0, 0, 1}};
    /// World units, 0 or more.
    FloatParam radius{0.5f};
    /// How far the centre moves, in world units, 0 or more.
    FloatParam distance{10.0f};
    /// Float, vector and vector arrays that receive each object's distance, point and normal.
    ArrayParam storeDistances{Kind::Float};
    ArrayParam storePoints{Kind::Vector};
    ArrayParam storeNormals{Kind::Vector};

    void describe(Fields& f) override;

private:
    void run() override;
    void store_more() override;
    std::vector<RaycastHit> hits_;
};

}  // namespace korvex
