#include "korvex/host/scene/scene.h"

#include <algorithm>
#include <cassert>

#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

ObjectRef::ObjectRef(GameObject* object) {
    if (!object) return;
    scene_ = &object->scene();
    index_ = object->slot_;
    generation_ = object->generation_;
}

GameObject* ObjectRef::get() const {
    if (!scene_) return nullptr;
    GameObject* g = scene_->resolve(index_, generation_);
    return g;
}

Scene::~Scene() {
    // Children first is not needed: transforms only point at each other, and all go together.
    order_.clear();
    slots_.clear();
}

GameObject& Scene::create(std::string name, Transform* parent) {
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& g = *s.object;
    g.slot_ = index;
    // A reused slot keeps its raised generation. If slot 3 held an object of generation 1, its
    // successor carries 2, and an old reference asking for 1 resolves to nullptr.
    g.generation_ = s.generation;
    order_.push_back(&g);
    hierarchy_changed();
    ++structure_version_;
    if (parent) g.transform().set_parent(parent, false);
    return g;
}

// May be called repeatedly for the same component: created_ and live_ are set before their hooks
// run, so a hook that leads back here does not start itself again.
void Scene::awaken(Component& c) {
    if (loading_ || !c.owner_ || !c.owner_->active_in_hierarchy() || c.owner_->destroy_pending()) return;
    SceneHost& w = host();
    if (!c.created_) {
        c.created_ = true;
        w.call_hook(c, "created", [&] { c.on_created(); });
    }
    // The creation hook may have disabled the component or deactivated its object.
    if (c.enabled_ && !c.live_ && c.owner_->active_in_hierarchy()) {
        c.live_ = true;
        w.component_went_live();
        w.call_hook(c, "enabled", [&] { c.on_enabled(); });
    }
}

void Scene::finish_loading() {
    // Must come first, since awaken does nothing while this is set.
    loading_ = false;
    // Index loop: creation hooks may create further objects, which awaken themselves.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        GameObject* g = order_[i];
        // Also by index, because a hook may attach components to the object being visited.
        for (std::size_t k = 0; k < g->components_.size(); ++k) awaken(*g->components_[k]);
    }
}

GameObject& Scene::clone_tree(GameObject& original, Transform* parent) {
    GameObject& copy = create(original.name());
    copy.layer_ = original.layer_;
    copy.active_self_ = original.active_self_;
    copy.keep_alive_ = original.keep_alive_;
    // Inactive while being built so that no hook runs on a half-built copy.
    copy.active_in_hierarchy_ = false;
    Transform& t = copy.transform();
    const Transform& o = original.transform();
    t.set_local_position(o.local_position());
    t.set_local_rotation(o.local_rotation());
    t.set_local_scale(o.local_scale());
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
        hierarchy_changed();
    }
    for (const auto& c : original.components_) {
        // The previous value is restored instead of false, since cloning can happen while the
        // scene itself is loading, and its hooks must then keep waiting for finish_loading.
        const bool was_loading = loading_;
        loading_ = true;
        c->clone_onto(copy);
        loading_ = was_loading;
    }
    for (Transform* child : o.children()) clone_tree(child->game_object(), &t);
    return copy;
}

namespace {
/// What a clone is charged per object and per component before its components' own data.
constexpr std::uint64_t kClonedObjectBytes = 1024;
std::uint64_t tree_parts(const GameObject& object) {
    std::uint64_t parts = 1 + object.components().size();
    for (const Transform* child : object.transform().children()) parts += tree_parts(child->game_object());
    return parts;
}
}  // namespace

GameObject& Scene::clone(GameObject& original, Transform* parent) {
    // Asked of the world's memory budget first, so that a clone that doubles itself runs out of
    // budget, with a message, instead of out of memory.
    host().services().get<MemoryBudget>().require(tree_parts(original), kClonedObjectBytes,
                                                  "a clone of \"" + object_path(original) + "\"");
    const Vector3 world_position = original.transform().position();
    const Quaternion world_rotation = original.transform().rotation();
    GameObject& copy = clone_tree(original, nullptr);
    copy.set_name(original.name() + std::string(kCloneSuffix));
    copy.transform().set_local_position(world_position);
    copy.transform().set_local_rotation(world_rotation);
    if (parent) copy.transform().set_parent(parent, true);
    // The copy's tree was built inactive; activating it runs the creation and enabled hooks.
    copy.refresh_active(parent ? parent->game_object().active_in_hierarchy() : true);
    return copy;
}

void Scene::destroy(GameObject& object) {
    // Keeps an object from being queued twice.
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    pending_destroy_.push_back(&object);
    for (Transform* child : object.transform().children()) destroy(child->game_object());
}

