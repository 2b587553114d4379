#include "korvex/host/scene/game_object.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_host.h"

namespace korvex {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

BehaviourHost& GameObject::world() const { return scene_->world(); }

void GameObject::set_name(std::string name) {
    name_ = std::move(name);
    // The name is part of the cached paths of this object and its descendants, and decides the
    // index of siblings that share it.
    scene_->hierarchy_changed();
}

void GameObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    if (layer_ == layer) return;
    layer_ = layer;
    scene_->placement_changed();
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    SceneHost& host = scene_->host();
    // Emitted before any hook runs, so this record precedes whatever the hooks trace. It reports
    // the own flag, even when an inactive ancestor keeps the effective state as it was.
    if (host.trace()) {
        const std::string path = object_path(*this);
        TraceRecord r;
        r.type = TraceRecord::Type::Active;
        r.object = name_;
        r.path = path;
        r.flag = active;
        host.emit(r);
    }
    const Transform* p = transform_.parent();
    // A root counts as having an active parent. Under an inactive parent, switching the own flag
    // on gives false && true, which equals the old state, so no hook runs.
    refresh_active(p ? p->game_object().active_in_hierarchy() : true);
}

void GameObject::refresh_active(bool parent_active) {
    // Only a subtree whose root changed state can change below it, so the walk stops at objects
    // that keep theirs. It runs on an explicit stack, pre-order in child order, so that a deep
    // chain cannot exhaust the call stack; children are taken when their parent is visited, after
    // its hooks ran.
    std::vector<std::pair<GameObject*, bool>> pending{{this, parent_active}};
    while (!pending.empty()) {
        auto [object, parent_now] = pending.back();
        pending.pop_back();
        const bool now = parent_now && object->active_self_;
        if (now == object->active_in_hierarchy_) continue;
        // Stored before the components are visited, because awaken turns away a component whose
        // object is not active in the hierarchy.
        object->active_in_hierarchy_ = now;
        for (const auto& c : object->components_) {
            if (now) {
                scene_->awaken(*c);
            } else {
                scene_->host().routines().stop_owned_by(c.get());
                if (c->live_) {
                    // Cleared before the hook, so that a nested deactivation does not run
                    // on_disabled a second time.
                    c->live_ = false;
                    scene_->host().call_hook(*c, "disabled", [&] { c->on_disabled(); });
                }
            }
        }
        // A hook may have changed the object's own state meanwhile; its children follow what it is now.
        const auto& children = object->transform_.children();
        // Pushed in reverse because the stack pops from its end: children A, B, C go on as C, B, A
        // and are visited as A, B, C.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(&(*it)->game_object(), object->active_in_hierarchy_);
    }
}

Component& GameObject::add_component(std::string_view class_name) {
    auto c = scene_->host().create_component(class_name);
    if (!c) throw std::invalid_argument("unknown component class \"" + std::string(class_name) + "\"");
    // Holds the class itself from the start. If A requires B and B requires A, B is created, finds
    // A in the list and is attached, and then A follows.
    std::vector<std::string_view> adding{c->class_name()};
    add_missing(c->required_components(), adding);
    return attach(std::move(c));
}

Component* GameObject::find_component(std::string_view class_name) const {
    for (const auto& c : components_)
        if (c->class_name() == class_name) return c.get();
    return nullptr;
}

void GameObject::add_missing(std::span<const std::string_view> class_names, std::vector<std::string_view>& adding) {
    for (const std::string_view name : class_names) {
        if (find_component(name) || std::find(adding.begin(), adding.end(), name) != adding.end()) continue;
        auto c = scene_->host().create_component(name);
        if (!c) throw std::invalid_argument("unknown component class \"" + std::string(name) + "\"");
        adding.push_back(c->class_name());
        add_missing(c->required_components(), adding);
        // The list is only the path down to the current class; once attached, a finished class is
        // found by find_component instead.
        adding.pop_back();
        attach(std::move(c));
    }
}

void GameObject::add_required_components() {
    // By index: adding appends to the list being walked.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        std::vector<std::string_view> adding{components_[i]->class_name()};
        add_missing(components_[i]->required_components(), adding);
    }
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    // The owner must be set before awaken, which ignores a component without one. The reference
    // outlives the move and later growth of the list, since the component itself stays where it is
    // on the heap.
    component->owner_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    ++scene_->structure_version_;
    if (active_in_hierarchy_) scene_->awaken(c);
    return c;
}

}  // namespace korvex
