#pragma once
// Owns every scene object and asset. Everything else holds weak references (ObjectRef) or
// shared asset references.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/values/asset.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class SceneHost;
class BehaviourHost;

class Scene {
public:
    /// `host` runs the hooks; `world` is what components and actions reach as world().
    Scene(BehaviourHost& world, SceneHost& host) : world_(&world), host_(&host) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    BehaviourHost& world() const { return *world_; }
    SceneHost& host() const { return *host_; }

    /// A new active root object at the origin.
    GameObject& create(std::string name, Transform* parent = nullptr);
    /// What a clone is named: the original's name followed by this; its descendants keep their names.
    static constexpr std::string_view kCloneSuffix = " (Clone)";
    /// A copy of `original` and its descendants with their components, placed under `parent`
    /// (nullptr: a root) at the original's world placement, named with kCloneSuffix. Created at once.
    GameObject& clone(GameObject& original, Transform* parent = nullptr);
    /// Marks the object and its descendants for destruction at the end of the frame. Until then
    /// they stay present; afterwards every reference to them reads as none.
    void destroy(GameObject& object);
    /// Destroys what destroy() marked (the world calls this at the end of each frame).
    void flush_destroyed();
    /// Destroys every object not kept alive, at once, as loading another set of objects does.
    void unload_all();
    /// Destroys at once the objects created after the first `count` in creation order, without
    /// hooks: it undoes a load that failed part way. The scene must be loading, so that none of
    /// them has run a hook, and they must not parent objects created before them.
    void discard_created_after(std::size_t count);

    /// The first active object with this name, in creation order; nullptr when there is none.
    GameObject* find(std::string_view name) const;
    /// Like find, but also inactive objects.
    GameObject* find_including_inactive(std::string_view name) const;
    /// Live objects in creation order (roots and children alike).
    const std::vector<GameObject*>& objects() const { return order_; }
    std::size_t object_count() const { return order_.size(); }
    /// Changes whenever an object is created or destroyed or a component is attached.
    std::uint64_t structure_version() const { return structure_version_; }
    /// Objects, components or the passes a component takes part in changed.
    void structure_changed() { ++structure_version_; }
    /// Changes whenever a transform or an object's layer changes; the physics scene compares it to
    /// know whether its colliders may have moved.
    std::uint64_t placement_version() const { return placement_version_; }
    void placement_changed() { ++placement_version_; }

    /// The object's path (scene/object_path.h), kept until an object is created, destroyed,
    /// re-parented or renamed, so that log lines and trace records do not walk the scene each time.
    const std::string& cached_path(const GameObject& object) const;
    /// An object's name or place in the hierarchy changed: cached paths are stale.
    void hierarchy_changed() {
        paths_.clear();
        steps_.clear();
        ++hierarchy_version_;
    }
    /// Changes whenever an object is created, destroyed, re-parented or renamed, so that a cache of
    /// what lies above an object can tell it is stale without walking up to see.
    std::uint64_t hierarchy_version() const { return hierarchy_version_; }

    /// While loading, added components are not created until finish_loading.
    void begin_loading() { loading_ = true; }
    /// Runs the creation (and enabled) hooks of everything added while loading, in order.
    void finish_loading();
    bool loading() const { return loading_; }

    void add_asset(AssetRef asset) { assets_.push_back(std::move(asset)); }
    AssetRef find_asset(std::string_view name) const;
    const std::vector<AssetRef>& assets() const { return assets_; }

    /// Resolves a reference: the object, or nullptr when the slot was freed or reused.
    GameObject* resolve(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object.get() : nullptr;
    }

private:
    friend class GameObject;
    friend class ObjectRef;
    friend class Component;
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 1;
    };
    /// Runs the creation and enabled hooks that are due for `c` now.
    void awaken(Component& c);
    void destroy_now(GameObject& object);
    GameObject& clone_tree(GameObject& original, Transform* parent);

    BehaviourHost* world_;
    SceneHost* host_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::vector<GameObject*> order_;
    std::vector<GameObject*> pending_destroy_;
    std::vector<AssetRef> assets_;
    bool loading_ = false;
    std::uint64_t structure_version_ = 0;
    std::uint64_t hierarchy_version_ = 0;
    std::uint64_t placement_version_ = 0;
    mutable std::unordered_map<const GameObject*, std::string> paths_;
    /// Each object's index among the earlier siblings (or roots) of its name, worked out for a
    /// whole group of siblings at once, so that naming every object costs one pass, not one per object.
    mutable std::unordered_map<const Transform*, std::size_t> steps_;
    std::size_t step_index(const Transform& t) const;
};

}  // namespace korvex
