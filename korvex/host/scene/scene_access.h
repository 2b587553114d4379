#pragma once
// The one door to the scene graph's private state from outside the scene module: the world's frame
// passes read which components are live and started and where an object sits in the scene's slots;
// the registry and the runtime name the components they make. Component and GameObject befriend
// this and no class outside the module.

#include <cstdint>
#include <string_view>

#include "korvex/host/scene/game_object.h"

namespace korvex {

class SceneAccess {
public:
    /// The enabled hook ran and the disabled hook has not run since.
    static bool live(const Component& c) { return c.live_; }
    static bool started(const Component& c) { return c.started_; }
    static void mark_started(Component& c) { c.started_ = true; }
    static void set_class_name(Component& c, std::string_view name) { c.class_name_ = name; }
    static std::uint32_t slot(const GameObject& g) { return g.slot_; }
    static std::uint32_t generation(const GameObject& g) { return g.generation_; }
};

}  // namespace korvex
