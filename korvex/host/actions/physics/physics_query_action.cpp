#include "korvex/host/actions/physics/physics_query_action.h"

#include <algorithm>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/values/layer_mask.h"

namespace korvex {

const EnumType& PhysicsQueryAction::space_type() {
    static const EnumType type{"QuerySpace", {{"world", 0}, {"self", 1}}};
    return type;
}

PhysicsQueryAction::Placement PhysicsQueryAction::placement() const {
    Placement at;
    at.object = resolve(fromGameObject);
    if (at.object) {
        at.position = at.object->transform().position();
        if (space == Space::self) at.rotation = at.object->transform().rotation();
    } else {
        at.position = fromPosition.value();
    }
    return at;
}

int PhysicsQueryAction::layer_mask() const { return layer_list_mask(layerMask, invertMask.value()); }

void PhysicsQueryAction::describe_origin(Fields& f, std::string_view shape) {
    f.add("fromGameObject", fromGameObject,
          {.help = shape == "box" ? "the box's centre is this object's position; none: fromPosition"
                                  : "the sphere starts at this object's position; none: fromPosition"});
    f.add("fromPosition", fromPosition, {.help = "where the shape stands when fromGameObject gives no object"});
}

void PhysicsQueryAction::describe_filter(Fields& f) {
    f.add("layerMask", layerMask, {.help = "layer numbers to query; empty: every layer but 2"});
    f.add("invertMask", invertMask, {.help = "query every layer except those in layerMask"});
    f.add("ignoreFromObject", ignoreFromObject, {.help = "leave out the colliders of fromGameObject itself"});
}

void PhysicsQueryAction::describe_results(Fields& f) {
    f.add("storeObjects", storeObjects, {.required = true, .help = "array of objects that receives the objects met"});
    f.add("storeCount", storeCount, {.help = "int variable that receives how many objects were met"});
    f.add("foundEvent", foundEvent, {.help = "sent when at least one object was met"});
    f.add("nothingFoundEvent", nothingFoundEvent, {.help = "sent when no object was met"});
}

void PhysicsQueryAction::refuse(std::string_view message) {
    if (!refused_) log_error(message);
    refused_ = true;
}

void PhysicsQueryAction::add_found(const Placement& at, GameObject* object, float distance, std::size_t index) {
    if (!object || (ignoreFromObject.value() && object == at.object)) return;
    const auto end = found_.begin() + static_cast<std::ptrdiff_t>(found_count_);
    if (std::find_if(found_.begin(), end, [&](const Found& f) { return f.object == object; }) != end) return;
    if (found_count_ == found_.size()) found_.emplace_back();
    Found& f = found_[found_count_++];
    f.object = object;
    f.distance = distance;
    f.index = index;
    f.path = object_path(*object);
}

void PhysicsQueryAction::publish() {
    const auto end = found_.begin() + static_cast<std::ptrdiff_t>(found_count_);
    std::sort(found_.begin(), end, [](const Found& a, const Found& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.path < b.path;
    });
    Array& objects = storeObjects.array();
    objects.clear();
    for (const Found& f : found()) objects.push_back(ObjectRef(f.object));
    objects.commit();
    if (!storeCount.is_none()) storeCount.set(static_cast<int>(found_count_));
    store_more();
    send_event(found_count_ ? foundEvent : nothingFoundEvent);
}

}  // namespace korvex
