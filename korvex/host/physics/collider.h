#pragma once
// Base of the box, sphere and capsule colliders: a shape on its object, at an offset (`centre`),
// on the object's layer. With a rigid body on the same object the collider is part of that body;
// otherwise it is static and follows its transform. A trigger is seen by queries (by default) and
// takes no part in the contact response: what touches it gets trigger events instead of collision
// events (physics/physics_scene.h). Sizes are in the object's local units and scale with it.

#include <cstdint>
#include <string>
#include <vector>

#include "korvex/host/math/vector3.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/services/physics_world.h"

namespace korvex {

class Collider : public Component {
public:
    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    /// Offset of the shape from the object's origin, in local units.
    Vector3 centre() const { return centre_; }
    void set_centre(Vector3 centre);
    bool trigger() const { return trigger_; }
    void set_trigger(bool trigger);

    /// The shape in world units for an object of this lossy scale (absolute values are used).
    virtual ShapeDesc shape(Vector3 scale) const = 0;
    /// Rises each time a collider joins the physics scene; overlap results come in this order.
    std::uint64_t serial() const { return serial_; }
    /// In the physics scene now (enabled on an active object).
    bool in_physics() const { return in_physics_; }

    void on_enabled() override;
    void on_disabled() override;

protected:
    /// Tells the physics scene that the shape changed.
    void shape_changed();
    /// Adds a problem unless `v` is finite and at least 0.
    static void check_size(std::vector<FieldProblem>& problems, std::string_view field, float v);

private:
    friend class PhysicsScene;
    Vector3 centre_;
    bool trigger_ = false;
    bool in_physics_ = false;
    std::uint64_t serial_ = 0;
};

class BoxCollider final : public Collider {
public:
    static constexpr std::string_view kClassName = "BoxCollider";
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;
    ShapeDesc shape(Vector3 scale) const override;

    /// Edge lengths along the local axes.
    Vector3 size() const { return size_; }
    void set_size(Vector3 size);

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    static constexpr std::string_view kClassName = "SphereCollider";
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;
    /// The radius scales with the largest of the three scale factors.
    ShapeDesc shape(Vector3 scale) const override;

    float radius() const { return radius_; }
    void set_radius(float radius);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    static constexpr std::string_view kClassName = "CapsuleCollider";
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;
    /// The height scales with the axis' scale factor, the radius with the larger of the other two;
    /// a height below twice the radius gives a sphere.
    ShapeDesc shape(Vector3 scale) const override;

    float radius() const { return radius_; }
    void set_radius(float radius);
    /// Whole length along the axis, caps included.
    float height() const { return height_; }
    void set_height(float height);
    /// 0 = X, 1 = Y, 2 = Z.
    int axis() const { return axis_; }
    void set_axis(int axis);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int axis_ = 1;
};

}  // namespace korvex
