#include "korvex/host/scene/transform.h"

#include <algorithm>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

Matrix4x4 Transform::local_to_world() const {
    // Ancestors multiply from the left, so a point passes through this transform's own matrix
    // first and the root's last.
    Matrix4x4 m = local_matrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->local_matrix() * m;
    return m;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->local_to_world().multiply_point3x4(local_position_) : local_position_;
}

Quaternion Transform::rotation() const {
    Quaternion q = local_rotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->local_rotation_ * q;
    return q;
}

Vector3 Transform::lossy_scale() const {
    Vector3 s = local_scale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::scale(p->local_scale_, s);
    return s;
}

void Transform::set_position(Vector3 world) {
    local_position_ = parent_ ? parent_->world_to_local().multiply_point3x4(world) : world;
    moved();
}

void Transform::set_rotation(Quaternion world) {
    // Solves parent * local = world for the local rotation; normalizing stops rounding error from
    // building up.
    local_rotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
    moved();
}

void Transform::moved() { owner_->scene().placement_changed(); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

std::size_t Transform::sibling_index() const {
    if (!parent_) return 0;
    const auto& c = parent_->children_;
    return static_cast<std::size_t>(std::find(c.begin(), c.end(), this) - c.begin());
}

bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::detach_from_parent() {
    if (!parent_) return;
    auto& c = parent_->children_;
    // Keeps the order of the remaining siblings, so those behind this one move down by one index.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
    owner_->scene().hierarchy_changed();
}

bool Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return true;
    // A parent below this transform would make a cycle; one without children has nothing below it,
    // which spares the walk up a deep parent chain.
    if (parent && (parent == this || (!children_.empty() && parent->is_child_of(*this)))) return false;
    // Read before the links change: afterwards these calls would answer for the new parent.
    const Vector3 world_position = position();
    const Quaternion world_rotation = rotation();
    const Vector3 world_scale = lossy_scale();
    detach_from_parent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
        owner_->scene().hierarchy_changed();
    }
    if (keep_world) {
        set_position(world_position);
        set_rotation(world_rotation);
        const Vector3 ps = parent ? parent->lossy_scale() : Vector3::one();
        // A zero parent scale cannot be divided out, so the world value is kept. World 6 under
        // parent 2 gives local 3.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        local_scale_ = {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)};
    }
    moved();
    owner_->refresh_active(parent ? parent->game_object().active_in_hierarchy() : true);
    return true;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    // An empty path yields this transform itself. The first child with a matching name is taken,
    // without trying a later namesake if the rest of the path fails.
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* c : t->children_)
            if (c->game_object().name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace korvex
