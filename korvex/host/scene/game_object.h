#pragma once
// A scene object: name, layer, own active flag, a transform and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/scene/component.h"
#include "korvex/host/scene/transform.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    BehaviourHost& world() const;
    ObjectRef ref() { return ObjectRef(this); }

    const std::string& name() const { return name_; }
    void set_name(std::string name);

    /// Physics layer, 0..31.
    int layer() const { return layer_; }
    /// Throws std::out_of_range outside 0..31.
    void set_layer(int layer);

    bool active_self() const { return active_self_; }
    /// Active itself and every ancestor active.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    /// Sets the own flag; components of this object and its descendants whose effective state
    /// changes get their enabled or disabled hook, and deactivation ends their routines.
    void set_active(bool active);

    /// Marked for destruction at the end of the frame.
    bool destroy_pending() const { return destroy_pending_; }
    /// Kept when the scene loads another set of objects.
    bool keep_alive() const { return keep_alive_; }
    void set_keep_alive(bool keep) { keep_alive_ = keep; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Adds a registered component class by name, after the classes it requires that the object
    /// lacks (Component::required_components); throws std::invalid_argument for unknown names.
    Component& add_component(std::string_view class_name);
    template <class T>
    T& add_component() {
        auto c = std::make_unique<T>();
        c->class_name_ = T::kClassName;
        std::vector<std::string_view> adding{T::kClassName};
        add_missing(c->required_components(), adding);
        return static_cast<T&>(attach(std::move(c)));
    }
    /// Attaches an already built component as it is, without the classes it requires; it is
    /// created at once unless its scene is loading.
    Component& attach(std::unique_ptr<Component> component);
    /// Adds what the object's components require and it lacks, in the order of its components.
    void add_required_components();
    /// The first component of the registered class `class_name`, or nullptr.
    Component* find_component(std::string_view class_name) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Components of this object and its descendants, depth first, in child order.
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) {
        std::vector<T*> out;
        collect_in_children<T>(*this, include_inactive, out);
        return out;
    }

private:
    friend class Scene;
    friend class Component;
    friend class ObjectRef;
    friend class Transform;
    friend class SceneAccess;
    template <class T>
    static void collect_in_children(GameObject& g, bool include_inactive, std::vector<T*>& out) {
        if (!include_inactive && !g.active_in_hierarchy()) return;
        for (auto* c : g.get_components<T>()) out.push_back(c);
        for (auto* child : g.transform_.children()) collect_in_children<T>(child->game_object(), include_inactive, out);
    }
    /// Adds each of the named classes that no component of this object has, with what they
    /// require in turn; `adding` holds the classes on the way there, so that requirements that
    /// come round in a circle end instead of recursing.
    void add_missing(std::span<const std::string_view> class_names, std::vector<std::string_view>& adding);
    /// Recomputes active-in-hierarchy here and below, running enable/disable hooks on change.
    void refresh_active(bool parent_active);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_pending_ = false;
    bool keep_alive_ = false;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace korvex
