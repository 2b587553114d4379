#pragma once
// Stores every object whose colliders overlap (or touch) a box, by path: a box of `size` about a
// point, turned by Euler angles along the scene's axes or fromGameObject's.

#include <vector>

#include "korvex/host/actions/physics/physics_query_action.h"
#include "korvex/host/services/collider_ref.h"

namespace korvex {

class OverlapBox final : public PhysicsQueryAction {
public:
    static constexpr std::string_view kClassName = "OverlapBox";

    /// Edge lengths along the box's own axes, each 0 or more.
    VectorParam size{Vector3{1, 1, 1}};
    /// Euler angles in degrees, after fromGameObject's rotation with space self.
    VectorParam rotation{Vector3{}};

    void describe(Fields& f) override;
    void check_params(const Registry& registry, std::vector<ParamProblem>& problems) const override;

private:
    void run() override;
    std::vector<ColliderRef> overlaps_;
};

}  // namespace korvex
