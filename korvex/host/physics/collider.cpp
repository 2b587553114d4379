#include "korvex/host/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene_host.h"

namespace korvex {

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string text(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

void Collider::describe(Fields& fields) {
    fields.add("centre", centre_, {.help = "offset of the shape from the object's origin, in local units"});
    fields.add("trigger", trigger_, {.help = "seen by queries but takes no part in contacts"});
}

void Collider::check_size(std::vector<FieldProblem>& problems, std::string_view field, float v) {
    // Written as a negation so that NaN, which fails the comparison, is refused too; infinity is
    // caught by the second test.
    if (!(v >= 0.0f) || !std::isfinite(v))
        problems.push_back({field, "expected a size of 0 or more, got " + std::to_string(v)});
}

void Collider::check_fields(std::vector<FieldProblem>& problems) const {
    if (!finite(centre_)) problems.push_back({"centre", "expected a finite offset, got " + text(centre_)});
    const Transform& t = transform();
    const Vector3 position = t.position();
    const Quaternion r = t.rotation();
    const Vector3 scale = t.lossy_scale();
    const bool rotation_finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w);
    if (!finite(position) || !rotation_finite || !finite(scale)) {
        problems.push_back(
            {{}, "the collider's world placement is not finite: position " + text(position) + ", scale " + text(scale)});
        return;
    }
    const ShapeDesc s = shape(scale);
    if (!finite(s.centre) || !finite(s.half_extents) || !std::isfinite(s.radius) || !std::isfinite(s.height) ||
        !finite(position + r * s.centre))
        problems.push_back({{}, "the collider's size or offset at the object's scale " + text(scale) + " is not finite"});
}

void Collider::set_centre(Vector3 centre) {
    centre_ = centre;
    shape_changed();
}

void Collider::set_trigger(bool trigger) {
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    shape_changed();
}

void Collider::shape_changed() {
    // A collider that has not joined needs no notice, since its shape is read afresh when it
    // joins.
    if (in_physics_) host().services().get<PhysicsScene>().component_changed(game_object());
}

void Collider::on_enabled() { host().services().get<PhysicsScene>().collider_joined(*this); }

void Collider::on_disabled() {
    if (!in_physics_) return;
    // Cleared before the call below, because the rebuild it starts picks up colliders whose flag
    // is set and would put this one back.
    in_physics_ = false;
    if (auto* physics = host().services().find<PhysicsScene>()) physics->component_left(game_object());
}

// Box

void BoxCollider::describe(Fields& fields) {
    Collider::describe(fields);
    fields.add("size", size_, {.help = "edge lengths along the local axes"});
}

void BoxCollider::check_fields(std::vector<FieldProblem>& problems) const {
    if (!(size_.x >= 0.0f && size_.y >= 0.0f && size_.z >= 0.0f) || !finite(size_))
        problems.push_back({"size", "expected edge lengths of 0 or more, got " + text(size_)});
    // The base check calls shape(), so it waits until the size has passed; a bad size is then
    // reported once, under its field name.
    if (problems.empty()) Collider::check_fields(problems);
}

ShapeDesc BoxCollider::shape(Vector3 scale) const {
    ShapeDesc s;
    s.kind = ShapeKind::Box;
    // The offset keeps the sign of the scale, so a mirrored object mirrors it, while the extents
    // use absolute values. Centre (1, 0, 0) and size (2, 1, 1) at scale (-3, 1, 1) give centre
    // (-3, 0, 0) and half extents (3, 0.5, 0.5).
    s.centre = Vector3::scale(centre(), scale);
    s.half_extents = Vector3::scale(absolute(size_), absolute(scale)) * 0.5f;
    return s;
}

void BoxCollider::set_size(Vector3 size) {
    size_ = size;
    shape_changed();
}

// Sphere

void SphereCollider::describe(Fields& fields) {
    Collider::describe(fields);
    fields.add("radius", radius_, {.help = "radius in local units (scaled by the largest scale factor)"});
}

void SphereCollider::check_fields(std::vector<FieldProblem>& problems) const {
    check_size(problems, "radius", radius_);
    if (problems.empty()) Collider::check_fields(problems);
}

ShapeDesc SphereCollider::shape(Vector3 scale) const {
    const Vector3 a = absolute(scale);
    ShapeDesc s;
    s.kind = ShapeKind::Sphere;
    s.centre = Vector3::scale(centre(), scale);
    // The largest factor wins, whatever its sign: radius 0.5 at scale (1, -4, 2) gives 2.
    s.radius = std::fabs(radius_) * std::max({a.x, a.y, a.z});
    return s;
}

void SphereCollider::set_radius(float radius) {
    radius_ = radius;
    shape_changed();
}

// Capsule

void CapsuleCollider::describe(Fields& fields) {
    Collider::describe(fields);
    fields.add("radius", radius_, {.help = "radius of the caps and the body, in local units"});
    fields.add("height", height_, {.help = "whole length along the axis, caps included"});
    fields.add("axis", axis_, {.help = "the capsule's axis: 0 = X, 1 = Y, 2 = Z"});
}

void CapsuleCollider::check_fields(std::vector<FieldProblem>& problems) const {
    check_size(problems, "radius", radius_);
    check_size(problems, "height", height_);
    if (axis_ < 0 || axis_ > 2)
        problems.push_back({"axis", "expected an axis 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(axis_)});
    if (problems.empty()) Collider::check_fields(problems);
}

ShapeDesc CapsuleCollider::shape(Vector3 scale) const {
    const Vector3 a = absolute(scale);
    // set_axis() stores its value unchecked, so an axis outside 0 to 2 is brought into range here.
    const int axis = std::clamp(axis_, 0, 2);
    const float along = axis == 0 ? a.x : axis == 1 ? a.y : a.z;
    const float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    ShapeDesc s;
    s.kind = ShapeKind::Capsule;
    s.centre = Vector3::scale(centre(), scale);
    s.radius = std::fabs(radius_) * across;
    // The height is at least the diameter, so the straight part is never negative. Radius 0.5 and
    // height 2 along Y at scale (3, 1, 1) give radius 1.5 and height max(2, 3) = 3, a sphere.
    s.height = std::max(std::fabs(height_) * along, 2.0f * s.radius);
    s.axis = axis;
    return s;
}

void CapsuleCollider::set_radius(float radius) {
    radius_ = radius;
    shape_changed();
}

void CapsuleCollider::set_height(float height) {
    height_ = height;
    shape_changed();
}

void CapsuleCollider::set_axis(int axis) {
    axis_ = axis;
    shape_changed();
}

}  // namespace korvex
