#include "korvex/spatial/get_next_physics_overlap_sphere.h"

#include <string>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/values/layer_mask.h"

namespace korvex {

void GetNextPhysicsOverlapSphere::describe(Fields& f) {
    f.add("fromGameObject", fromGameObject, {.help = "the sphere's centre is this object's position; none: fromPosition"});
    f.add("fromPosition", fromPosition, {.help = "the sphere's centre when fromGameObject gives no object"});
    f.add("radius", radius, {.help = "radius of the sphere in world units"});
    f.add("layerMask", layerMask, {.help = "layer numbers to query; empty: every layer but 2"});
    f.add("invertMask", invertMask, {.help = "query every layer except those in layerMask"});
    f.add("overlapingGameObject", overlapingGameObject,
          {.required = true, .help = "receives the object delivered by this entry"});
    f.add("loopEvent", loopEvent, {.required = true, .help = "sent after an object was delivered"});
    f.add("noOverlapEvent", noOverlapEvent, {.help = "sent when the query found nothing"});
    f.add("finishedEvent", finishedEvent, {.required = true, .help = "sent when there are no more objects to deliver"});
}

void GetNextPhysicsOverlapSphere::DoOverlap() {
    world().log().info("DoOverlap");
    const GameObject* from = resolve(fromGameObject);
    // The centre is read only when a query runs, so moving the object during a cycle has no effect
    // until the next cycle.
    const Vector3 centre = from ? from->transform().position() : fromPosition.value();
    const int mask = layer_list_mask(layerMask, invertMask.value());
    world().physics().overlap_sphere(centre, radius.value(), mask, overlaps_);
    if (overlaps_.empty()) send_event(noOverlapEvent);
}

void GetNextPhysicsOverlapSphere::on_enter() {
    if (next_overlap_index_ == 0) DoOverlap();
    // Signed, to compare directly with the cursor.
    const int n = static_cast<int>(overlaps_.size());
    // Colliders whose objects were destroyed since the query are passed over.
    while (next_overlap_index_ < n && !overlaps_[static_cast<std::size_t>(next_overlap_index_)].present())
        ++next_overlap_index_;
    if (n == 0) {
        next_overlap_index_ = 0;
        send_event(noOverlapEvent);
        send_event(finishedEvent);
    } else if (next_overlap_index_ < n) {
        world().log().info("getting index" + std::to_string(next_overlap_index_));
        // The list holds colliders, and nothing here merges two entries that belong to the same
        // object.
        overlapingGameObject.set(overlaps_[static_cast<std::size_t>(next_overlap_index_)].game_object());
        // Advanced before the event goes out, so if the event leads back into this state, the
        // cursor is already past the delivered object.
        ++next_overlap_index_;
        send_event(loopEvent);
    } else {
        // Reached when the cursor has run off the end, also when the remaining colliders were all
        // destroyed. The reset comes before the event for the same reason as the advance above.
        next_overlap_index_ = 0;
        send_event(finishedEvent);
    }
    finish();
}

}  // namespace korvex
