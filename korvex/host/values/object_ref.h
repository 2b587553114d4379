#pragma once
// Weak reference to a scene object: an index and a generation into the scene's slot table.
// A destroyed object reads as none, whatever held the reference.

#include <cstdint>

namespace korvex {

class GameObject;
class Scene;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* object);  // NOLINT: a raw object converts to its reference
    /// The object, or nullptr when none or destroyed.
    GameObject* get() const;
    bool present() const { return get() != nullptr; }
    explicit operator bool() const { return present(); }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }

    /// Same slot and generation (two references to one object, or both none).
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        return a.scene_ == b.scene_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

private:
    friend class Scene;
    ObjectRef(Scene* scene, std::uint32_t index, std::uint32_t generation)
        : scene_(scene), index_(index), generation_(generation) {}
    Scene* scene_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace korvex
