#pragma once
// Placement of a scene object: local position, rotation and scale under a parent, children in order.

#include <string_view>
#include <vector>

#include "korvex/host/math/matrix4x4.h"
#include "korvex/host/math/quaternion.h"
#include "korvex/host/math/vector3.h"

namespace korvex {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& game_object() const { return *owner_; }

    Vector3 local_position() const { return local_position_; }
    Quaternion local_rotation() const { return local_rotation_; }
    Vector3 local_scale() const { return local_scale_; }
    void set_local_position(Vector3 p) {
        local_position_ = p;
        moved();
    }
    void set_local_rotation(Quaternion q) {
        local_rotation_ = q;
        moved();
    }
    void set_local_scale(Vector3 s) {
        local_scale_ = s;
        moved();
    }
    /// Local rotation as Euler angles in degrees.
    Vector3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vector3 degrees) { set_local_rotation(Quaternion::euler(degrees)); }

    Matrix4x4 local_matrix() const { return Matrix4x4::trs(local_position_, local_rotation_, local_scale_); }
    Matrix4x4 local_to_world() const;
    Matrix4x4 world_to_local() const { return local_to_world().inverse(); }

    Vector3 position() const;
    Quaternion rotation() const;
    /// Scale as seen in world space, ignoring shear (the product of the local scales).
    Vector3 lossy_scale() const;
    void set_position(Vector3 world);
    void set_rotation(Quaternion world);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    Vector3 transform_point(Vector3 local) const { return local_to_world().multiply_point3x4(local); }
    Vector3 inverse_transform_point(Vector3 world) const { return world_to_local().multiply_point3x4(world); }
    Vector3 transform_direction(Vector3 local) const { return rotation() * local; }

    Transform* parent() const { return parent_; }
    Transform* root();
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Transform* child(std::size_t i) const { return children_.at(i); }
    /// Index among the parent's children (0 for a root).
    std::size_t sibling_index() const;
    bool is_child_of(const Transform& ancestor) const;

    /// Re-parents under `parent` (nullptr: to the root). With `keep_world` the world position,
    /// rotation and scale stay as they were; otherwise the local values stay. Refuses (returns
    /// false) a parent that is this transform or one of its descendants.
    bool set_parent(Transform* parent, bool keep_world = true);

    /// Looks a descendant up by a path of names separated by '/', e.g. "Arm/Hand".
    Transform* find(std::string_view path) const;

private:
    friend class Scene;
    void detach_from_parent();
    /// Tells the scene that a placement changed (the physics scene follows transforms by it).
    void moved();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 local_position_{};
    Quaternion local_rotation_{};
    Vector3 local_scale_{1, 1, 1};
};

}  // namespace korvex
