#include "korvex/host/actions/physics/sphere_cast.h"

#include <cmath>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/physics_queries.h"

namespace korvex {

void SphereCast::describe(Fields& f) {
    describe_origin(f, "sphere");
    f.add("direction", direction, {.help = "the way the sphere moves; need not be unit length"});
    f.add("space", space, space_type(), {.help = "world, or self (direction along fromGameObject's own axes)"});
    f.add("radius", radius, {.help = "radius of the sphere in world units", .min = 0.0});
    f.add("distance", distance, {.help = "how far the sphere moves, in world units", .min = 0.0});
    describe_filter(f);
    describe_results(f);
    f.add("storeDistances", storeDistances, {.help = "float array that receives each object's distance"});
    f.add("storePoints", storePoints, {.help = "vector array that receives where the sphere touches each object"});
    f.add("storeNormals", storeNormals, {.help = "vector array that receives each object's surface normal there"});
    describe_every_frame(f);
}

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Replaces the array's elements with what `value` gives for each hit, in the objects' order.
template <class Get>
void store(ArrayParam& param, std::span<const PhysicsQueryAction::Found> found, Get value) {
    if (param.is_none()) return;
    Array& a = param.array();
    a.clear();
    for (const auto& f : found) a.push_back(value(f.index));
    a.commit();
}

}  // namespace

void SphereCast::run() {
    const Placement at = placement();
    const Vector3 way = at.rotation * direction.value();
    const float r = radius.value(), reach = distance.value();
    if (!finite(at.position) || !finite(way)) return refuse("the start or the direction is not a number: nothing cast");
    if (!(r >= 0.0f) || !std::isfinite(r)) return refuse("the radius is below 0 or not a number: nothing cast");
    if (!(reach >= 0.0f) || !std::isfinite(reach)) return refuse("the distance is below 0 or not a number: nothing cast");
    world().physics().sphere_cast(Ray{at.position, way}, r, reach, layer_mask(), hits_);
    clear_found();
    for (std::size_t i = 0; i < hits_.size(); ++i) add_found(at, hits_[i].game_object(), hits_[i].distance, i);
    publish();
}

void SphereCast::store_more() {
    store(storeDistances, found(), [&](std::size_t i) { return Scalar(hits_[i].distance); });
    store(storePoints, found(), [&](std::size_t i) { return Scalar(hits_[i].point); });
    store(storeNormals, found(), [&](std::size_t i) { return Scalar(hits_[i].normal); });
}

}  // namespace korvex