void Scene::destroy_now(GameObject& object) {
    // Children go first, so that a parent's hooks still see a consistent subtree.
    while (!object.transform().children().empty()) destroy_now(object.transform().children().back()->game_object());
    SceneHost& w = host();
    if (w.trace()) {
        // Taken while the object is still attached, so the path names its ancestors.
        const std::string path = object_path(object);
        TraceRecord r;
        r.type = TraceRecord::Type::Destroy;
        r.object = object.name();
        r.path = path;
        w.emit(r);
    }
    for (const auto& c : object.components_) {
        w.routines().stop_owned_by(c.get());
        if (c->live_) {
            c->live_ = false;
            w.call_hook(*c, "disabled", [&] { c->on_disabled(); });
        }
        // A component that never ran its creation hook, for instance because its object was never
        // active, gets no destroyed hook either.
        if (c->created_) w.call_hook(*c, "destroyed", [&] { c->on_destroyed(); });
    }
    object.transform().detach_from_parent();
    order_.erase(std::remove(order_.begin(), order_.end(), &object), order_.end());
    // Later siblings of the same name move down an index, and the cache is keyed by address, which
    // a new object may reuse.
    hierarchy_changed();
    // Children reached through their parent leave the queue here too, so flush_destroyed does not
    // meet a freed object.
    std::erase(pending_destroy_, &object);
    ++structure_version_;
    const std::uint32_t index = object.slot_;
    Slot& s = slots_[index];
    ++s.generation;
    // The object is moved out so that its slot is already empty, renumbered and listed as free
    // when the destructor runs at the end of the function.
    auto doomed = std::move(s.object);
    free_slots_.push_back(index);
}

void Scene::flush_destroyed() {
    // Reads the front anew each round, since destroy_now removes entries and hooks may queue more.
    // If child C was marked before its parent P, the queue is C, P: the climb from C reaches P,
    // and destroying P clears both.
    while (!pending_destroy_.empty()) {
        GameObject* g = pending_destroy_.front();
        // Destroy from the topmost pending ancestor so that children go with it.
        while (g->transform().parent() && g->transform().parent()->game_object().destroy_pending_)
            g = &g->transform().parent()->game_object();
        destroy_now(*g);
    }
}

void Scene::unload_all() {
    // Collected beforehand because destroy_now shrinks order_. Only a root's keep-alive flag
    // counts; descendants share the fate of their root.
    std::vector<GameObject*> roots;
    for (GameObject* g : order_)
        if (!g->transform().parent() && !g->keep_alive_) roots.push_back(g);
    for (GameObject* g : roots) destroy_now(*g);
    assets_.clear();
}

std::size_t Scene::step_index(const Transform& t) const {
    if (auto it = steps_.find(&t); it != steps_.end()) return it->second;
    std::unordered_map<std::string_view, std::size_t> seen;
    const auto count = [&](const Transform& member) { steps_[&member] = seen[member.game_object().name()]++; };
    if (const Transform* parent = t.parent()) {
        for (const Transform* sibling : parent->children()) count(*sibling);
    } else {
        for (const GameObject* g : order_)
            if (!g->transform().parent()) count(g->transform());
    }
    return steps_.at(&t);
}

const std::string& Scene::cached_path(const GameObject& object) const {
    if (auto it = paths_.find(&object); it != paths_.end()) return it->second;
    // Up to the nearest ancestor whose path is known, then down again, each path from its parent's.
    std::vector<const GameObject*> chain{&object};
    for (const Transform* t = object.transform().parent(); t && !paths_.contains(&t->game_object()); t = t->parent())
        chain.push_back(&t->game_object());
    const std::string* path = nullptr;
    if (const Transform* above = chain.back()->transform().parent()) path = &paths_.at(&above->game_object());
    for (auto g = chain.rbegin(); g != chain.rend(); ++g) {
        std::string step = object_path_step((*g)->name(), step_index((*g)->transform()));
        path = &paths_.emplace(*g, path ? *path + "/" + step : std::move(step)).first->second;
    }
    return *path;
}

void Scene::discard_created_after(std::size_t count) {
    assert(loading_ && "objects are discarded only while the scene is loading");
    // Newest first: children were created after their parents, so each goes before its parent
    // and the creation order shrinks from its end.
    while (order_.size() > count) {
        GameObject& g = *order_.back();
        g.transform().detach_from_parent();
        order_.pop_back();
        ++structure_version_;
        Slot& s = slots_[g.slot_];
        // References taken during the abandoned load resolve to none from here on.
        ++s.generation;
        free_slots_.push_back(g.slot_);
        auto doomed = std::move(s.object);
    }
    hierarchy_changed();
}

GameObject* Scene::find(std::string_view name) const {
    // Tests the effective state, so an object that is itself active but lies under an inactive
    // ancestor is passed over.
    for (GameObject* g : order_)
        if (g->active_in_hierarchy() && g->name() == name) return g;
    return nullptr;
}

GameObject* Scene::find_including_inactive(std::string_view name) const {
    for (GameObject* g : order_)
        if (g->name() == name) return g;
    return nullptr;
}

AssetRef Scene::find_asset(std::string_view name) const {
    for (const auto& a : assets_)
        if (a->name == name) return a;
    return nullptr;
}

}  // namespace korvex
