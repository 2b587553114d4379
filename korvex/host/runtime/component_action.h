#pragma once
// Base of actions that work on one component of a target object: it keeps the last target and its
// component, and fetches the component again only when the target changes or nothing is cached.
//
//     class SetGlow final : public ComponentAction<Renderer> {
//         void on_enter() override {
//             if (!update_cache(resolve(gameObject))) return;   // warned already when missing
//             cached_component()->material()->colors["_EmissionColor"] = {1, 1, 1, 1};
//         }
//     };
//
// T needs `static constexpr std::string_view kClassName`, the name the catalog shows.

#include <string>
#include <string_view>

#include "korvex/host/runtime/action.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

template <class T>
class ComponentAction : public Action {
public:
    static constexpr std::string_view kMissingComponent = "Missing component: ";

protected:
    /// Brings the cache up to date for `target` and tells whether a component is cached. A missing
    /// target clears the cache silently; a target without a T clears it and logs the warning
    /// "Missing component: <T's class name> on: <object name>", on every such fetch.
    bool update_cache(GameObject* target) {
        if (!target) {
            clear_cache();
            return false;
        }
        // The cached component belongs to the cached object; once that object is destroyed the
        // reference reads as none, so a stale pointer is never used.
        if (cached_object_.get() == target && component_ != nullptr) return true;
        cached_object_ = ObjectRef(target);
        component_ = target->get_component<T>();
        if (!component_) {
            log_warning(std::string(kMissingComponent) + std::string(T::kClassName) + " on: " + target->name());
            return false;
        }
        return true;
    }

    /// The component found by the last update_cache, or nullptr.
    T* cached_component() const { return cached_object_.present() ? component_ : nullptr; }
    GameObject* cached_object() const { return cached_object_.get(); }
    void clear_cache() {
        cached_object_ = ObjectRef();
        component_ = nullptr;
    }

private:
    ObjectRef cached_object_;
    T* component_ = nullptr;
};

}  // namespace korvex
