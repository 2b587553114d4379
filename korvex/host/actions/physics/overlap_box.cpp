#include "korvex/host/actions/physics/overlap_box.h"

#include <cmath>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/physics_queries.h"

namespace korvex {

namespace {

/// Whether every edge is 0 or more (false for NaN).
bool usable_size(Vector3 s) { return s.x >= 0.0f && s.y >= 0.0f && s.z >= 0.0f; }

}  // namespace

void OverlapBox::describe(Fields& f) {
    describe_origin(f, "box");
    f.add("size", size, {.help = "edge lengths of the box along its own axes, each 0 or more"});
    f.add("rotation", rotation, {.help = "Euler angles of the box in degrees"});
    f.add("space", space, space_type(), {.help = "world, or self (rotation after fromGameObject's own)"});
    describe_filter(f);
    describe_results(f);
    describe_every_frame(f);
}

void OverlapBox::check_params(const Registry&, std::vector<ParamProblem>& problems) const {
    if (!size.is_bound() && !usable_size(size.value())) problems.push_back({"size", "every edge length must be 0 or more"});
}

void OverlapBox::run() {
    const Placement at = placement();
    const Vector3 s = size.value();
    if (!usable_size(s) || !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z))
        return refuse("the size is below 0 or not a number: nothing queried");
    const Vector3 angles = rotation.value();
    const Quaternion turn = at.rotation * Quaternion::euler(angles);
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z) || !std::isfinite(at.position.x) ||
        !std::isfinite(at.position.y) || !std::isfinite(at.position.z))
        return refuse("the centre or the rotation is not a number: nothing queried");
    world().physics().overlap_box(at.position, s * 0.5f, turn, layer_mask(), overlaps_);
    clear_found();
    for (std::size_t i = 0; i < overlaps_.size(); ++i) add_found(at, overlaps_[i].game_object(), 0.0f, i);
    publish();
}

}  // namespace korvex
