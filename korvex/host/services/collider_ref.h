#pragma once
// A weak reference to a collider: it reads as none once the collider's object is destroyed, so a
// query result kept across frames never dangles.

#include "korvex/host/values/object_ref.h"

namespace korvex {

class Collider;
class GameObject;

class ColliderRef {
public:
    ColliderRef() = default;
    /// `collider` must be a component of `object` (components live as long as their object).
    ColliderRef(GameObject* object, Collider* collider) : object_(object), collider_(object ? collider : nullptr) {}

    /// The collider, or nullptr when none or destroyed.
    Collider* get() const { return object_.present() ? collider_ : nullptr; }
    bool present() const { return get() != nullptr; }
    explicit operator bool() const { return present(); }
    /// The collider's scene object, or nullptr when none or destroyed.
    GameObject* game_object() const { return collider_ ? object_.get() : nullptr; }
    const ObjectRef& object_ref() const { return object_; }

    friend bool operator==(const ColliderRef& a, const ColliderRef& b) {
        return a.object_ == b.object_ && a.collider_ == b.collider_;
    }

private:
    ObjectRef object_;
    Collider* collider_ = nullptr;
};

}  // namespace korvex
